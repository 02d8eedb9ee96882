// What the console pages (brief and layer) do with the parameters, as plain
// functions over the store: meters (which word, post-fader levels, fall-off),
// fader writes, mute and solo toggles. The pages turn widget events into these
// calls; tests check them as exact writes.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

// ---- meters
// Meter parameter of a strip and the byte of its level (0 low, 1 high); -1
// for a strip without a meter (DCA groups) or an index out of range.
int strip_meter_param(unsigned kind, unsigned index, int *byte);
// Meters are read and shown only while the link is up and the full read after
// connecting has finished.
bool meters_live();
// Post-fader offset in dB of effect returns and output buses: the strip's own
// fader plus every one of DCA groups 1..4 it belongs to; 0 for inputs.
double strip_post_fader_db(unsigned kind, unsigned index);
// Meter units 0..120 that the meter word of a strip asks for (byte 0 or 1).
int strip_meter_target(unsigned kind, unsigned index, int byte);
// The next shown value: rises at once, falls by at most 5 units a tick.
inline int meter_fall(int current, int target)
{
    return target > current - 5 ? target : current - 5;
}

// ---- fader
// The strip's fader level in dB (-120 .. +10).
double strip_fader_db(unsigned kind, unsigned index);
// Writes the level from a fader position: the low 14 bits from the dB value,
// the top two bits of the stored word kept.
void strip_fader_write(unsigned kind, unsigned index, double db);
// "-12.5\ndB": the level text over the unit, the unit once.
const char *brief_level_text(uint16_t raw);

// ---- mute and solo
// Mute alias: 1 when it is 0, else 0.
void strip_mute_toggle(unsigned kind, unsigned index);
// True when the mute button shows muted (inputs, effects, outputs: switch 0;
// DCA: mute non-zero).
bool strip_muted(unsigned kind, unsigned index);
// What the SOLO button shows: bit 14 clear and the low 14 bits not all zero.
bool strip_solo_shown(unsigned kind, unsigned index);
// The SOLO button: a channel toggles its solo and, when it comes on, switches
// off every soloed DCA; a DCA toggles by what its button shows.
void strip_solo_toggle(unsigned kind, unsigned index);
// DCA solo: on switches off every other solo first, then writes 1200; off
// writes 0.
void dca_solo_set(unsigned d, bool on);
