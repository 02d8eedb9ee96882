/*
 * Describes the console's fader layers as static slot lists and turns them into strip_table, one
 * record per strip number. Each record holds the strip's layer, item position and panel fader
 * slot, and whether it is the first or second half of a stereo pair. The naming, colour and knob
 * functions take (kind, index), map it to a strip number and reject invalid pairs. They then read
 * the link role from the table, the icon and colour parameters from the store, and names and icon
 * files through strip_hook.
 */
#include "app/protocol/strips.h"

#include <cstdio>

#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"

namespace {

// in() builds an input slot and of() a mono slot of another type. empty_slot has type 0, so it is
// skipped as a strip but still takes a fader slot.
constexpr layer_item in(unsigned i, uint8_t stereo = 0, uint8_t hidden = 0)
{
    return {CH_INPUT, uint8_t(i), stereo, {0, 0, 0}, hidden};
}
constexpr layer_item of(chan_type t, unsigned i) { return {t, uint8_t(i), 0, {0, 0, 0}, 0}; }
constexpr layer_item empty_slot {0, 0, 0, {0, 0, 0}, 0};

const layer_item layer0_items[] = {
    in(0), in(1), in(2), in(3), in(4), in(5), in(6), in(7), in(8), in(9), in(10), in(11), in(12),
};

// Inputs 20..25 are hidden, so they take no fader slot and input 26 gets slot 7. Inputs 26, 28 and
// 32 are stereo, so the strip number after each is recorded as its second half.
const layer_item layer1_items[] = {
    in(13),       in(14),       in(15),       in(16),       in(17),       in(18),       in(19),
    in(20, 0, 1), in(21, 0, 1), in(22, 0, 1), in(23, 0, 1), in(24, 0, 1), in(25, 0, 1), in(26, 1),
    in(28, 1),    in(32, 1),    empty_slot,   empty_slot,   empty_slot,
};

// Three empty slots come first, so DCA 0 takes fader slot 3. The two effect returns keep item
// positions 13 and 14 but get NO_SLOT in the build.
const layer_item layer2_items[] = {
    empty_slot,       empty_slot,       empty_slot,       of(CH_DCA, 0),    of(CH_DCA, 1),
    of(CH_DCA, 2),    of(CH_DCA, 3),    of(CH_OUTPUT, 0), of(CH_OUTPUT, 1), of(CH_OUTPUT, 2),
    of(CH_OUTPUT, 3), of(CH_OUTPUT, 4), of(CH_OUTPUT, 5), of(CH_FX, 0),     of(CH_FX, 1),
};

template <int N> constexpr int count_of(const layer_item (&)[N]) { return N; }

// Set only by strip_table_build; strip_table_ensure reads it to build just once.
bool table_built = false;

const char *text_or_empty(const char *s) { return s ? s : ""; }

// Null for an invalid (kind, index), so callers need no strip-number check of their own.
const strip_rec *record_of(unsigned kind, unsigned index)
{
    strip_no s = strip_no_of(kind, index);
    return s < STRIP_COUNT ? &strip_table[s] : nullptr;
}

} // namespace

layer_desc layer_table[LAYER_MAX] = {
    {"CH1-13", layer0_items, count_of(layer0_items), nullptr},
    {"CH14-26", layer1_items, count_of(layer1_items), nullptr},
    {"DCA1-A6", layer2_items, count_of(layer2_items), nullptr},
};
int layer_count = LAYER_MAX;
int current_layer = 0;

strip_rec strip_table[STRIP_COUNT];
bool main_pair_linked = true;
strip_hooks strip_hook = {nullptr, nullptr, nullptr};

const uint16_t icon_colours[ICON_COLOUR_COUNT] = {
    0xE5D5, 0xA26F, 0x4C3D, 0xFCC0, 0xFFE0, 0x07E0, 0xF800, 0x001F, 0xA514,
};

strip_no strip_no_of(unsigned kind, unsigned index)
{
    // 255 is above every strip number, so callers test the result with s >= STRIP_COUNT.
    constexpr strip_no invalid = 255;
    switch (kind) {
    case CH_INPUT: return index < INPUT_COUNT ? STRIP_INPUT_BASE + index : invalid;
    case CH_FX: return index < FX_COUNT ? STRIP_FX_BASE + index : invalid;
    case CH_OUTPUT: return index < OUTPUT_COUNT ? STRIP_OUTPUT_BASE + index : invalid;
    case CH_DCA: return index < DCA_COUNT ? STRIP_DCA_BASE + index : invalid;
    default: return invalid;
    }
}

