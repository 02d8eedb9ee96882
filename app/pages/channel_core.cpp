/*
 * Turns channel-page actions into parameter-store writes, as plain functions. Each action checks
 * the channel type and index and maps a control (an EQ box and option, a strip action, a graph
 * drag, a popup tile) onto a code through id_of. It then writes with param_set, in places only
 * when the word changes. A per-type eq_layout ties the EQ selector boxes, the RESET range and the
 * bypass code together; eq_box_code and eq_code_box translate between boxes and codes over it. The
 * effect-return part maps popup tiles to effect types and raises a file-local flag while a type
 * and its defaults are stored.
 */
#include "app/pages/channel_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/protocol/param_conv.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"

// The return target that a channel page copies when it opens or is shown. chan_return_scope sets
// it, and its destructor puts it back to the layer page.
int chan_return_origin = ORIGIN_LAYER;
int chan_return_index = 0;
bool chan_return_keep = false;

namespace {

// The EQ section of a channel type: filter codes, first band code (its type
// word) and the number of bands that have a box.
struct eq_layout {
    param_code hp_type, hp_freq, lp_type, lp_freq, band0;
    int bands;
    param_code section_first, section_last; // RESET range
    param_code eq_on;
};

// Returns a static layout for input, output and effect channels and null for any other type. With
// null, every EQ function below returns 0, false or -1, or does nothing.
const eq_layout *eq_of(unsigned type)
{
    // Input: four band boxes and RESET codes 46..71. Output: OUT_PEQ_BANDS boxes and 87..120.
    // Effect returns: four boxes and 203..228.
    static const eq_layout input = {
        PC_IN_HPF_TYPE, PC_IN_HPF_FREQ, PC_IN_LPF_TYPE, PC_IN_LPF_FREQ, PC_IN_EQ_BAND, 4, 46, 71,
        PC_IN_EQ_ON};
    static const eq_layout output = {PC_OUT_HPF_TYPE,
                                     PC_OUT_HPF_FREQ,
                                     PC_OUT_LPF_TYPE,
                                     PC_OUT_LPF_FREQ,
                                     PC_OUT_PEQ_BAND,
                                     int(OUT_PEQ_BANDS),
                                     87,
                                     120,
                                     PC_OUT_EQ_ON};
    static const eq_layout fx = {
        PC_FX_HPF_TYPE, PC_FX_HPF_FREQ, PC_FX_LPF_TYPE, PC_FX_LPF_FREQ, PC_FX_EQ_BAND, 4, 203, 228,
        PC_FX_EQ_ON};
    switch (type) {
    case CH_INPUT: return &input;
    case CH_OUTPUT: return &output;
    case CH_FX: return &fx;
    default: return nullptr;
    }
}

bool valid_channel(unsigned type, unsigned index)
{
    return (type == CH_INPUT && index < INPUT_COUNT) ||
           (type == CH_OUTPUT && index < OUTPUT_COUNT) || (type == CH_FX && index < FX_COUNT);
}

// Skips ids past ID_LAST and identical words, so a drag that lands on the stored value causes no
// write.
void set_if_changed(param_id id, uint16_t v)
{
    if (id <= ID_LAST && param_get(id) != v)
        param_set(id, v);
}

} // namespace

int eq_band_count(unsigned type)
{
    const eq_layout *e = eq_of(type);
    return e ? e->bands : 0;
}

param_code eq_box_code(unsigned type, int box, int option, int *step_mode)
{
    const eq_layout *e = eq_of(type);
    if (step_mode)
        *step_mode = 0;
    if (!e || option < 0 || option > 2)
        return 0;
    // Options 0, 1 and 2 of a filter box all resolve here. Option 0 is the frequency code; options
    // 1 and 2 share the type word, and only option 2 asks for step mode 1.
    if (box == EQ_BOX_HP || box == EQ_BOX_LP) {
        bool hp = box == EQ_BOX_HP;
        if (option == 0)
            return hp ? e->hp_freq : e->lp_freq;
        if (option == 2 && step_mode)
            *step_mode = 1;
        return hp ? e->hp_type : e->lp_type;
    }
    int band = box - EQ_BOX_BAND1;
    if (band < 0 || band >= e->bands)
        return 0;
    // Each band occupies four consecutive codes from band0, and the options follow the
    // EQ_BAND_FREQ offset. Box 3 with option 2 is therefore band0 + 4 + EQ_BAND_FREQ + 2.
    return e->band0 + 4 * unsigned(band) + EQ_BAND_FREQ + unsigned(option);
}

