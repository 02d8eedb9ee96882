// Biquad magnitude responses: RBJ peaking and second-order cut sections,
// bilinear first-order sections, cascaded by the cut type tables.
#include "app/widgets/eq_math.h"

#include <cmath>

namespace {

// One cut type: family and slope, the code of each filter, and its sections
// (0 = a first-order section, else the Q of a second-order one).
struct cut_type {
    // Each filter's code, the number of sections used, and one Q per section for each filter.
    // Entries beyond count are unused, and 0 marks a first-order section.
    uint8_t low_code, high_code;
    uint8_t count;
    double low_q[4], high_q[4];
};

// Section Q values shared by several types. The _L value is used by the low cut's sections and the
// _H value by the high cut's.
constexpr double BW_L = 0.707106544800711, BW_H = 0.7071446287005226;
constexpr double BS_L = 0.5773504926818718, BS_H = 0.5774155654292669;
constexpr double Q1_L = 0.9999992045996837, Q1_H = 0.9997589510477013;
constexpr double B4A_L = 1.3065644940070889, B4A_H = 1.3067514717803075;
constexpr double B4B_L = 0.5411964065845227, B4B_H = 0.5411366136198881;

// Every entry uses at most 4 sections, which the callers' biquad sec[4] relies on. An entry with
// more would overflow those arrays.
const cut_type cut_types[] = {
    // 12 dB
    {8, 9, 1, {BW_L}, {BW_H}},
    {10, 11, 1, {BS_L}, {BS_H}},
    {12, 13, 2, {0, 0}, {0, 0}},
    // 18 dB
    {14, 15, 2, {0, Q1_L}, {0, Q1_H}},
    {16, 17, 2, {0, BS_L}, {0, BS_H}},
    {18, 19, 2, {0, BW_L}, {0, BW_H}},
    // 24 dB
    {20, 21, 2, {B4A_L, B4B_L}, {B4A_H, B4B_H}},
    {22, 23, 2, {BS_L, BS_L}, {BS_H, BS_H}},
    {24, 25, 2, {BW_L, BW_L}, {BW_H, BW_H}},
    // 30 dB
    {46,
     47,
     3,
     {0, 1.6180339888271817, 0.6180339887902606},
     {0, 1.6180339888271817, 0.6180339887902606}},
    {48, 49, 3, {0, BS_L, BS_L}, {0, BS_H, BS_H}},
    {50, 51, 3, {0, BW_L, Q1_L}, {0, BW_H, Q1_H}},
    // 36 dB
    {52,
     53,
     3,
     {0.5176381882164414, BW_L, 1.931851489633714},
     {0.5175921050402528, BW_H, 1.9314301856396467}},
    {54, 55, 3, {BS_L, BS_L, BS_L}, {BS_H, BS_H, BS_H}},
    {56, 57, 4, {0, 0, Q1_L, Q1_L}, {0, 0, Q1_H, Q1_H}},
    // 42 dB
    {58,
     59,
     4,
     {0, 2.246979603823764, 0.8019377357999808, 0.5549581321144866},
     {0, 2.246979603823764, 0.8019377357999808, 0.5549581321144866}},
    {60, 61, 4, {0, BS_L, BS_L, BS_L}, {0, BS_H, BS_H, BS_H}},
    {62, 63, 4, {0, Q1_L, B4A_L, B4B_L}, {0, Q1_H, B4A_H, B4B_H}},
    // 48 dB
    {26,
     27,
     4,
     {0.5097956299341924, 0.6013447988467182, 0.8999759830684372, 2.5629186436560953},
     {0.509862408694738, 0.6013821034084735, 0.9000991248190391, 2.563485122055519}},
    {28, 29, 4, {BS_L, BS_L, BS_L, BS_L}, {BS_H, BS_H, BS_H, BS_H}},
    {30, 31, 4, {B4A_L, B4B_L, B4A_L, B4B_L}, {B4A_H, B4B_H, B4A_H, B4B_H}},
};

// This is a linear search matching either code, so a filter given the other filter's code of the
// same type still finds its sections. The first matching entry wins.
const cut_type *find_cut(int code)
{
    for (const cut_type &t : cut_types)
        if (t.low_code == code || t.high_code == code)
            return &t;
    return nullptr;
}

// Normalised biquad: (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct biquad {
    double b0, b1, b2, a1, a2;
};