void strip_table_build()
{
    // Every record is reset first, so a strip that no layer names keeps kind 0, NO_LAYER and
    // NO_SLOT after a rebuild.
    for (strip_rec &r : strip_table)
        r = {0, 0, ROLE_NONE, NO_LAYER, NO_SLOT, NO_SLOT, 0};

    for (int l = 0; l < layer_count && l < LAYER_MAX; l++) {
        const layer_desc &layer = layer_table[l];
        int slot = 0; // empty slots take fader slots too; hidden strips do not
        for (int p = 0; p < layer.count; p++) {
            const layer_item &it = layer.items[p];
            // The slot is taken before the empty-slot check, so empty slots advance the count as
            // well.
            uint8_t this_slot = it.hidden ? NO_SLOT : uint8_t(slot);
            if (!it.hidden)
                slot++;
            if (it.type == CH_NONE)
                continue;
            strip_no s = strip_no_of(it.type, it.index);
            if (s >= STRIP_COUNT)
                continue;
            if (it.type == CH_FX)
                this_slot = NO_SLOT; // effect returns have no fader on the panel
            // Both halves of a pair share the item's layer, position and fader slot.
            strip_table[s] = {it.type,    it.index,   uint8_t(it.stereo ? ROLE_FIRST : ROLE_NONE),
                              uint8_t(l), uint8_t(p), this_slot,
                              it.hidden};
            // The second half overwrites the record of strip s + 1, and a later item naming that
            // strip would overwrite it again, so a layer list must not name a stereo second as a
            // strip of its own.
            if (it.stereo && s + 1 < STRIP_COUNT)
                strip_table[s + 1] = {
                    it.type, uint8_t(it.index + 1), ROLE_SECOND, uint8_t(l), uint8_t(p), this_slot,
                    0};
        }
    }
    table_built = true;
}

void strip_table_ensure()
{
    if (!table_built)
        strip_table_build();
}

uint8_t strip_link_role(unsigned kind, unsigned index)
{
    const strip_rec *r = record_of(kind, index);
    return r ? r->role : uint8_t(ROLE_NONE);
}

const char *strip_long_name(unsigned kind, unsigned index)
{
    static char buf[64];
    buf[0] = 0;
    if (strip_no_of(kind, index) >= STRIP_COUNT)
        return buf;
    unsigned n = index + 1;
    switch (kind) {
    case CH_INPUT:
        // Input 32 is named DIGI before the stereo check. A stereo first is named after both
        // channels; e.g. input 26 formats the numbers 27 and 28.
        if (index == 32)
            std::snprintf(buf, sizeof buf, "DIGI");
        else if (strip_link_role(kind, index) == ROLE_FIRST)
            std::snprintf(buf, sizeof buf, lang_text("通道%d/%d"), n, n + 1);
        else
            std::snprintf(buf, sizeof buf, lang_text("通道%d"), n);
        break;
    case CH_FX: std::snprintf(buf, sizeof buf, lang_text("效果器%d"), n); break;
    case CH_OUTPUT:
        // While the main pair is linked both mains share one name; unlinked, each takes the left
        // or right name.
        if (index == OUTPUT_MAIN_L || index == OUTPUT_MAIN_R)
            std::snprintf(buf, sizeof buf, "%s",
                          lang_text(main_pair_linked         ? "主输出"
                                    : index == OUTPUT_MAIN_L ? "左声道"
                                                             : "右声道"));
        else
            std::snprintf(buf, sizeof buf, lang_text("辅助输出%d"), n);
        break;
    case CH_DCA: std::snprintf(buf, sizeof buf, lang_text("群组%d"), n); break;
    }
    return buf;
}

const char *strip_short_name(unsigned kind, unsigned index)
{
    static char buf[16];
    buf[0] = 0;
    if (strip_no_of(kind, index) >= STRIP_COUNT)
        return buf;
    unsigned n = index + 1;
    switch (kind) {
    case CH_INPUT:
        if (index == 32)
            std::snprintf(buf, sizeof buf, "DIGI");
        else if (strip_link_role(kind, index) == ROLE_FIRST)
            std::snprintf(buf, sizeof buf, "%u/%u", n, n + 1);
        else
            std::snprintf(buf, sizeof buf, "%u", n);
        break;
    case CH_FX: std::snprintf(buf, sizeof buf, "FX%u", n); break;
    case CH_OUTPUT:
        if (index == OUTPUT_MAIN_L)
            std::snprintf(buf, sizeof buf, "L");
        else if (index == OUTPUT_MAIN_R)
            std::snprintf(buf, sizeof buf, "R");
        else
            std::snprintf(buf, sizeof buf, "A%u", n);
        break;
    case CH_DCA: std::snprintf(buf, sizeof buf, "D%u", n); break;
    }
    return buf;
}