bool eq_code_box(unsigned type, param_code code, int *box, int *option)
{
    const eq_layout *e = eq_of(type);
    if (!e)
        return false;
    // A filter's type word always reports option 1, never 2, because family and slope share that
    // word.
    if (code == e->hp_freq || code == e->hp_type || code == e->lp_freq || code == e->lp_type) {
        *box = code == e->hp_freq || code == e->hp_type ? EQ_BOX_HP : EQ_BOX_LP;
        *option = code == e->hp_freq || code == e->lp_freq ? 0 : 1;
        return true;
    }
    if (code < e->band0)
        return false;
    // The reverse of eq_box_code's band formula, with option = offset - 1. For example, code band0
    // + 9 gives band 2 and offset 1, so box 4 and option 0. Codes before band0, past the last
    // boxed band, or on a band's type word have no box.
    unsigned rel = code - e->band0;
    int band = int(rel / 4);
    unsigned off = rel % 4;
    if (band >= e->bands || off == EQ_BAND_TYPE)
        return false;
    *box = EQ_BOX_BAND1 + band;
    *option = int(off) - 1;
    return true;
}

param_id chan_selected_id(unsigned type, unsigned index, param_code code)
{
    // The FX value control edits the return's program parameter rather than a per-channel code.
    if (type == CH_FX && code == PC_FX_VALUE)
        return index < FX_COUNT ? fx_program_id(index) : PARAM_ID_NONE;
    // For the first input of a stereo pair, MAIN(R) is stored on the partner (index + 1).
    if (type == CH_INPUT && code == PC_IN_SEND_OUT + OUTPUT_MAIN_R &&
        strip_link_role(CH_INPUT, index) == ROLE_FIRST)
        index++;
    param_id id = id_of(type, index, code);
    return id <= ID_LAST ? id : PARAM_ID_NONE;
}

void chan_step(int selected, int direction, int mode, bool reverse)
{
    // SEL_NONE (-1), zero, ids past ID_LAST and a zero direction all do nothing.
    if (selected <= 0 || selected > ID_LAST || selected == PARAM_ID_NONE || direction == 0)
        return;
    param_id id = param_id(selected);
    uint16_t before = param_get(id);
    uint16_t now = step_param(id, reverse ? -direction : direction, mode);
    // The processor should change program while the knob turns, not a queue
    // pass later.
    if (meta_kind(id) == 33 && now != before)
        send_pair_now(id, now);
}

uint16_t chan_typed_value(param_id id, const char *text)
{
    // With no text, or an id past ID_LAST, the stored word is returned and nothing is written.
    if (id > ID_LAST || !text)
        return param_get(id);
    uint16_t v = parse_param_text(text, id, false);
    set_if_changed(id, v);
    // Returns the word read back after the write, not the parsed value.
    return param_get(id);
}

void chan_reset(unsigned type, unsigned index)
{
    const eq_layout *e = eq_of(type);
    if (!e || !valid_channel(type, index))
        return;
    // Every code in the section gets its default, including codes already at it, because param_set
    // is used here rather than set_if_changed.
    for (param_code c = e->section_first; c <= e->section_last; c++) {
        param_id id = id_of(type, index, c);
        param_set(id, param_default(id));
    }
}

void chan_bypass_toggle(unsigned type, unsigned index)
{
    const eq_layout *e = eq_of(type);
    if (!e || !valid_channel(type, index))
        return;
    param_id id = id_of(type, index, e->eq_on);
    // Any nonzero word becomes 0, and 0 becomes 1.
    param_set(id, param_get(id) == 0 ? 1 : 0);
}

void input_link_click(unsigned index)
{
    if (index >= INPUT_COUNT)
        return;
    unsigned even = index & ~1u, odd = index | 1u;
    // Unlink when the clicked input is linked, and centre both pans of the pair at 100 on the
    // 0..200 pan scale.
    if (link_get(CH_INPUT, index)) {
        link_set(CH_INPUT, index, false);
        param_set(id_of(CH_INPUT, even, PC_IN_PAN), 100);
        param_set(id_of(CH_INPUT, odd, PC_IN_PAN), 100);
        return;
    }
    // Linking copies codes 0..71 of the clicked input onto its partner, skipping codes of meta
    // kind 2. For example, clicking input 5 copies onto input 4. The pans are set afterwards, so
    // they override the copied pan; the link flag is set last.
    unsigned partner = index ^ 1u;
    for (param_code c = 0; c <= 71; c++) {
        param_id from = id_of(CH_INPUT, index, c);
        if (meta_kind(from) == 2)
            continue;
        param_set(id_of(CH_INPUT, partner, c), param_get(from));
    }
    param_set(id_of(CH_INPUT, even, PC_IN_PAN), 0);
    param_set(id_of(CH_INPUT, odd, PC_IN_PAN), 200);
    link_set(CH_INPUT, index, true);
}

