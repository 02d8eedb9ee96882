/*
 * Converts a parameter's 16-bit word to the real value shown to the user and back, by kind number,
 * and turns real values into control positions 0..100. Kinds with a position table snap to the
 * nearest entry: two tables are constant, and the rest are built on first use in a function-local
 * static. Other kinds scale linearly over the min and max of their kind_desc. The id_ helpers read
 * the kind with meta_kind and the word with param_get.
 */
#include "app/protocol/param_conv.h"

#include <cmath>

#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"

namespace {

// Whatever the arithmetic gave, the word keeps its low 16 bits, as a cast of an
// integer would; out-of-range doubles are pinned first so the cast stays defined.
uint16_t to_word(double v)
{
    // NaN gives 0; -5 comes out as 65531.
    if (std::isnan(v))
        return 0;
    if (v > 2147483647.0)
        v = 2147483647.0;
    if (v < -2147483648.0)
        v = -2147483648.0;
    return uint16_t(int64_t(v));
}

} // namespace

double raw_to_real(int kind, uint16_t raw)
{
    switch (kind) {
    case 2: {
        // Nudged away from zero so rounding for display never crosses the centre.
        double v = double(raw) - 100.0;
        if (raw > 100)
            v += 0.001;
        else if (raw < 100)
            v -= 0.001;
        return v;
    }
    case 4:
    case 11:
    case 12:
    case 13: return raw / 10.0;
    case 5: return -double(raw);
    case 9:
    case 39: return int16_t(raw) / 10.0;
    // Sign and magnitude in tenths: 0x8000 | 300 gives -30.0.
    case 10: return (raw & 0x8000) ? -double(raw & 0x7FFF) / 10.0 : raw / 10.0;
    case 14:
    case 15:
    case 16:
        // Bits 14 and 15 are flags (the P marker of a send), not level.
        return (int(raw & 0x3FFF) - 1200) / 10.0;
    case 20:
    case 21:
    case 22:
    case 25:
        // Below 100 Hz the word carries tenths of a hertz, marked by bit 15.
        return (raw & 0x8000) ? (raw & 0x7FFF) / 10.0 : double(int16_t(raw));
    case 23:
    case 26: return (int(raw) - 500) / 10.0;
    case 24:
    case 27: return raw / 100.0;
    default: return raw;
    }
}

uint16_t real_to_raw(int kind, double x)
{
    switch (kind) {
    case 2:
        // Values other than the centre are pushed 0.001 outward before truncation, which cancels
        // the nudge raw_to_real added: 50.001 gives 150 and -50.001 gives 50.
        if (x == 0)
            return 100;
        return to_word(std::trunc(x > 0 ? x + 0.001 : x - 0.001) + 100);
    case 4:
    case 11:
    case 12:
    case 13:
    case 39: return to_word(std::round(10 * x));
    case 5: return to_word(-std::round(x));
    case 10: {
        double r = std::round(10 * x);
        return r < 0 ? uint16_t(to_word(-r) | 0x8000) : to_word(r);
    }
    case 14:
    case 15:
    // 0.0 dB gives 1200; the word formed here never has flag bits 14 and 15 set.
    case 16: return to_word(std::round(10 * x) + 1200);
    case 20:
    case 21:
    case 22:
    case 25:
        // Negative frequencies give 0. Below 100 Hz the word is tenths with bit 15 set, so 50.0
        // gives 0x8000 | 500; from 100 Hz it is whole hertz, saturating at 0xFFFF.
        if (x < 0)
            return 0;
        if (x < 100)
            return uint16_t(to_word(std::round(10 * x)) | 0x8000);
        return std::round(x) >= 65535 ? 0xFFFF : to_word(std::round(x));
    case 23:
    case 26: {
        double r = std::round(10 * x) + 500;
        return r < 0 ? 0 : r > 65535 ? 0xFFFF : to_word(r);
    }
    case 24:
    case 27: return to_word(std::round(100 * x));
    default: return to_word(std::trunc(x));
    }
}

int ratio_index(double ratio)
{
    // 3.9 gives 0, 6 gives 2, and anything from 32 up gives 5.
    if (ratio < 4)
        return 0;
    if (ratio < 6)
        return 1;
    if (ratio < 8)
        return 2;
    if (ratio < 16)
        return 3;
    if (ratio < 32)
        return 4;
    return 5;
}

double step_to_real(int kind, int n)
{
    // Steps 1..4 pick 4, 6, 8 or 16; n below 1 gives 2 and n above 4 gives 32, so n 0..5 runs
    // through all six ratios.
    if (kind == 8) {
        static const int ratios[4] = {4, 6, 8, 16};
        if (n < 1)
            return 2;
        if (n > 4)
            return 32;
        return ratios[n - 1];
    }
    // The divisor is never zero: kind_desc_of answers row 0 for empty or unknown kinds, and every
    // other row has a scale of 1, 10 or 100. With scale 10, n = -35 gives -3.5.
    return double(n) / kind_desc_of(kind).scale;
}

