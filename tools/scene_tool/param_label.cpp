/*
 * Builds readable English labels for parameter ids. param_label splits each id into a channel
 * type, a channel index and a parameter code with the param_meta lookups, then names the code with
 * that channel type's helper. A code outside the range a channel handles falls through to
 * global_label, which names the fixed global ids and otherwise prints "parameter N". EQ bands take
 * four consecutive codes each, which band() turns into a band number and a field. strip_label and
 * output_name are shared, so a strip reads the same in channel, colour and icon labels.
 */
#include "tools/scene_tool/param_label.h"

#include "app/protocol/param_meta.h"

namespace {

// offset counts codes from the first band: offset / 4 picks the band (shown from 1) and offset % 4
// the field, so offset 6 gives "eq 2 gain".
std::string band(const char *bank, unsigned offset)
{
    static const char *parts[4] = {"type", "freq", "gain", "q"};
    return std::string(bank) + " " + std::to_string(offset / 4 + 1) + " " + parts[offset % 4];
}

// The two main outputs are matched by their constants first; any other value prints as "aux" with
// out + 1, so out 0 reads "aux 1" unless it equals a main output constant.
std::string output_name(unsigned out)
{
    if (out == OUTPUT_MAIN_L)
        return "main L";
    if (out == OUTPUT_MAIN_R)
        return "main R";
    return "aux " + std::to_string(out + 1);
}

// Input codes are tested in rising ranges: the first table, one send per output counted from
// PC_IN_SEND_OUT, the two solo codes, effect sends, the second table from PC_IN_SWITCH37, then the
// eq bands, each range indexed from its own start.
std::string input_code(unsigned c)
{
    static const char *first[] = {"word 0", "phantom",     "gate on",    "gate threshold",
                                  "word 4", "gate attack", "gate ratio", "gate release",
                                  "gain",   "phase",       "on",         "pan",
                                  "fader"};
    static const char *middle[] = {"switch 37",   "delay",        "comp on",        "comp ratio",
                                   "comp attack", "comp release", "comp threshold", "word 44",
                                   "comp gain",   "eq on",        "switch 47",      "hpf type",
                                   "hpf freq",    "lpf type",     "lpf freq"};
    if (c < PC_IN_SEND_OUT)
        return first[c];
    if (c < PC_IN_SOLO)
        return "send " + output_name(c - PC_IN_SEND_OUT);
    if (c == PC_IN_SOLO)
        return "solo";
    if (c == PC_IN_SOLO2)
        return "solo 2";
    // Effect sends are counted from PC_IN_SEND_FX, so c == PC_IN_SEND_FX reads "send effect 1".
    if (c < PC_IN_SWITCH37)
        return "send effect " + std::to_string(c - PC_IN_SEND_FX + 1);
    if (c < PC_IN_EQ_BAND)
        return middle[c - PC_IN_SWITCH37];
    return band("eq", c - PC_IN_EQ_BAND);
}

// The first table is indexed from PC_OUT_FADER, not from 0; param_label only passes codes from
// PC_OUT_FADER up to the end of the graphic EQ, and codes from PC_OUT_GEQ_BAND on are graphic EQ
// bands.
std::string output_code(unsigned c)
{
    static const char *first[] = {
        "fader",          "phase",     "on",         "feedback control", "word 76",
        "delay",          "comp on",   "comp ratio", "comp attack",      "comp release",
        "comp threshold", "comp gain", "solo",       "solo 2",           "switch 86",
        "eq on",          "switch 88", "hpf type",   "hpf freq",         "lpf type",
        "lpf freq"};
    if (c < PC_OUT_PEQ_BAND)
        return first[c - PC_OUT_FADER];
    if (c < PC_OUT_GEQ_BAND)
        return band("peq", c - PC_OUT_PEQ_BAND);
    return band("geq", c - PC_OUT_GEQ_BAND);
}

// The tests depend on the codes rising in the order they are checked, so each range needs only its
// upper bound; codes from PC_FX_PARAM up to PC_FX_VALUE are effect parameters numbered from 1, and
// whatever reaches the end is "value".
std::string fx_code(unsigned c)
{
    static const char *middle[] = {"solo",     "solo 2",   "eq on",    "switch 204",
                                   "hpf type", "hpf freq", "lpf type", "lpf freq"};
    if (c == PC_FX_FADER)
        return "fader";
    if (c == PC_FX_ON)
        return "on";
    if (c < PC_FX_SOLO)
        return "send " + output_name(c - PC_FX_SEND_OUT);
    if (c < PC_FX_EQ_BAND)
        return middle[c - PC_FX_SOLO];
    if (c < PC_FX_TYPE)
        return band("eq", c - PC_FX_EQ_BAND);
    if (c == PC_FX_TYPE)
        return "type";
    if (c < PC_FX_VALUE)
        return "parameter " + std::to_string(c - PC_FX_PARAM + 1);
    return "value";
}

// Four member words follow PC_DCA_MEMBERS; any other code is shown by number, such as "code 9".
std::string dca_code(unsigned c)
{
    switch (c) {
    case PC_DCA_SWITCH: return "switch";
    case PC_DCA_FADER: return "fader";
    case PC_DCA_MUTE: return "mute";
    case PC_DCA_SOLO: return "solo";
    default:
        if (c >= PC_DCA_MEMBERS && c < PC_DCA_MEMBERS + 4)
            return "members " + std::to_string(c - PC_DCA_MEMBERS + 1);
        return "code " + std::to_string(c);
    }
}

// Mute groups and groups share this with their own constants; every code at or past members counts
// as a member word with no upper bound, and other codes below it, apart from on, print by number.
std::string group_code(unsigned c, param_code on, param_code members)
{
    if (c == on)
        return "on";
    if (c >= members)
        return "members " + std::to_string(c - members + 1);
    return "code " + std::to_string(c);
}

// Ranged ids are named by their offset from the base id, so ID_STRIP_COLOUR + 2 is labelled with
// strip 2 and reads "input 3 colour" when 2 is below STRIP_FX_BASE.
std::string global_label(param_id id)
{
    if (id == ID_CUR_SCENE)
        return "current scene";
    if (id == ID_HEADPHONE)
        return "headphone level";
    if (id == ID_INPUT_LINKS)
        return "input links";
    if (id == ID_OUTPUT_LINKS)
        return "output links";
    if (id >= ID_PAIR_FIELDS && id < ID_PAIR_FIELDS + 6)
        return "stereo pair modes " + std::to_string(id - ID_PAIR_FIELDS + 1);
    if (id >= ID_STRIP_COLOUR && id < ID_STRIP_COLOUR + STRIP_COUNT)
        return strip_label(id - ID_STRIP_COLOUR) + " colour";
    if (id >= ID_STRIP_ICON && id < ID_STRIP_ICON + STRIP_COUNT)
        return strip_label(id - ID_STRIP_ICON) + " icon";
    if (id == ID_PANEL_LOCK)
        return "panel lock";
    return "parameter " + std::to_string(id);
}

} // namespace