void chan_send_flag_toggle(unsigned index, param_code code)
{
    // Only the six aux sends qualify, and only bit 15 flips; the send level in the low bits is
    // kept.
    if (index >= INPUT_COUNT || code < PC_IN_SEND_OUT || code > PC_IN_SEND_OUT + 5)
        return;
    param_id id = id_of(CH_INPUT, index, code);
    param_set(id, param_get(id) ^ 0x8000);
}

void chan_mute_click(unsigned type, unsigned index, bool checked_now)
{
    if (!valid_channel(type, index))
        return;
    // A checked mute button stores 0 in the ON code, and an unchecked one stores 1.
    param_set(id_of(type, index, PCODE_MUTE), checked_now ? 0 : 1);
}

void chan_solo_click(unsigned type, unsigned index)
{
    if (!valid_channel(type, index))
        return;
    bool on = !channel_solo(type, index);
    channel_solo_set(type, index, on);
    // Turning a solo on clears every DCA solo; turning it off leaves the DCA solos as they are.
    if (!on)
        return;
    for (unsigned d = 0; d < DCA_COUNT; d++)
        if (channel_solo(CH_DCA, d))
            channel_solo_set(CH_DCA, d, false);
}

void chan_phantom_click(unsigned index, bool checked)
{
    if (index < INPUT_COUNT)
        param_set(id_of(CH_INPUT, index, PC_IN_PHANTOM), checked ? 1 : 0);
}

void chan_pan_moved(unsigned index, uint16_t raw)
{
    if (index < INPUT_COUNT)
        param_set(id_of(CH_INPUT, index, PC_IN_PAN), std::min<uint16_t>(raw, 200));
}

void chan_fader_moved(unsigned type, unsigned index, double db)
{
    if (!valid_channel(type, index))
        return;
    param_id id = id_of(type, index, PCODE_FADER);
    db = std::clamp(db, -120.0, 10.0);
    // The dB value is clamped to -120..10 and converted with kind 15. Only the low 14 bits are
    // replaced, so the top two bits of the stored word survive. For example, 0x8123 with a new low
    // value of 0x0400 becomes 0x8400.
    uint16_t low = real_to_raw(15, db) & 0x3FFF;
    param_set(id, uint16_t((param_get(id) & 0xC000) | low));
}

void chan_name_typed(unsigned type, unsigned index, const char *text)
{
    strip_no s = strip_no_of(type, index);
    // Strip numbers at or past STRIP_COUNT are ignored.
    if (s >= STRIP_COUNT)
        return;
    // One rule for the name bar and the rename popup: a name of nothing but
    // blanks is the empty name, and the empty name is stored as such, so that
    // every client shows the default long name in its own language. Blanks
    // around a name are dropped.
    if (!text)
        text = "";
    while (*text == ' ' || *text == '\t')
        text++;
    // The copy is capped at 255 bytes before trailing blanks are trimmed. For example, "  Vox \t"
    // becomes "Vox", and "   " becomes "".
    char name[256];
    size_t n = std::min(std::strlen(text), sizeof name - 1);
    std::memcpy(name, text, n);
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t'))
        n--;
    name[n] = 0;
    chan_rename_notify(s, name);
}

int chan_eq_drag(unsigned type, unsigned index, int handle, double freq_hz, double gain_db)
{
    const eq_layout *e = eq_of(type);
    // The handle doubles as the box index, so the valid range is 0..EQ_BOX_BAND1 + bands - 1. Any
    // other handle returns -1.
    if (!e || !valid_channel(type, index) || handle < 0 || handle >= EQ_BOX_BAND1 + e->bands)
        return -1;
    // A filter handle moves only its frequency. A band handle moves frequency and gain, and its Q
    // is left untouched.
    if (handle == EQ_BOX_HP || handle == EQ_BOX_LP) {
        param_id id = id_of(type, index, handle == EQ_BOX_HP ? e->hp_freq : e->lp_freq);
        set_if_changed(id, real_to_raw(meta_kind(id), clamp_to_kind(id, freq_hz)));
        return handle;
    }
    param_code base = e->band0 + 4 * unsigned(handle - EQ_BOX_BAND1);
    param_id fid = id_of(type, index, base + EQ_BAND_FREQ);
    param_id gid = id_of(type, index, base + EQ_BAND_GAIN);
    set_if_changed(fid, real_to_raw(meta_kind(fid), clamp_to_kind(fid, freq_hz)));
    set_if_changed(gid, real_to_raw(meta_kind(gid), clamp_to_kind(gid, gain_db)));
    return handle;
}

