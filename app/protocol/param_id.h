// Parameter identifiers: the numbering of the mixer's 5941 parameter words, shared
// with the datacenter, and the (channel type, index, code) addressing on top of it.
#pragma once

#include <cstdint>

using param_id = uint16_t;
using param_code = unsigned;
// Flat strip number 0..63; kept wider than a byte because a bad (type, index)
// pair must be able to come out above 63.
using strip_no = unsigned;

constexpr param_id ID_LAST = 5940;
constexpr int PARAM_COUNT = 5941;
// What id_of answers for a combination that names no parameter. Callers treat it,
// and anything above ID_LAST, as "no parameter".
constexpr param_id PARAM_ID_NONE = 5293;

enum chan_type : uint8_t {
    CH_NONE = 0,
    CH_INPUT = 1,
    CH_FX = 2,
    CH_OUTPUT = 3,
    CH_DCA = 4,
    CH_MUTE_GROUP = 5,
    CH_GROUP = 6,
};

constexpr unsigned INPUT_COUNT = 34;
constexpr unsigned FX_COUNT = 4;
constexpr unsigned OUTPUT_COUNT = 18; // 0..15 aux, 16 main left, 17 main right
constexpr unsigned OUTPUT_MAIN_L = 16;
constexpr unsigned OUTPUT_MAIN_R = 17;
constexpr unsigned DCA_COUNT = 8;
constexpr unsigned MUTE_GROUP_COUNT = 8;
constexpr unsigned GROUP_COUNT = 4;

constexpr strip_no STRIP_INPUT_BASE = 0;
constexpr strip_no STRIP_FX_BASE = 34;
constexpr strip_no STRIP_OUTPUT_BASE = 38;
constexpr strip_no STRIP_DCA_BASE = 56;
constexpr strip_no STRIP_COUNT = 64;

// Aliases valid for channel types 1..4: the fader, the mute control (the
// on-switch of inputs, effects and outputs, 0 = muted; the mute of a DCA,
// 1 = muted) and the solo word.
constexpr param_code PCODE_FADER = 252;
constexpr param_code PCODE_MUTE = 253;
constexpr param_code PCODE_SOLO = 254;

// Offsets inside one EQ band (band codes are base + 4 * band + offset).
constexpr param_code EQ_BAND_TYPE = 0;
constexpr param_code EQ_BAND_FREQ = 1;
constexpr param_code EQ_BAND_GAIN = 2;
constexpr param_code EQ_BAND_Q = 3;

// Input channel codes 0..71.
constexpr param_code PC_IN_RAW0 = 0;
constexpr param_code PC_IN_PHANTOM = 1;
constexpr param_code PC_IN_GATE_ON = 2;
constexpr param_code PC_IN_GATE_THRESH = 3;
constexpr param_code PC_IN_RAW4 = 4;
constexpr param_code PC_IN_GATE_ATTACK = 5;
constexpr param_code PC_IN_GATE_RATIO = 6;
constexpr param_code PC_IN_GATE_RELEASE = 7;
constexpr param_code PC_IN_GAIN = 8;
constexpr param_code PC_IN_PHASE = 9;
constexpr param_code PC_IN_ON = 10;
constexpr param_code PC_IN_PAN = 11;
constexpr param_code PC_IN_FADER = 12;
constexpr param_code PC_IN_SEND_OUT = 13; // + output 0..17
constexpr param_code PC_IN_SOLO = 31;
constexpr param_code PC_IN_SOLO2 = 32;
constexpr param_code PC_IN_SEND_FX = 33; // + effect 0..3
constexpr param_code PC_IN_SWITCH37 = 37;
constexpr param_code PC_IN_DELAY = 38;
constexpr param_code PC_IN_COMP_ON = 39;
constexpr param_code PC_IN_COMP_RATIO = 40;
constexpr param_code PC_IN_COMP_ATTACK = 41;
constexpr param_code PC_IN_COMP_RELEASE = 42;
constexpr param_code PC_IN_COMP_THRESH = 43;
constexpr param_code PC_IN_RAW44 = 44;
constexpr param_code PC_IN_COMP_GAIN = 45;
constexpr param_code PC_IN_EQ_ON = 46;
constexpr param_code PC_IN_SWITCH47 = 47;
constexpr param_code PC_IN_HPF_TYPE = 48;
constexpr param_code PC_IN_HPF_FREQ = 49;
constexpr param_code PC_IN_LPF_TYPE = 50;
constexpr param_code PC_IN_LPF_FREQ = 51;
constexpr param_code PC_IN_EQ_BAND = 52; // 5 bands
constexpr unsigned IN_EQ_BANDS = 5;

