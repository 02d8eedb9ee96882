/*
 * Runs the console pages' store operations. Each function first checks kind and index against the
 * strip counts, then reads or writes words addressed through id_of. A meter target adds the
 * strip's signed meter byte to a post-fader offset built from its own fader and its DCA faders, so
 * strip_meter_target builds on strip_post_fader_db and strip_fader_db. Fader writes keep the top
 * two bits of the stored word. Mute and solo toggles write the opposite of what they read, and a
 * channel solo that comes on switches off soloed DCAs.
 */
#include "app/pages/console_core.h"

#include <cmath>
#include <cstdio>

#include "app/app_state.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"

namespace {

// Only DCA groups 0..3 count toward the post-fader offset.
constexpr int POST_FADER_DCAS = 4;

bool valid(unsigned kind, unsigned index)
{
    switch (kind) {
    case CH_INPUT: return index < unsigned(INPUT_COUNT);
    case CH_FX: return index < unsigned(FX_COUNT);
    case CH_OUTPUT: return index < unsigned(OUTPUT_COUNT);
    case CH_DCA: return index < unsigned(DCA_COUNT);
    default: return false;
    }
}

// Converts the word with raw_to_real(15) and clamps the result to -120..+10 dB.
double level_db(uint16_t raw)
{
    double db = raw_to_real(15, raw);
    return db < -120.0 ? -120.0 : db > 10.0 ? 10.0 : db;
}

} // namespace

// Inputs and outputs pack two strips per word: index i uses word base + i / 2 and byte i % 2, so
// input 7 uses word 5, high byte. Effects use one word each, low byte. DCA passes valid but falls
// to -1.
int strip_meter_param(unsigned kind, unsigned index, int *byte)
{
    if (!valid(kind, index))
        return -1;
    switch (kind) {
    case CH_INPUT: *byte = int(index % 2); return 2 + int(index / 2);
    case CH_FX: *byte = 0; return 2864 + int(index);
    case CH_OUTPUT: *byte = int(index % 2); return 2854 + int(index / 2);
    default: return -1;
    }
}

// One flag for every page: the read-finished step sets it, a link that goes
// down clears it (shell_set_online), so no meter runs on an earlier
// connection's words.
bool meters_live() { return read_finished_latch; }

double strip_fader_db(unsigned kind, unsigned index)
{
    // Out-of-range strips read as fully down.
    if (!valid(kind, index))
        return -120.0;
    return level_db(param_get(id_of(kind, index, PCODE_FADER)));
}

// Example: an output at -10 dB that belongs to DCA 0 at -5 dB gives -15 dB. Inputs and DCAs give
// 0.
double strip_post_fader_db(unsigned kind, unsigned index)
{
    if (kind != CH_FX && kind != CH_OUTPUT)
        return 0;
    double db = strip_fader_db(kind, index);
    strip_no s = strip_no_of(kind, index);
    for (unsigned d = 0; d < POST_FADER_DCAS; d++)
        if (strip_in_dca(d, s))
            db += strip_fader_db(CH_DCA, d);
    return db;
}

int strip_meter_target(unsigned kind, unsigned index, int byte)
{
    int b;
    int id = strip_meter_param(kind, index, &b);
    if (id < 0)
        return 0;
    uint16_t word = param_get(param_id(id));
    // The byte is read as signed, so 0xF6 counts as -10.
    int level = int8_t(byte ? word >> 8 : word & 0xFF);
    double target = level + strip_post_fader_db(kind, index);
    // Truncation goes toward zero: -10 plus an offset of -3.5 gives -13.5, which becomes -13. The
    // result is then clamped to -127..100 before meter_segment.
    int t = int(std::trunc(target));
    t = t < -127 ? -127 : t > 100 ? 100 : t;
    return meter_segment(t) * 10;
}

void strip_fader_write(unsigned kind, unsigned index, double db)
{
    if (!valid(kind, index))
        return;
    param_id id = id_of(kind, index, PCODE_FADER);
    uint16_t old = param_get(id);
    // The new level fills only the low 14 bits; the old word's top two bits survive, so a stored
    // 0xC123 keeps 0xC000.
    uint16_t level = real_to_raw(15, db) & 0x3FFF;
    param_set(id, uint16_t((old & 0xC000) | level));
}

const char *brief_level_text(uint16_t raw)
{
    // The buffer is static, so each call overwrites the text of the one before.
    static char text[VALUE_TEXT_SIZE + 8];
    std::snprintf(text, sizeof text, "%s\ndB", format_value_bare(15, raw));
    return text;
}

void strip_mute_toggle(unsigned kind, unsigned index)
{
    if (!valid(kind, index))
        return;
    param_id id = id_of(kind, index, PCODE_MUTE);
    // Any non-zero value becomes 0, and 0 becomes 1.
    param_set(id, param_get(id) == 0 ? 1 : 0);
}

bool strip_muted(unsigned kind, unsigned index)
{
    if (!valid(kind, index))
        return false;
    uint16_t v = param_get(id_of(kind, index, PCODE_MUTE));
    // The sense is reversed for DCA groups: they read as muted when non-zero, every other strip
    // when zero.
    return kind == CH_DCA ? v != 0 : v == 0;
}

bool strip_solo_shown(unsigned kind, unsigned index)
{
    if (!valid(kind, index))
        return false;
    return solo_word_on(param_get(id_of(kind, index, PCODE_SOLO)));
}

void dca_solo_set(unsigned d, bool on) { dca_solo_write(d, on); }

void strip_solo_toggle(unsigned kind, unsigned index)
{
    if (!valid(kind, index))
        return;
    if (kind == CH_DCA) {
        // By what the button shows: a reported 0x8000 reads as off and comes on.
        dca_solo_set(index, !strip_solo_shown(CH_DCA, index));
        return;
    }
    bool on = !channel_solo(kind, index);
    channel_solo_set(kind, index, on);
    // Turning a channel solo off leaves the DCA solos as they are.
    if (!on)
        return;
    for (unsigned d = 0; d < unsigned(DCA_COUNT); d++)
        if (strip_solo_shown(CH_DCA, d))
            param_set(id_of(CH_DCA, d, PC_DCA_SOLO), 0);
}