double clamp_to_kind(param_id id, double real)
{
    const kind_desc &d = id_kind_desc(id);
    // If the kind has no usable scale or range, the value passes through unclamped.
    if (d.scale <= 0 || d.min >= d.max)
        return real;
    // The stored range is in scaled units. For example, min -800, max 100 and scale 10 allow
    // -80..10.
    return std::clamp(real, double(d.min) / d.scale, double(d.max) / d.scale);
}

void dyn_input_switch_click(unsigned index, param_code code)
{
    if (index >= INPUT_COUNT || (code != PC_IN_GATE_ON && code != PC_IN_COMP_ON))
        return;
    param_id id = id_of(CH_INPUT, index, code);
    param_set(id, param_get(id) == 0 ? 1 : 0);
}

void dyn_output_switch_set(unsigned index, bool on)
{
    if (index < OUTPUT_COUNT)
        param_set(id_of(CH_OUTPUT, index, PC_OUT_COMP_ON), on ? 1 : 0);
}

void dyn_comp_drag(unsigned type, unsigned index, double threshold_db, double ratio)
{
    // Effect returns have no compressor, and inputs and outputs use different codes.
    if (!valid_channel(type, index) || type == CH_FX)
        return;
    bool in = type == CH_INPUT;
    param_id tid = id_of(type, index, in ? PC_IN_COMP_THRESH : PC_OUT_COMP_THRESH);
    param_id rid = id_of(type, index, in ? PC_IN_COMP_RATIO : PC_OUT_COMP_RATIO);
    set_if_changed(tid, real_to_raw(10, clamp_to_kind(tid, threshold_db)));
    set_if_changed(rid, real_to_raw(12, clamp_to_kind(rid, ratio)));
}

void dyn_gate_drag(unsigned index, double threshold_db)
{
    if (index >= INPUT_COUNT)
        return;
    param_id id = id_of(CH_INPUT, index, PC_IN_GATE_THRESH);
    set_if_changed(id, real_to_raw(5, clamp_to_kind(id, threshold_db)));
}

// ---- effect returns

namespace {
// True only during the three writes of fx_type_choose.
bool type_loading;
}

param_id fx_program_id(unsigned index) { return index == 0 ? param_id(5126) : param_id(5127); }

int fx_tile_type(unsigned index, int tile)
{
    if (tile < 0 || tile >= 16)
        return 0;
    // Tile 3 gives type 4 for return 0 and type 20 for any other return.
    return tile + 1 + (index == 0 ? 0 : 16);
}

int fx_type_tile(unsigned index, int type)
{
    // A type outside 1..32 (0 from a mixer that has not set one) names no tile.
    if (type < 1 || type > 32)
        return -1;
    // Tile 3 of type 20 is kept only when return 1's mapping gives 20 back. For return 0 that tile
    // would be type 4, so -1 is returned.
    int tile = (type - 1) % 16;
    return fx_tile_type(index, tile) == type ? tile : -1;
}

void fx_program_choose(unsigned index, int tile)
{
    if (index >= FX_COUNT || tile < 0 || tile >= 16)
        return;
    // Programs are 1..16 for both processors, without the +16 used for types.
    param_set(fx_program_id(index), uint16_t(tile + 1));
}

void fx_type_choose(unsigned index, int tile)
{
    int type = fx_tile_type(index, tile);
    if (index >= FX_COUNT || type == 0)
        return;
    int p1 = 0, p2 = 0;
    // The defaults are fetched before the flag is raised, so the flag covers only the three
    // writes.
    effect_param_defaults(type, &p1, &p2);
    type_loading = true;
    param_set(id_of(CH_FX, index, PC_FX_TYPE), uint16_t(type));
    param_set(id_of(CH_FX, index, PC_FX_PARAM), uint16_t(p1));
    param_set(id_of(CH_FX, index, PC_FX_PARAM + 1), uint16_t(p2));
    type_loading = false;
}

bool fx_type_loading() { return type_loading; }

int fx_param_percent(unsigned index, int param)
{
    if (index >= FX_COUNT || param < 0 || param > 1)
        return -1;
    int type = param_get(id_of(CH_FX, index, PC_FX_TYPE));
    int max = param == 0 ? effect_param1_max(type) : effect_param2_max(type);
    if (max <= 0)
        return -1;
    long v = param_get(id_of(CH_FX, index, PC_FX_PARAM + unsigned(param)));
    // A scene or the mixer may send more than the type allows.
    return int(std::min<long>(v * 100 / max, 100));
}