// Output channel codes 72..180.
constexpr param_code PC_OUT_FADER = 72;
constexpr param_code PC_OUT_PHASE = 73;
constexpr param_code PC_OUT_ON = 74;
constexpr param_code PC_OUT_FBC = 75;
constexpr param_code PC_OUT_RAW76 = 76;
constexpr param_code PC_OUT_DELAY = 77;
constexpr param_code PC_OUT_COMP_ON = 78;
constexpr param_code PC_OUT_COMP_RATIO = 79;
constexpr param_code PC_OUT_COMP_ATTACK = 80;
constexpr param_code PC_OUT_COMP_RELEASE = 81;
constexpr param_code PC_OUT_COMP_THRESH = 82;
constexpr param_code PC_OUT_COMP_GAIN = 83;
constexpr param_code PC_OUT_SOLO = 84;
constexpr param_code PC_OUT_SOLO2 = 85;
constexpr param_code PC_OUT_SWITCH86 = 86;
constexpr param_code PC_OUT_EQ_ON = 87;
constexpr param_code PC_OUT_SWITCH88 = 88;
constexpr param_code PC_OUT_HPF_TYPE = 89;
constexpr param_code PC_OUT_HPF_FREQ = 90;
constexpr param_code PC_OUT_LPF_TYPE = 91;
constexpr param_code PC_OUT_LPF_FREQ = 92;
constexpr param_code PC_OUT_PEQ_BAND = 93; // 7 bands
constexpr unsigned OUT_PEQ_BANDS = 7;
constexpr param_code PC_OUT_GEQ_BAND = 121; // 15 bands
constexpr unsigned OUT_GEQ_BANDS = 15;

// Effect codes 181..234.
constexpr param_code PC_FX_FADER = 181;
constexpr param_code PC_FX_ON = 182;
constexpr param_code PC_FX_SEND_OUT = 183; // + output 0..17
constexpr param_code PC_FX_SOLO = 201;
constexpr param_code PC_FX_SOLO2 = 202;
constexpr param_code PC_FX_EQ_ON = 203;
constexpr param_code PC_FX_SWITCH204 = 204;
constexpr param_code PC_FX_HPF_TYPE = 205;
constexpr param_code PC_FX_HPF_FREQ = 206;
constexpr param_code PC_FX_LPF_TYPE = 207;
constexpr param_code PC_FX_LPF_FREQ = 208;
constexpr param_code PC_FX_EQ_BAND = 209; // 5 bands
constexpr unsigned FX_EQ_BANDS = 5;
constexpr param_code PC_FX_TYPE = 229;
constexpr param_code PC_FX_PARAM = 230; // + parameter 0..3
constexpr param_code PC_FX_VALUE = 234;

// DCA codes 235..243.
constexpr param_code PC_DCA_SWITCH = 235;
constexpr param_code PC_DCA_FADER = 236;
constexpr param_code PC_DCA_MUTE = 237;
constexpr param_code PC_DCA_SOLO = 238;
constexpr param_code PC_DCA_MEMBERS = 239; // 4 words over strip_no 0..63
constexpr param_code PC_DCA_RAW243 = 243;

// Mute group codes 244..248, channel group codes 249..251.
constexpr param_code PC_MG_ON = 244;
constexpr param_code PC_MG_MEMBERS = 245; // 4 words over strip_no 0..63
constexpr param_code PC_GRP_ON = 249;
constexpr param_code PC_GRP_MEMBERS = 250; // 2 words over strip_no 0..31

// Global identifiers with a meaning of their own.
constexpr param_id ID_SPECTRUM_A = 2;    // 2..52
constexpr param_id ID_SPECTRUM_B = 2854; // 2854..2879
constexpr param_id ID_HEADPHONE = 4853;
constexpr param_id ID_CUR_SCENE = 4979;
constexpr param_id ID_INPUT_LINKS = 5118;
constexpr param_id ID_OUTPUT_LINKS = 5119;
constexpr param_id ID_PAIR_FIELDS = 5120;  // 5120..5125
constexpr param_id ID_STRIP_COLOUR = 5141; // + strip_no
constexpr param_id ID_STRIP_ICON = 5206;   // + strip_no
constexpr param_id ID_MEDIA_FIRST = 5279;  // media player state 5279..5292
constexpr param_id ID_MEDIA_LAST = 5292;
constexpr param_id ID_PANEL_LOCK = 5291;

// The identifier of parameter `code` of channel `index` of channel type `type`;
// PARAM_ID_NONE when the combination names nothing. Types 1 and 3..6 do not
// range-test index or code, so the result must still be compared with ID_LAST.
param_id id_of(unsigned type, unsigned index, param_code code);
// The effect (type 2) row alone, plain codes 181..235 only.
param_id id_of_fx(unsigned index, param_code code);