// |H(e^jw)|^2 from the sine and cosine of w.
inline double mag2(const biquad &f, double s, double c)
{
    // The double-angle identities give cos 2w and sin 2w from the single sine and cosine pair each
    // column stores. Both polynomials are evaluated at z = e^-jw, and the sign of the imaginary
    // parts cancels in the squared magnitude.
    double c2 = 2 * c * c - 1, s2 = 2 * s * c;
    double nr = f.b0 + f.b1 * c + f.b2 * c2, ni = f.b1 * s + f.b2 * s2;
    double dr = 1 + f.a1 * c + f.a2 * c2, di = f.a1 * s + f.a2 * s2;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

// Keeps a value inside lo..hi; NaN becomes lo.
double limit(double v, double lo, double hi)
{
    // Written as !(v >= lo), so that NaN fails the test.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// The inputs are limited before the design, so q is never 0 and the frequency never reaches 0. The
// gain factor and angle are computed in single precision. b1 and a1 are the same coefficient, and
// at gain 0 the factor is 1, so numerator and denominator match and the response is flat.
biquad peak_design(double freq, double gain, double q)
{
    freq = limit(freq, EQ_FREQ_MIN, EQ_FREQ_MAX);
    gain = limit(gain, -EQ_GAIN_LIMIT, EQ_GAIN_LIMIT);
    q = limit(q, EQ_Q_MIN, EQ_Q_MAX);
    float a = std::pow(10.0f, float(gain / 40));
    float w0 = float(EQ_TWO_PI * freq / EQ_SAMPLE_RATE);
    double alpha = std::sin(double(w0)) / (2 * q);
    double cw = std::cos(double(w0));
    double a0 = 1 + alpha / a;
    return biquad {(1 + alpha * a) / a0, -2 * cw / a0, (1 - alpha * a) / a0, -2 * cw / a0,
                   (1 - alpha / a) / a0};
}

// The low cut's sections are high-pass ones. A Q of 0 selects a one-pole section with its pole at
// beta, and any other Q a second-order section. In the high-pass second-order case at w = 0, b0 +
// b1 + b2 = (1 + c) - (1 + c) = 0, a full cut.
biquad cut_section(int kind, double w, double q)
{
    double s = std::sin(w), c = std::cos(w);
    bool high_pass = kind == EQ_LOW_CUT;
    if (q == 0) {
        double beta = c / (1 + s);
        if (high_pass)
            return biquad {(1 + beta) / 2, -(1 + beta) / 2, 0, -beta, 0};
        return biquad {(1 - beta) / 2, (1 - beta) / 2, 0, -beta, 0};
    }
    double alpha = s / (2 * q), a0 = 1 + alpha;
    double b0 = (high_pass ? 1 + c : 1 - c) / 2;
    double b1 = high_pass ? -(1 + c) : 1 - c;
    return biquad {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Example: -3.014 dB becomes round(-301.4) = -301. Out-of-range values saturate at plus or minus
// 32767.
int16_t to_hundredths(double db)
{
    double v = std::round(100 * db);
    if (!(v >= -32767)) // also catches NaN and -inf (a zero of the response)
        return -32767;
    if (v > 32767)
        return 32767;
    return int16_t(v);
}

// The sections of a cut filter; 0 when it is off or its code unknown.
int cut_sections(int kind, double freq, int code, biquad *out)
{
    // A peaking band, an unknown code or an off filter yields no sections, and callers read that
    // as a flat response.
    if (kind != EQ_LOW_CUT && kind != EQ_HIGH_CUT)
        return 0;
    const cut_type *t = find_cut(code);
    if (!t || eq_cut_is_off(kind, freq))
        return 0;
    // The off test runs on the unlimited frequency, before the limit is applied.
    freq = limit(freq, EQ_FREQ_MIN, EQ_FREQ_MAX);
    double w = EQ_TWO_PI * freq / EQ_SAMPLE_RATE;
    const double *qs = kind == EQ_LOW_CUT ? t->low_q : t->high_q;
    for (int k = 0; k < t->count; k++)
        out[k] = cut_section(kind, w, qs[k]);
    return t->count;
}

} // namespace

// Column i uses i / n, so the first column is exactly f_min and f_max itself is never reached.
// With n = 4 and 10 .. 10000 Hz, the columns are at 10, about 56.2, about 316 and about 1778 Hz.
void eq_column_table(eq_column *cols, int n, double f_min, double f_max)
{
    double lo = std::log(f_min), span = std::log(f_max) - lo;
    for (int i = 0; i < n; i++) {
        double f = std::exp(lo + (double(i) / n) * span);
        double w = f * EQ_TWO_PI / EQ_SAMPLE_RATE;
        cols[i] = eq_column {f, std::sin(w), std::cos(w)};
    }
}

bool eq_cut_is_off(int kind, double freq)
{
    if (kind == EQ_LOW_CUT)
        return freq <= EQ_LOW_CUT_OFF;
    if (kind == EQ_HIGH_CUT)
        return freq >= EQ_HIGH_CUT_OFF;
    return false;
}

bool eq_cut_code_known(int code) { return find_cut(code) != nullptr; }

void eq_peak_response(int16_t *out, const eq_column *cols, int n, double freq, double gain,
                      double q)
{
    // Exact zeros avoid the near-zero dB values that rounding in the design would leave.
    if (gain == 0) { // a flat band: exactly nothing, without rounding noise
        for (int i = 0; i < n; i++)
            out[i] = 0;
        return;
    }
    biquad f = peak_design(freq, gain, q);
    for (int i = 0; i < n; i++)
        out[i] = to_hundredths(10 * std::log10(mag2(f, cols[i].sin_w, cols[i].cos_w)));
}

void eq_cut_response(int16_t *out, const eq_column *cols, int n, int kind, double freq, int code)
{
    biquad sec[4];
    int count = cut_sections(kind, freq, code, sec);
    for (int i = 0; i < n; i++) {
        double m = 1;
        for (int k = 0; k < count; k++)
            m *= mag2(sec[k], cols[i].sin_w, cols[i].cos_w);
        // With no sections the column is 0 directly, skipping log10 of the product 1.
        out[i] = count ? to_hundredths(10 * std::log10(m)) : 0;
    }
}

double eq_peak_db(double freq, double gain, double q, double at)
{
    double w = at * EQ_TWO_PI / EQ_SAMPLE_RATE;
    return 10 * std::log10(mag2(peak_design(freq, gain, q), std::sin(w), std::cos(w)));
}

// With no sections the product stays 1, so the result is 0 dB.
double eq_cut_db(int kind, double freq, int code, double at)
{
    biquad sec[4];
    int count = cut_sections(kind, freq, code, sec);
    double w = at * EQ_TWO_PI / EQ_SAMPLE_RATE, m = 1;
    for (int k = 0; k < count; k++)
        m *= mag2(sec[k], std::sin(w), std::cos(w));
    return 10 * std::log10(m);
}