const char *strip_display_name(unsigned kind, unsigned index)
{
    strip_no s = strip_no_of(kind, index);
    // A stored name that is null or empty falls back to the generated long name.
    if (s < STRIP_COUNT && strip_hook.chan_name) {
        const char *name = strip_hook.chan_name(s);
        if (name && name[0])
            return name;
    }
    return strip_long_name(kind, index);
}

const char *strip_icon_path(unsigned kind, unsigned index)
{
    strip_no s = strip_no_of(kind, index);
    // An invalid strip, an icon number at or above the hook's count, or a missing count hook all
    // give icon 0; e.g. icon 12 with 10 icons listed reads icon 0.
    int icon = s < STRIP_COUNT ? param_get(param_id(ID_STRIP_ICON + s)) : 0;
    int count = strip_hook.icon_count ? strip_hook.icon_count() : 0;
    if (icon >= count)
        icon = 0;
    return strip_hook.icon_path ? text_or_empty(strip_hook.icon_path(icon)) : "";
}

uint16_t strip_icon_colour(unsigned kind, unsigned index)
{
    strip_no s = strip_no_of(kind, index);
    // Colour numbers 9 and above fall back to entry 0.
    unsigned c = s < STRIP_COUNT ? param_get(param_id(ID_STRIP_COLOUR + s)) : 0;
    return icon_colours[c < ICON_COLOUR_COUNT ? c : 0];
}

namespace {

// The order matches the colour and image arrays below, which are indexed by this value.
enum knob { KNOB_NONE, KNOB_GREEN, KNOB_GREY, KNOB_GOLD, KNOB_RED, KNOB_BLUE, KNOB_ORANGE };

knob knob_of(unsigned kind, unsigned index)
{
    if (strip_no_of(kind, index) >= STRIP_COUNT)
        return KNOB_NONE;
    switch (kind) {
    case CH_INPUT: return strip_link_role(kind, index) == ROLE_FIRST ? KNOB_GREEN : KNOB_GREY;
    case CH_FX: return KNOB_GOLD;
    // Both main outputs wear the main colour, as the output page shows them.
    case CH_OUTPUT: return index >= OUTPUT_MAIN_L ? KNOB_RED : KNOB_BLUE;
    case CH_DCA: return KNOB_ORANGE;
    default: return KNOB_NONE;
    }
}

} // namespace

uint16_t strip_colour(unsigned kind, unsigned index)
{
    // Indexed by knob, so KNOB_NONE gives black for an invalid strip.
    static const uint16_t colours[] = {0x0000, COLOUR_PALETTE_GREEN, 0x8410, 0xF567, 0xE002, 0x7458,
                                       0xF42C};
    return colours[knob_of(kind, index)];
}

const char *strip_knob_image(unsigned kind, unsigned index, bool small)
{
    static const char *const small_images[] = {
        "",
        "res/assets/slider/small/img_slider_green.png",
        "res/assets/slider/small/img_slider_grey.png",
        "res/assets/slider/small/img_slider_gold.png",
        "res/assets/slider/small/img_slider_red.png",
        "res/assets/slider/small/img_slider_blue.png",
        "res/assets/slider/small/img_slider_orange.png",
    };
    static const char *const normal_images[] = {
        "",
        "res/assets/slider/normal/img_slider_green.png",
        "res/assets/slider/normal/img_slider_grey.png",
        "res/assets/slider/normal/img_slider_gold.png",
        "res/assets/slider/normal/img_slider_red.png",
        "res/assets/slider/normal/img_slider_blue.png",
        "res/assets/slider/normal/img_slider_orange.png",
    };
    knob k = knob_of(kind, index);
    // KNOB_NONE picks the empty path in either size.
    return small ? small_images[k] : normal_images[k];
}

bool strip_in_dca(unsigned d, strip_no s)
{
    if (d >= DCA_COUNT || s >= STRIP_COUNT)
        return false;
    // Each DCA's members are a bitmask over strip numbers, spread across 16-bit words; e.g. strip
    // 37 is bit 5 of word PC_DCA_MEMBERS + 2.
    uint16_t word = param_get(id_of(CH_DCA, d, PC_DCA_MEMBERS + s / 16));
    return (word >> (s % 16)) & 1;
}
