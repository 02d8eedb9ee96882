// Parameter values as text: formatting a raw word by its kind, reading back what
// the user typed, and stepping a value to the next position of its scale.
#pragma once

#include <array>
#include <cstdint>

#include "app/protocol/param_id.h"

// Every formatter writes into one shared 24-byte buffer and returns it; the text
// is valid until the next formatting call.
constexpr int VALUE_TEXT_SIZE = 24;

const char *format_value(int kind, uint16_t raw);
const char *format_value_bare(int kind, uint16_t raw); // without the unit
// The id's stored value; effect parameters 1 and 2 follow the effect's type.
const char *format_param(param_id id);
const char *format_param_bare(param_id id);
// A frequency in hertz as the frequency boxes show it, without the unit and
// without their OFF range (graphs decide themselves when a filter is off).
const char *format_freq_hz(double hz);
// A filter type word formats as two texts back to back (family, then slope);
// this gives the second one.
const char *filter_slope_text(const char *formatted);

// Effect types 1..32; other types give "" (name) or "未定义" (labels), translated.
const char *effect_type_name(int type);
const char *effect_param1_label(int type);
const char *effect_param2_label(int type);
// Largest value of effect parameter 1 (0 for an invalid type); parameter 2 is 0..100.
int effect_param1_max(int type);
int effect_param2_max(int type);
// The values a type's two parameters take when the type is loaded; false (and
// nothing written) for a type outside 1..32.
bool effect_param_defaults(int type, int *param1, int *param2);

// Filter type words: family 0..2 (Butterworth, Bessel, Linkwitz-Riley), slope
// 0..6 (12 to 48 dB); table 0 is the high-pass (kind 18), table 1 the low-pass.
constexpr int FILTER_FAMILIES = 3;
constexpr int FILTER_SLOPES = 7;
uint16_t filter_word(int table, int slope, int family);
bool filter_decode(int table, uint16_t word, int *slope, int *family);

// The raw word for what the user typed into the id's value box; the stored word
// when the text means nothing for it. no_level makes level kinds take only a raw
// integer.
uint16_t parse_param_text(const char *text, param_id id, bool no_level);

// The word one position further (steps < 0: back); effect parameters move by
// `steps`. Mode: levels 0 value, 1 bit 14, 2 bit 15; filter words 0 family, 1 slope.
uint16_t next_value(param_id id, int steps, int mode);
// next_value written with param_set when it differs; returns the new word.
uint16_t step_param(param_id id, int steps, int mode);

bool is_integer_text(const char *text);
bool parse_number_text(const char *text, double *out);
bool parse_pan_text(const char *text, double *out);
bool parse_db_text(const char *text, double *out);
bool parse_ms_text(const char *text, double *out);
bool parse_ratio_text(const char *text, double *out);
bool parse_freq_text(const char *text, double *out); // hertz
bool is_ipv4_text(const char *text);

// Meter segment 0..12 of a signed dB meter byte (the meter shows segment * 10).
// Indexed by the byte itself (0..127 = 0..127 dB, 128..255 = -128..-1 dB).
extern const std::array<uint8_t, 256> meter_segment_table;
int meter_segment(int level_db);
