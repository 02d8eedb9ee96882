/*
 * Tests the conversions between stored raw words and real values for each parameter kind:
 * raw_to_real and real_to_raw, step_to_real and ratio_index, the per-kind position tables,
 * raw_to_percent, and the id_* helpers that read the parameter store. Depending on the kind, bit
 * 0x8000 is a sign, a tenths form or ignored, and 0x4000 is ignored when levels are read, as the
 * cases show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"

namespace {

// One row per check: raw_to_real takes the raw word, real_to_raw the real value.
struct real_case {
    int kind;
    uint16_t raw;
    double real;
};

TEST(RawToReal, ByKind)
{
    // Kind 15 reads (raw - 1200) / 10 dB: 1300 → 10.0, 0 → -120.0, and 0x44B0 is 0x4000 | 1200.
    // Kind 16 ignores 0x8000, so 0x8000 | 1000 is still -20.0. Kind 10 uses 0x8000 as the sign
    // over tenths, kind 9 reads 0xFFF6 as signed -10 tenths, and kind 20 reads 0x80C4 as 196
    // tenths of a hertz.
    const real_case cases[] = {
        {15, 1200, 0.0},
        {15, 1300, 10.0},
        {15, 0, -120.0},
        {15, 0x44B0, 0.0},
        {16, 0x8000 | 1000, -20.0},
        {20, 0x80C4, 19.6},
        {22, 1000, 1000.0},
        {25, 0x7FFF, 32767.0},
        {2, 100, 0.0},
        {2, 101, 1.001},
        {2, 99, -1.001},
        {2, 0, -100.001},
        {5, 80, -80.0},
        {10, 0x8000 | 255, -25.5},
        {10, 5, 0.5},
        {9, 0xFFF6, -1.0},
        {39, 400, 40.0},
        {4, 55, 5.5},
        {12, 40, 4.0},
        {23, 500, 0.0},
        {26, 380, -12.0},
        {24, 100, 1.0},
        {27, 2808, 28.08},
        {0, 65535, 65535.0},
        {17, 0x8000, 32768.0},
        {99, 7, 7.0},
    };
    for (const real_case &c : cases)
        EXPECT_DOUBLE_EQ(raw_to_real(c.kind, c.raw), c.real) << c.kind << " " << c.raw;
}

TEST(RealToRaw, ByKind)
{
    // Kind 15 turns -0.55 into 1194, not 1195; kinds 9 and 0 drop the fraction (12.9 → 12, 7.99 →
    // 7); kind 10 sends -0.04 to a plain 0 without sign bit, and kind 20 keeps 99.95 in the tenths
    // form. Out of range clamps: 70000 → 0xFFFF for kind 25, 7000 → 0xFFFF for kind 23, -60 → 0
    // for kind 26.
    const real_case cases[] = {
        {15, 1200, 0.0},
        {15, 0, -120.0},
        {16, 1305, 10.5},
        {15, 1194, -0.55},
        {2, 100, 0.0},
        {2, 101, 1.0},
        {2, 99, -1.0},
        {2, 101, 1.5},
        {2, 102, 1.999},
        {2, 0, -100.0},
        {20, 0x8000 | 1000, 99.95},
        {21, 1000, 1000.4},
        {22, 0, -5.0},
        {22, 0x80C5, 19.7},
        {25, 0xFFFF, 70000.0},
        {5, 80, -80.0},
        {10, 0x8000 | 5, -0.5},
        {10, 0, -0.04},
        {10, 30, 3.0},
        {4, 55, 5.5},
        {11, 1000, 100.0},
        {13, 5000, 500.0},
        {12, 40, 4.0},
        {39, 400, 40.0},
        {23, 620, 12.0},
        {26, 0, -60.0},
        {23, 0xFFFF, 7000.0},
        {24, 2808, 28.08},
        {27, 60, 0.6},
        {9, 12, 12.9},
        {0, 7, 7.99},
        {1, 1, 1.0},
    };
    for (const real_case &c : cases)
        EXPECT_EQ(real_to_raw(c.kind, c.real), c.raw) << c.kind << " " << c.real;
}

TEST(RealToRaw, RoundTripsEveryLevelWord)
{
    // Every raw word of kind 15 from 0 to 1300 and of kind 2 from 0 to 200 must come back
    // unchanged through its real value.
    for (int raw = 0; raw <= 1300; raw++)
        EXPECT_EQ(real_to_raw(15, raw_to_real(15, uint16_t(raw))), raw);
    for (int raw = 0; raw <= 200; raw++)
        EXPECT_EQ(real_to_raw(2, raw_to_real(2, uint16_t(raw))), raw);
}

TEST(StepToReal, Ratios)
{
    // Kind 8 maps step n, clamped to 0..5, onto 2, 4, 6, 8, 16, 32; kind 15 reads n as tenths,
    // kind 12 as hundredths, and kinds 3 and 17 as the value itself.
    const struct {
        int kind, n;
        double real;
    } cases[] = {
        {8, -1, 2}, {8, 0, 2},  {8, 1, 4},       {8, 2, 6},      {8, 3, 8}, {8, 4, 16},
        {8, 5, 32}, {8, 9, 32}, {15, -55, -5.5}, {12, 250, 2.5}, {3, 7, 7}, {17, 9, 9},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(step_to_real(c.kind, c.n), c.real) << c.kind << " " << c.n;
    // ratio_index picks the highest kind-8 entry not above the value: 3.9 → 0 (2), 5 → 1 (4), 16 →
    // 4, 40 → 5 (32).
    EXPECT_EQ(ratio_index(5), 1);
    EXPECT_EQ(ratio_index(40), 5);
    EXPECT_EQ(ratio_index(3.9), 0);
    EXPECT_EQ(ratio_index(16), 4);
}

TEST(PositionTables, SizesAndEnds)
{
    const struct {
        int kind, n;
        double first, last;
    } cases[] = {
        {10, 161, -80, 0},      {12, 28, 1, 20},        {15, 61, -120, 10},
        {16, 61, -120, 10},     {20, 237, 19.6, 20000}, {21, 237, 19.7, 20600},
        {22, 236, 19.7, 20000}, {25, 236, 19.7, 20000}, {23, 241, -12, 12},
        {26, 241, -12, 12},     {24, 67, 0.6, 28.076},  {27, 67, 0.6, 28.076},
    };
    for (const auto &c : cases) {
        int n = 0;
        const double *p = position_table(c.kind, &n);
        ASSERT_NE(p, nullptr) << c.kind;
        EXPECT_EQ(n, c.n) << c.kind;
        EXPECT_DOUBLE_EQ(p[0], c.first) << c.kind;
        EXPECT_DOUBLE_EQ(p[n - 1], c.last) << c.kind;
        // Every table must rise strictly from its first entry to its last.
        for (int i = 1; i < n; i++)
            EXPECT_LT(p[i - 1], p[i]) << c.kind << " at " << i;
    }
    // A kind without a table returns null and sets n to 0, overwriting the -1.
    int n = -1;
    EXPECT_EQ(position_table(14, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST(PositionTables, FrequencySeriesAndQ)
{
    int n;
    const double *f = position_table(22, &n);
    // 19.7, then 20 * 1.03^k in tenths below 100 Hz and whole hertz above.
    const double head[] = {19.7, 20.0, 20.6, 21.2, 21.9};
    for (int i = 0; i < 5; i++)
        EXPECT_DOUBLE_EQ(f[i], head[i]);
    EXPECT_DOUBLE_EQ(f[233], 19022);
    EXPECT_DOUBLE_EQ(f[234], 19593);
    EXPECT_DOUBLE_EQ(f[235], 20000);
    // The high-pass table differs only at the front: 19.6 comes first, then 19.7 and 20.0, giving
    // it 237 entries against 236.
    const double *hp = position_table(20, &n);
    EXPECT_DOUBLE_EQ(hp[1], 19.7);
    EXPECT_DOUBLE_EQ(hp[2], 20.0);
    // Q entries go in thousandths, with 1.0 at index 9.
    const double *q = position_table(24, &n);
    EXPECT_DOUBLE_EQ(q[1], 0.636);
    EXPECT_DOUBLE_EQ(q[2], 0.674);
    EXPECT_DOUBLE_EQ(q[9], 1.0);
    EXPECT_DOUBLE_EQ(q[65], 26.487);
}

TEST(RawToPercent, Positions)
{
    // The percent is the index of the nearest table entry times 100 over (entries - 1), truncated:
    // kind 15 has 61 entries and 0.0 dB at index 48, so 1200 gives 4800 / 60 = 80. Words past the
    // last entry clamp to 100 and the 0x4000 bit is ignored.
    const struct {
        int kind;
        uint16_t raw;
        int percent;
    } cases[] = {
        {15, 0, 0},
        {15, 1300, 100},
        {15, 1200, 80},
        {15, 0x4000 | 1300, 100},
        {15, 1500, 100}, // beyond the last entry
        {15, 1195, 78},
        {15, 1196, 78}, // -0.5 and -0.4 are nearer -0.6 than 0.0
        {15, 1197, 80}, // -0.3: the tie goes up
        {16, 1000, 26 * 100 / 60},
        {10, 0x8000 | 800, 0},
        {10, 0, 100},
        {10, 0x8000 | 400, 50},
        {12, 10, 0},
        {12, 200, 100},
        {12, 40, 17 * 100 / 27},
        {23, 500, 50},
        {26, 380, 0},
        {20, 0x80C4, 0},
        {20, 20000, 100},
        {21, 20600, 100},
        {22, 1000, 133 * 100 / 235},
        {22, 1006, 134 * 100 / 235},
        {2, 100, 50},
        {2, 0, 0},
        {2, 200, 100},
        {3, 30, 50},
        {44, 100, 100},
        {1, 1, 100},
        {8, 5, 20}, // real 5 is ratio index 1 of 0..5
        {17, 65535, 100},
    };
    // For kind 22, 1000 Hz is entry 133 of 236, so 13300 / 235 = 56, and 1006 Hz is already nearer
    // entry 134; kind 2 without a table is linear over 0..200.
    for (const auto &c : cases)
        EXPECT_EQ(raw_to_percent(c.kind, c.raw), c.percent) << c.kind << " " << c.raw;
}

TEST(IdValues, ReadTheStore)
{
    // The store is shared, so each check writes its own word first.
    param_id fader = id_of(CH_INPUT, 3, PCODE_FADER);
    param_set(fader, 1200);
    EXPECT_DOUBLE_EQ(id_real(fader), 0.0);
    EXPECT_EQ(id_percent(fader), 80);
    EXPECT_EQ(id_step_index(fader), 0);
    param_set(fader, 1000);
    // A fader's step index is its raw offset from 1200: 1000 → -200.
    EXPECT_EQ(id_step_index(fader), -200);

    param_id ratio = id_of(CH_INPUT, 3, PC_IN_GATE_RATIO);
    param_set(ratio, 5);
    // The gate ratio steps through the kind-8 ratios, so raw 5 is index 1, while the compressor
    // ratio gives 400 for raw 40, its real 4.0 counted in hundredths.
    EXPECT_EQ(id_step_index(ratio), 1);
    param_id comp = id_of(CH_INPUT, 3, PC_IN_COMP_RATIO);
    param_set(comp, 40);
    EXPECT_EQ(id_step_index(comp), 400);

    // Id 5941 gives zero for both.
    EXPECT_DOUBLE_EQ(id_real(5941), 0.0);
    EXPECT_EQ(id_step_index(5941), 0);
}

} // namespace
