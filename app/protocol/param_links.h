// Membership, stereo links, pair modes and solo words, all read and written
// through param_get/param_set.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

// Bit (s mod 16) of word (group, first member code) + s / 16: DCAs (code 239),
// mute groups (245) and channel groups (250).
bool group_member(unsigned type, unsigned group, strip_no s);
// Sets or clears that bit for a DCA or a mute group; a linked input or output
// pair takes its other strip along.
void group_member_set(unsigned type, unsigned group, strip_no s, bool on);

// Stereo links: bit index / 2 of ID_INPUT_LINKS or ID_OUTPUT_LINKS.
bool link_get(unsigned type, unsigned index);
void link_set(unsigned type, unsigned index, bool on);
bool link_is_first(unsigned type, unsigned index);

// The 2-bit field b (0..15) of the fixed stereo input pairs 26/27, 28/29 and 32/33;
// 0 for other inputs and for b above 15.
unsigned pair_mode(unsigned index, unsigned b);

// Solo words: soloed when bit 14 is clear and the low 14 bits are non-zero.
constexpr uint16_t SOLO_ON_LEVEL = 1200;
bool solo_word_on(uint16_t word);
// The word switched on or off, keeping bits 14 and 15.
uint16_t solo_word_switch(uint16_t word, bool on);
// Solo of a channel of types 1..4 (the main right output uses code 85).
bool channel_solo(unsigned type, unsigned index);
// Writes the channel's solo word(s) with param_set: both solo codes of a channel
// get the same word; a main output writes 0 to the other code of that channel.
void channel_solo_set(unsigned type, unsigned index, bool on);
// DCA solo: on switches every other solo (channels and DCAs) off, then writes a
// plain 1200; off writes 0. The console pages and the panel both use it.
void dca_solo_write(unsigned d, bool on);
