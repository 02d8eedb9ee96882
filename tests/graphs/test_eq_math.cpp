// Filter responses against closed forms that do not come from the code: a
// digital Butterworth of order n made by the bilinear transform has
// |H|^2 = 1 / (1 + (tan(wc/2) / tan(w/2))^2n) (high-pass; the inverse ratio for
// low-pass), a Linkwitz-Riley is a Butterworth squared, and a peaking band
// reaches its gain exactly at its centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/widgets/eq_math.h"

namespace {

double butterworth_db(bool high_pass, int order, double fc, double f)
{
    double wc = std::tan(M_PI * fc / 48000), w = std::tan(M_PI * f / 48000);
    double r = high_pass ? wc / w : w / wc;
    return -10 * std::log10(1 + std::pow(r, 2 * order));
}

struct cut_case {
    int slope;    // dB per octave
    int low_code; // Butterworth; Bessel is +2, Linkwitz-Riley +4
};
const cut_case slopes[] = {{12, 8}, {18, 14}, {24, 20}, {30, 46}, {36, 52}, {42, 58}, {48, 26}};

TEST(EqMath, ButterworthOfEverySlopeMatchesTheClosedForm)
{
    for (const cut_case &c : slopes) {
        int order = c.slope / 6;
        for (double ratio : {0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0}) {
            double f = 1000 * ratio;
            SCOPED_TRACE(testing::Message() << c.slope << " dB at " << f << " Hz");
            EXPECT_NEAR(eq_cut_db(EQ_LOW_CUT, 1000, c.low_code, f),
                        butterworth_db(true, order, 1000, f), 0.05);
            EXPECT_NEAR(eq_cut_db(EQ_HIGH_CUT, 1000, c.low_code + 1, f),
                        butterworth_db(false, order, 1000, f), 0.05);
        }
        EXPECT_NEAR(eq_cut_db(EQ_LOW_CUT, 1000, c.low_code, 1000), -3.01, 0.05);
    }
}

TEST(EqMath, LinkwitzRileyIsMinusSixAtTheCutAndButterworthSquared)
{
    for (const cut_case &c : slopes) {
        int lr = c.low_code + 4;
        SCOPED_TRACE(c.slope);
        EXPECT_NEAR(eq_cut_db(EQ_LOW_CUT, 1000, lr, 1000), -6.02, 0.05);
        EXPECT_NEAR(eq_cut_db(EQ_HIGH_CUT, 1000, lr + 1, 1000), -6.02, 0.05);
        if (c.slope % 12 == 0) { // even orders: a Butterworth of half the order, squared
            for (double f : {250.0, 500.0, 2000.0, 4000.0})
                EXPECT_NEAR(eq_cut_db(EQ_LOW_CUT, 1000, lr, f),
                            2 * butterworth_db(true, c.slope / 12, 1000, f), 0.05);
        }
    }
    // A 12 dB Bessel section is the second-order prototype with Q = 1/sqrt(3).
    EXPECT_NEAR(eq_cut_db(EQ_LOW_CUT, 1000, 10, 1000), 20 * std::log10(1 / std::sqrt(3.0)), 0.01);
}

TEST(EqMath, PeakingBandReachesItsGainAtTheCentre)
{
    EXPECT_NEAR(eq_peak_db(1000, 6, 1.4, 1000), 6.00, 0.005);
    EXPECT_NEAR(eq_peak_db(1000, -9.5, 0.7, 1000), -9.50, 0.005);
    EXPECT_NEAR(eq_peak_db(1000, 6, 1.4, 20), 0.0, 0.05); // far away: flat
    // Gain 0 is exactly nothing in every column.
    std::vector<eq_column> cols(300);
    eq_column_table(cols.data(), 300, 14, 24000);
    std::vector<int16_t> r(300, 123);
    eq_peak_response(r.data(), cols.data(), 300, 1000, 0, 0.7);
    for (int16_t v : r)
        ASSERT_EQ(v, 0);
}

TEST(EqMath, OffFiltersAndUnknownCodesAreFlat)
{
    std::vector<eq_column> cols(200);
    eq_column_table(cols.data(), 200, 14, 24000);
    std::vector<int16_t> r(200);
    struct {
        int kind;
        double freq;
        int code;
        bool flat;
    } cases[] = {
        {EQ_LOW_CUT, 19.6, 8, true},    {EQ_LOW_CUT, 20, 8, false},  {EQ_HIGH_CUT, 20001, 9, true},
        {EQ_HIGH_CUT, 20000, 9, false}, {EQ_LOW_CUT, 100, 7, true},  {EQ_LOW_CUT, 100, 32, true},
        {EQ_LOW_CUT, 100, -1, true},    {EQ_LOW_CUT, 100, 64, true}, {EQ_HIGH_CUT, 1000, 8, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.freq << " code " << c.code);
        EXPECT_EQ(eq_cut_code_known(c.code),
                  c.code >= 8 && c.code <= 63 && c.code != 7 && c.code != 32 && c.code != 64);
        eq_cut_response(r.data(), cols.data(), 200, c.kind, c.freq, c.code);
        bool flat = true;
        for (int16_t v : r)
            flat = flat && v == 0;
        EXPECT_EQ(flat, c.flat);
    }
}

TEST(EqMath, DeepResponsesStopAtTheInt16LimitAndBadInputStaysFinite)
{
    std::vector<eq_column> cols(400);
    eq_column_table(cols.data(), 400, 14, 24000);
    std::vector<int16_t> r(400);
    eq_cut_response(r.data(), cols.data(), 400, EQ_HIGH_CUT, 20, 26); // 48 dB/oct from 20 Hz
    EXPECT_EQ(r[399], -32767);
    for (int i = 1; i < 400; i++)
        ASSERT_LE(r[i], r[i - 1]); // falls monotonically, never wraps
    // Q and frequency at or below zero, NaN: clamped into the designs' range.
    for (double q : {0.0, -1.0, double(NAN)})
        for (double f : {0.0, -50.0, double(NAN)}) {
            eq_peak_response(r.data(), cols.data(), 400, f, 6, q);
            for (int16_t v : r)
                ASSERT_TRUE(v > -32767 && v <= 600) << q << " " << f;
        }
}

} // namespace