namespace {

const double k_ratio_positions[28] = {
    1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0,  2.2,  2.4,  2.6,
    2.8, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 7.0, 8.0, 10.0, 12.0, 16.0, 20.0,
};

const double k_level_positions[61] = {
    -120,  -110,  -100,  -90,   -80,   -70,   -60,   -50,   -48.3, -46.7, -45.0, -43.3, -41.7,
    -40.0, -38.6, -37.1, -35.7, -34.3, -32.9, -31.4, -30.0, -28.3, -26.7, -25.0, -23.3, -21.7,
    -20.0, -18.3, -16.7, -15.0, -13.3, -11.7, -10.0, -9.3,  -8.6,  -7.9,  -7.1,  -6.4,  -5.7,
    -5.0,  -4.4,  -3.9,  -3.3,  -2.8,  -2.2,  -1.7,  -1.1,  -0.6,  0.0,   0.7,   1.4,   2.1,
    2.9,   3.6,   4.3,   5.0,   6.0,   7.0,   8.0,   9.0,   10.0,
};

struct position_tables {
    double threshold[161];
    double hpf[237];
    double lpf[237];
    double eq_freq[236];
    double eq_gain[241];
    double eq_q[67];

    position_tables()
    {
        // -80.0 to 0.0 dB in half-dB steps.
        for (int k = 0; k < 161; k++)
            threshold[k] = (k - 160) / 2.0;
        // 20 Hz * 1.03^k, tenths below 100 Hz and whole hertz above, then 20 kHz.
        double f[235];
        for (int k = 0; k < 234; k++) {
            double v = 20 * std::pow(1.03, k);
            f[k] = v < 100 ? std::round(v * 10) / 10 : std::round(v);
        }
        f[234] = 20000;
        // The high-pass table starts with 19.6 and 19.7, the low-pass table starts with 19.7 and
        // ends with 20600, and the EQ table starts with 19.7; each then carries the 235 shared
        // frequencies.
        hpf[0] = 19.6;
        hpf[1] = 19.7;
        lpf[0] = 19.7;
        eq_freq[0] = 19.7;
        for (int k = 0; k < 235; k++) {
            hpf[2 + k] = f[k];
            lpf[1 + k] = f[k];
            eq_freq[1 + k] = f[k];
        }
        lpf[236] = 20600;
        for (int k = 0; k < 241; k++)
            eq_gain[k] = (k - 120) / 10.0;
        for (int k = 0; k < 67; k++)
            eq_q[k] = std::round(0.6 * std::pow(1.06, k) * 1000) / 1000;
        // Entry 9 is set to exactly 1.0, overriding the formula.
        eq_q[9] = 1.0;
    }
};

const position_tables &tables()
{
    // Built on the first call; the language runs this initialization once, even when several
    // threads call at the same time.
    static const position_tables t;
    return t;
}

} // namespace

const double *position_table(int kind, int *n)
{
    const position_tables &t = tables();
    // Kinds without a case return nullptr with count 0; n may be null.
    const double *p = nullptr;
    int count = 0;
    switch (kind) {
    case 10:
        p = t.threshold;
        count = 161;
        break;
    case 12:
        p = k_ratio_positions;
        count = 28;
        break;
    case 15:
    case 16:
        p = k_level_positions;
        count = 61;
        break;
    case 20:
        p = t.hpf;
        count = 237;
        break;
    case 21:
        p = t.lpf;
        count = 237;
        break;
    case 22:
    case 25:
        p = t.eq_freq;
        count = 236;
        break;
    case 23:
    case 26:
        p = t.eq_gain;
        count = 241;
        break;
    case 24:
    case 27:
        p = t.eq_q;
        count = 67;
        break;
    }
    if (n)
        *n = count;
    return p;
}

int position_index(const double *p, int n, double v)
{
    if (n <= 0)
        return 0;
    if (v <= p[0])
        return 0;
    if (v >= p[n - 1])
        return n - 1;
    // Expects an ascending table. Each bracketing pair picks its nearer end: in {0, 1}, 0.5 gives
    // 1 and 0.4 gives 0.
    for (int i = 1; i < n; i++)
        if (p[i - 1] <= v && v <= p[i])
            return p[i] - v > v - p[i - 1] ? i - 1 : i;
    return n - 1;
}

int raw_to_percent(int kind, uint16_t raw)
{
    double v = raw_to_real(kind, raw);
    int n;
    if (const double *p = position_table(kind, &n))
        return position_index(p, n, v) * 100 / (n - 1);
    const kind_desc &d = kind_desc_of(kind);
    // Linear kinds, for example pan: raw 150 gives 50.001, which rounds to step 50, and (50 + 100)
    // * 100 / 200 = 75.
    if (d.min == d.max)
        return 0;
    long long idx = kind == 8 ? ratio_index(v) : std::llround(v * d.scale);
    return int((idx - d.min) * 100 / (d.max - d.min));
}

double id_real(param_id id) { return raw_to_real(meta_kind(id), param_get(id)); }

int id_step_index(param_id id)
{
    int kind = meta_kind(id);
    double v = raw_to_real(kind, param_get(id));
    if (kind == 8)
        return ratio_index(v);
    return int(std::lround(v * kind_desc_of(kind).scale));
}

int id_percent(param_id id) { return raw_to_percent(meta_kind(id), param_get(id)); }
