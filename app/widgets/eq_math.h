// Frequency responses of the equaliser's filters, in hundredths of a dB per plot
// column: the peaking bands and the cut-filter families and slopes. Pure
// functions, no toolkit.
#pragma once

#include <cstdint>

constexpr double EQ_SAMPLE_RATE = 48000;
// 2 pi as the filter designs use it (its single-precision value).
constexpr double EQ_TWO_PI = 6.2831854820251465;

enum eq_kind { EQ_LOW_CUT = 0, EQ_HIGH_CUT = 1, EQ_PEAK = 2 };

// One plot column: its frequency and the sine and cosine of its angular frequency.
struct eq_column {
    double freq, sin_w, cos_w;
};

// n columns spread logarithmically: column i at f_min * (f_max / f_min)^(i / n).
void eq_column_table(eq_column *cols, int n, double f_min, double f_max);

// Limits the setters apply: what lies outside would divide by zero or leave the
// arithmetic (a frequency or Q at or below 0, values far beyond any control).
constexpr double EQ_FREQ_MIN = 1, EQ_FREQ_MAX = 100000;
constexpr double EQ_GAIN_LIMIT = 60;
constexpr double EQ_Q_MIN = 0.01, EQ_Q_MAX = 100;

// A low cut at 19.6 Hz or below and a high cut at 20001 Hz or above are off.
constexpr double EQ_LOW_CUT_OFF = 19.6, EQ_HIGH_CUT_OFF = 20001;
bool eq_cut_is_off(int kind, double freq);

// Cut filter type codes: family and slope. The low cut's codes are even, the
// high cut's odd; either filter accepts the other's code of the same family and
// slope. False for a code outside the table.
bool eq_cut_code_known(int code);

// Responses in 0.01 dB per column, limited to the int16 range.
void eq_peak_response(int16_t *out, const eq_column *cols, int n, double freq, double gain,
                      double q);
// An off filter or an unknown code gives 0 in every column.
void eq_cut_response(int16_t *out, const eq_column *cols, int n, int kind, double freq, int code);

// The same responses at one frequency, in dB.
double eq_peak_db(double freq, double gain, double q, double at);
double eq_cut_db(int kind, double freq, int code, double at);