// Strip numbers run inputs, effects, outputs, then DCAs, each counted from its base; outputs go
// through output_name so the main outputs keep their names, and numbers at or past STRIP_COUNT
// print as "strip N".
std::string strip_label(unsigned s)
{
    if (s < STRIP_FX_BASE)
        return "input " + std::to_string(s + 1);
    if (s < STRIP_OUTPUT_BASE)
        return "effect " + std::to_string(s - STRIP_FX_BASE + 1);
    if (s < STRIP_DCA_BASE)
        return output_name(s - STRIP_OUTPUT_BASE);
    if (s < STRIP_COUNT)
        return "dca " + std::to_string(s - STRIP_DCA_BASE + 1);
    return "strip " + std::to_string(s);
}

std::string param_label(param_id id)
{
    // Input codes need only an upper bound because c is unsigned; the last valid one is the fourth
    // field of the last eq band. Output and effect codes are bounded both ways, and a failed bound
    // breaks out to global_label.
    unsigned index = meta_chan_index(id), c = meta_param_code(id);
    switch (meta_chan_type(id)) {
    case CH_INPUT:
        if (c <= PC_IN_EQ_BAND + 4 * IN_EQ_BANDS - 1)
            return "input " + std::to_string(index + 1) + " " + input_code(c);
        break;
    case CH_OUTPUT:
        if (c >= PC_OUT_FADER && c < PC_OUT_GEQ_BAND + 4 * OUT_GEQ_BANDS)
            return output_name(index) + " " + output_code(c);
        break;
    case CH_FX:
        if (c >= PC_FX_FADER && c <= PC_FX_VALUE)
            return "effect " + std::to_string(index + 1) + " " + fx_code(c);
        break;
    // DCA, mute group and group codes are not range checked here; their helpers print unknown
    // codes by number.
    case CH_DCA: return "dca " + std::to_string(index + 1) + " " + dca_code(c);
    case CH_MUTE_GROUP:
        return "mute group " + std::to_string(index + 1) + " " +
               group_code(c, PC_MG_ON, PC_MG_MEMBERS);
    case CH_GROUP:
        return "group " + std::to_string(index + 1) + " " +
               group_code(c, PC_GRP_ON, PC_GRP_MEMBERS);
    default: break;
    }
    return global_label(id);
}
