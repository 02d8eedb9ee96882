/*
 * Checks the text side of parameter values: format_value and its bare form by kind, filter and
 * effect wording, format_param for ids whose text follows a stored effect type, the text parsers,
 * parse_param_text, IPv4 text, stepping with next_value and step_param, and meter segments. The
 * ValueText fixture registers the language list and selects zh-cn before each test and again after
 * it, since some tests switch to en.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/protocol/lang.h"
#include "app/protocol/param_id.h"
#include "app/protocol/param_store.h"
#include "app/protocol/value_text.h"

namespace {

// One row per kind and raw word with the exact text expected.
struct format_case {
    int kind;
    uint16_t raw;
    const char *text;
};

class ValueText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lang_register(lang_list), 0);
        ASSERT_EQ(lang_select("zh-cn"), 0);
    }
    // Selecting zh-cn again keeps a test that switched to en from changing the next one.
    void TearDown() override { lang_select("zh-cn"); }
};

TEST_F(ValueText, FormatByKind)
{
    // Kind 2 pan reads 100 as centre and counts percent away from it on each side. Kind 15 shows 0
    // as -∞ and ignores 0x4000 (0x44B0 is 0x4000 | 1200). Frequencies keep three significant
    // digits and drop trailing zeros: 1250 → 1.25kHz, 12345 → 12.3kHz, 20000 → 20kHz; the 0x8000
    // form is tenths, so 0x8251 is 593 → 59.3Hz. The first kind-20 entry, the last kind-21 entry
    // and kind-22 raw 0 read like kind 41 raw 0.
    const format_case cases[] = {
        {2, 100, "L = R"},
        {2, 99, "L 1%"},
        {2, 200, "R 100%"},
        {2, 0, "L 100%"},
        {2, 101, "R 1%"},
        {15, 0, "-∞"},
        {15, 1200, "0.0dB"},
        {15, 0x44B0, "0.0dB"},
        {16, 0x4000, "-∞"},
        {16, 1300, "10.0dB"},
        {14, 1, "-119.9dB"},
        {20, 0x80C4, "关"},
        {22, 0x80C5, "19.7Hz"},
        {22, 100, "100Hz"},
        {22, 1250, "1.25kHz"},
        {25, 20000, "20kHz"},
        {22, 12345, "12.3kHz"},
        {22, 999, "999Hz"},
        {20, 0x8320, "80Hz"},
        {20, 0x8251, "59.3Hz"},
        {21, 20600, "关"},
        {22, 0, "关"},
        {23, 500, "0.0dB"},
        {26, 380, "-12.0dB"},
        {12, 40, "1 : 4"},
        {12, 15, "1 : 1.5"},
        {28, 1, "大厅混响"},
        {28, 32, "节拍延时"},
        {28, 0, ""},
        {28, 33, ""},
        {40, 1, "正相"},
        {40, 0, "反相"},
        {41, 0, "关"},
        {41, 3, "3"},
        {4, 55, "5.5ms"},
        {5, 80, "-80dB"},
        {13, 5000, "500mS"},
        {10, 0x8000 | 255, "-25.5dB"},
        {24, 100, "1.00"},
        {10, 0x8000, "0.0dB"},
        {10, 0, "0.0dB"},
        {3, 42, "42"},
        {8, 2, "2"},
        {17, 0x8000, "32768"},
        {44, 50, "50"},
        {99, 7, "7"},
    };
    // Kind 28 names effect types 1..32 and gives empty text outside them; kind 10 writes 0x8000
    // and 0 alike as 0.0dB, and kind 13 shows tenths, 5000 → 500mS.
    for (const format_case &c : cases)
        EXPECT_STREQ(format_value(c.kind, c.raw), c.text) << c.kind << " " << c.raw;
}

TEST_F(ValueText, BareLeavesOutTheUnit)
{
    // Only the unit goes: 1.25k keeps its k, -∞ is unchanged, and kind 23 at 620 still ends in dB.
    const format_case cases[] = {
        {22, 1250, "1.25k"}, {15, 1200, "0.0"}, {4, 55, "5.5"},
        {23, 620, "12.0dB"}, {15, 0, "-∞"},     {10, 0x8000, "0.0"},
    };
    for (const format_case &c : cases)
        EXPECT_STREQ(format_value_bare(c.kind, c.raw), c.text) << c.kind << " " << c.raw;
    // The mode lasts for one call only.
    EXPECT_STREQ(format_value(22, 1250), "1.25kHz");
}

TEST_F(ValueText, FilterWordsAsTwoTexts)
{
    const struct {
        uint16_t raw;
        const char *family, *slope;
    } cases[] = {
        {20, "巴特沃斯", "24dB"},
        {21, "巴特沃斯", "24dB"},
        {8, "巴特沃斯", "12dB"},
        {30, "林克-瑞尔", "48dB"},
        {61, "贝塞尔", "42dB"},
        {7, "", ""},
        {0, "", ""},
    };
    for (const auto &c : cases) {
        // Kind 18 gives the filter family as one text and filter_slope_text takes the slope from
        // the text just returned; 20 and 21 share family and slope, while 7 and 0 give empty
        // texts.
        const char *t = format_value(18, c.raw);
        EXPECT_STREQ(t, c.family) << c.raw;
        EXPECT_STREQ(filter_slope_text(t), c.slope) << c.raw;
    }
    ASSERT_EQ(lang_select("en"), 0);
    // In English the family spans two lines split by a newline, and the slope is still found.
    const char *t = format_value(19, 25);
    EXPECT_STREQ(t, "LINKWITZ\n-RILEY");
    EXPECT_STREQ(filter_slope_text(t), "24dB");
}

TEST_F(ValueText, EnglishTexts)
{
    ASSERT_EQ(lang_select("en"), 0);
    EXPECT_STREQ(format_value(40, 1), "0");
    EXPECT_STREQ(format_value(40, 0), "180");
    EXPECT_STREQ(format_value(41, 0), "OFF");
    EXPECT_STREQ(format_value(22, 0), "OFF"); // a cut filter that is off
    EXPECT_STREQ(format_value(28, 26), "EARLY REF.");
    // Effect labels for types 0 and 33 fall back to undef.
    EXPECT_STREQ(effect_param1_label(1), "Rvb PreDly");
    EXPECT_STREQ(effect_param1_label(0), "undef");
    EXPECT_STREQ(effect_param2_label(33), "undef");
}

TEST_F(ValueText, EffectTables)
{
    const struct {
        int type;
        const char *label1;
        int max1;
        const char *label2;
    } cases[] = {
        {1, "混响预延时", 30, "混响时间"}, {7, "回声延时", 68, "回声次数"},
        {10, "回声延时", 135, "回声次数"}, {11, "混响延时", 100, "回声延时"},
        {12, "斜率", 63, "深度"},          {16, "频率", 127, "深度"},
        {26, "混响延时", 100, "回声次数"}, {28, "频率", 42, "混合比例"},
        {30, "回声延时", 42, "回声次数"},  {32, "回声延时", 135, "回声次数"},
        {0, "未定义", 0, "未定义"},        {33, "未定义", 0, "未定义"},
    };
    // Types 1..32 carry both labels and a maximum for the first parameter; 0 and 33 give the
    // undefined label and maximum 0.
    for (const auto &c : cases) {
        EXPECT_STREQ(effect_param1_label(c.type), c.label1) << c.type;
        EXPECT_EQ(effect_param1_max(c.type), c.max1) << c.type;
        EXPECT_STREQ(effect_param2_label(c.type), c.label2) << c.type;
    }
}

TEST_F(ValueText, EffectParametersFollowTheType)
{
    // Both parameter words of FX 2 are formatted by the type stored for that same FX, so the type
    // is written before each check.
    const param_id type_id = id_of(CH_FX, 2, PC_FX_TYPE);
    const param_id p1 = id_of(CH_FX, 2, PC_FX_PARAM);
    const param_id p2 = id_of(CH_FX, 2, PC_FX_PARAM + 1);
    // Unit and scale follow the type: type 1 shows word 25 as 2.5s, type 8 scales word 10 to 50ms,
    // type 32 turns 135 into 675ms, type 12 shows a bare 7; types 0 and 40 give empty text.
    const struct {
        uint16_t type, w1, w2;
        const char *t1, *t2;
    } cases[] = {
        {1, 20, 25, "20ms", "2.5s"},   {21, 0, 7, "0ms", "0.7s"}, {11, 25, 40, "2.5s", "40%"},
        {27, 3, 0, "0.3s", "0%"},      {12, 7, 7, "7", "7%"},     {13, 7, 9, "7Hz", "9%"},
        {31, 63, 100, "63Hz", "100%"}, {8, 10, 5, "50ms", "5%"},  {32, 135, 1, "675ms", "1%"},
        {0, 10, 10, "", ""},           {40, 10, 10, "", ""},
    };
    for (const auto &c : cases) {
        param_set(type_id, c.type);
        param_set(p1, c.w1);
        param_set(p2, c.w2);
        EXPECT_STREQ(format_param(p1), c.t1) << c.type;
        EXPECT_STREQ(format_param(p2), c.t2) << c.type;
    }
    // Ids of other kinds format by their own kind: the fader at 1300 is 10.0dB, and 10.0 when
    // bare.
    param_set(id_of(CH_INPUT, 0, PCODE_FADER), 1300);
    EXPECT_STREQ(format_param(id_of(CH_INPUT, 0, PCODE_FADER)), "10.0dB");
    EXPECT_STREQ(format_param_bare(id_of(CH_INPUT, 0, PCODE_FADER)), "10.0");
}

TEST(TextMatchers, Expressions)
{
    const struct {
        const char *text;
        bool integer;
    } ints[] = {
        {"12", true}, {" -12 ", true}, {"+0", true},   {"1.0", false},
        {"", false},  {"1 2", false},  {"--1", false},
    };
    // An integer text may carry one sign and surrounding spaces but nothing else: a point, an
    // inner space or two signs fail.
    for (const auto &c : ints)
        EXPECT_EQ(is_integer_text(c.text), c.integer) << c.text;

    double x = 0;
    EXPECT_TRUE(parse_number_text(" -3.25 ", &x));
    EXPECT_DOUBLE_EQ(x, -3.25);
    EXPECT_TRUE(parse_number_text("12.", &x));
    EXPECT_DOUBLE_EQ(x, 12);
    // A number needs a digit before the point: 12. is accepted, .5 is not.
    EXPECT_FALSE(parse_number_text(".5", &x));
    EXPECT_TRUE(parse_db_text("-6 dB", &x));
    EXPECT_DOUBLE_EQ(x, -6);
    // The unit must be one word, so 'd B' fails, while letter case does not matter for ms.
    EXPECT_FALSE(parse_db_text("-6 d B", &x));
    EXPECT_TRUE(parse_ms_text("10Ms", &x));
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_TRUE(parse_ratio_text(" 1 : 2.5 ", &x));
    EXPECT_DOUBLE_EQ(x, 2.5);
    // A ratio must start with 1 and a colon; '2:4' is refused rather than read as 1:2.
    EXPECT_FALSE(parse_ratio_text("2:4", &x));
    EXPECT_TRUE(parse_freq_text("OfF", &x));
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_TRUE(parse_freq_text("2.5kHz", &x));
    EXPECT_DOUBLE_EQ(x, 2500);
    // A frequency unit must follow the number directly as Hz or kHz: '3 kHz', '3K' and '100 Hz'
    // fail, while 'OfF' reads as 0 whatever its letter case.
    EXPECT_FALSE(parse_freq_text("3 kHz", &x));
    EXPECT_FALSE(parse_freq_text("3K", &x));
    EXPECT_FALSE(parse_freq_text("100 Hz", &x));
    // The side letter sets the sign in these two cases: 'rR 20 %' gives 20 and 'Lr5' gives -5; a
    // bare 'C' fails.
    EXPECT_TRUE(parse_pan_text("rR 20 %", &x));
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_TRUE(parse_pan_text("Lr5", &x));
    EXPECT_DOUBLE_EQ(x, -5);
    EXPECT_FALSE(parse_pan_text("C", &x));
}

struct parse_case {
    param_id id;
    uint16_t stored;
    const char *text;
    bool no_level;
    uint16_t raw;
};

TEST(ParseParamText, ByKind)
{
    // Ids on input 1 and output 1 covering each parser; each case first stores a word, because a
    // text that fails returns that stored word unchanged.
    const param_id pan = id_of(CH_INPUT, 1, PC_IN_PAN);
    const param_id eq_freq = id_of(CH_INPUT, 1, PC_IN_EQ_BAND + EQ_BAND_FREQ);
    const param_id hpf = id_of(CH_INPUT, 1, PC_IN_HPF_FREQ);
    const param_id eq_gain = id_of(CH_INPUT, 1, PC_IN_EQ_BAND + EQ_BAND_GAIN);
    const param_id eq_q = id_of(CH_INPUT, 1, PC_IN_EQ_BAND + EQ_BAND_Q);
    const param_id ratio = id_of(CH_INPUT, 1, PC_IN_COMP_RATIO);
    const param_id thresh = id_of(CH_INPUT, 1, PC_IN_COMP_THRESH);
    const param_id gate = id_of(CH_INPUT, 1, PC_IN_GATE_THRESH);
    const param_id attack = id_of(CH_INPUT, 1, PC_IN_COMP_ATTACK);
    const param_id gain = id_of(CH_INPUT, 1, PC_IN_GAIN);
    const param_id fader = id_of(CH_INPUT, 1, PCODE_FADER);
    const param_id delay = id_of(CH_OUTPUT, 1, PC_OUT_DELAY);
    const param_id raw0 = id_of(CH_INPUT, 1, PC_IN_RAW0);
    const param_id fbc = id_of(CH_OUTPUT, 1, PC_OUT_FBC);
    const param_id phase = id_of(CH_INPUT, 1, PC_IN_PHASE);
    const param_id gate_attack = id_of(CH_INPUT, 1, PC_IN_GATE_ATTACK);
    // Pan: 'l30' is 70, '+5' gives 105, and R clamps at 200. Frequency: 'off' gives each table's
    // lowest word (0x80C5 for EQ, 0x80C4 for the high-pass), 50.5 Hz goes in the tenths form,
    // 25000 clamps to 20000. Ratio '4' means 1 : 4. Thresholds clamp to 0x8000 | 800 below and 0
    // above; the gate keeps its threshold unsigned, -40 → 40. With no_level the fader takes '5' as
    // raw 5, dropping the stored 0x4000, and refuses '-3dB'.
    const parse_case cases[] = {
        {pan, 100, "l30", false, 70},
        {pan, 100, "L=R", false, 100},
        {pan, 100, "+5", false, 105},
        {pan, 100, "R 100%", false, 200},
        {pan, 100, "r150", false, 200},
        {pan, 77, "centre", false, 77},
        {eq_freq, 400, "1k", false, 1000},
        {eq_freq, 400, "off", false, 0x80C5},
        {hpf, 400, "off", false, 0x80C4},
        {eq_freq, 400, "3 kHz", false, 400},
        {eq_freq, 400, "3kHz", false, 3000},
        {eq_freq, 400, "50.5Hz", false, 0x8000 | 505},
        {eq_freq, 400, "25000", false, 20000},
        {eq_freq, 400, "1K", false, 400},
        {ratio, 10, "1:4", false, 40},
        {ratio, 10, "4", false, 40},
        {ratio, 10, "1 : 2.5", false, 25},
        {ratio, 10, "1:50", false, 410},
        {thresh, 0, "-20.5", false, 0x8000 | 205},
        {thresh, 0, "-90dB", false, 0x8000 | 800},
        {thresh, 0, "3", false, 0},
        {gate, 0, "-40", false, 40},
        {gate, 0, "-40dB", false, 40},
        {attack, 0, "10ms", false, 100},
        {attack, 0, "0.1", false, 30},
        {gain, 0, "30.6", false, 31},
        {gain, 0, "99", false, 60},
        {eq_q, 100, "1.5", false, 150},
        {eq_q, 100, "0.1", false, 60},
        {eq_gain, 500, "-3dB", false, 470},
        {eq_gain, 500, "15", false, 620},
        {delay, 0, "12.5 ms", false, 125},
        {fader, 1200, "-10", false, 1100},
        {fader, 1200, "+3.5dB", false, 1235},
        {fader, 1200, "-200", false, 0},
        {fader, 0x8000 | 500, "0", false, 0x8000 | 1200},
        {fader, 0x4000, "5", true, 5},
        {fader, 1200, "-3dB", true, 1200},
        {raw0, 9, "123", false, 123},
        {raw0, 9, "abc", false, 9},
        {raw0, 9, "", false, 9},
        // Kinds without a parser row take a plain integer, limited to the kind's range.
        {fbc, 1, "-5", false, 0},
        {fbc, 1, "7", false, 3},
        {fbc, 1, "2", false, 2},
        {phase, 1, "180", false, 1},
        {gate_attack, 10, "1", false, 3},
        {raw0, 9, "-1", false, 0},
        {raw0, 9, "70000", false, 65535},
    };
    // A fader text keeps the stored 0x8000 bit: 0x8000 | 500 with '0' gives 0x8000 | 1200.
    // Rounding and limits are the kind's own: gain 30.6 → 31 and 99 → 60, EQ Q 0.1 → 60, attack
    // 0.1 → 30.
    for (const parse_case &c : cases) {
        param_set(c.id, c.stored);
        EXPECT_EQ(parse_param_text(c.text, c.id, c.no_level), c.raw)
            << c.id << " '" << c.text << "'";
        EXPECT_EQ(param_get(c.id), c.stored); // parsing never writes
    }
}

TEST(Ipv4Text, Cases)
{
    // Exactly four parts of at most three digits, each up to 255, with nothing before or after;
    // null gives false.
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"10.0.0.1", true},
        {"255.255.255.255", true},
        {"192.168.1.300", false},
        {"", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..2.3", false},
        {"1.2.3.", false},
        {" 1.2.3.4", false},
        {"1.2.3.4x", false},
        {"192.168.100.1000", false},
        {"0001.2.3.4", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_ipv4_text(c.text), c.ok) << c.text;
    EXPECT_FALSE(is_ipv4_text(nullptr));
}

struct step_case {
    param_id id;
    uint16_t stored;
    int steps, mode;
    uint16_t next;
};

TEST(Stepping, ByKind)
{
    // Each case stores a word, then asks next_value for the word reached after the given steps in
    // the given mode.
    const param_id fader = id_of(CH_INPUT, 4, PCODE_FADER);
    const param_id send = id_of(CH_INPUT, 4, PC_IN_SEND_OUT);
    const param_id thresh = id_of(CH_INPUT, 4, PC_IN_COMP_THRESH);
    const param_id ratio = id_of(CH_INPUT, 4, PC_IN_COMP_RATIO);
    const param_id hp_type = id_of(CH_INPUT, 4, PC_IN_HPF_TYPE);
    const param_id lp_type = id_of(CH_INPUT, 4, PC_IN_LPF_TYPE);
    const param_id hpf = id_of(CH_INPUT, 4, PC_IN_HPF_FREQ);
    const param_id lpf = id_of(CH_INPUT, 4, PC_IN_LPF_FREQ);
    const param_id eq_freq = id_of(CH_OUTPUT, 4, PC_OUT_GEQ_BAND + EQ_BAND_FREQ);
    const param_id eq_gain = id_of(CH_INPUT, 4, PC_IN_EQ_BAND + EQ_BAND_GAIN);
    const param_id eq_q = id_of(CH_INPUT, 4, PC_IN_EQ_BAND + EQ_BAND_Q);
    const param_id sw = id_of(CH_INPUT, 4, PC_IN_GATE_ON);
    const param_id pan = id_of(CH_INPUT, 4, PC_IN_PAN);
    const param_id release = id_of(CH_INPUT, 4, PC_IN_GATE_RELEASE);
    const param_id gate = id_of(CH_INPUT, 4, PC_IN_GATE_THRESH);
    const param_id comp_gain = id_of(CH_INPUT, 4, PC_IN_COMP_GAIN);
    // Fader steps do not move in raw units: 0 jumps to 100, 1200 by 3 gives 1207, 1250 back one
    // gives 1243, 1300 is the top, and 0x4000 survives. For a send, mode 1 sets 0x4000, mode 2
    // with -1 takes 0xC000 to 0x4000, and 0 steps or mode 7 change nothing.
    const step_case cases[] = {
        {fader, 0, -1, 0, 0},
        {fader, 0, 1, 0, 100},
        {fader, 1200, 3, 0, 1207},
        {fader, 0x4000 | 1200, 1, 0, 0x4000 | 1207},
        {fader, 1300, 1, 0, 1300},
        {fader, 1200, -1, 0, 1194},
        {fader, 1250, -1, 0, 1243},
        {send, 1200, 1, 1, 0x4000 | 1200},
        {send, 0xC000, -1, 2, 0x4000},
        {send, 5, 0, 1, 5},
        {send, 5, 1, 7, 5},
        {thresh, 0, 1, 0, 0},
        {thresh, 0, -1, 0, 0x8005},
        {thresh, 0x8000 | 800, -1, 0, 0x8000 | 800},
        {ratio, 10, -1, 0, 10},
        {ratio, 10, 1, 0, 11},
        {ratio, 200, 1, 0, 200},
        {ratio, 35, 1, 0, 40},
        {hp_type, 20, 1, 0, 22},
        {hp_type, 24, 1, 0, 20},
        {hp_type, 20, -1, 0, 24},
        {hp_type, 8, 1, 1, 20},
        {hp_type, 14, 1, 1, 20},
        {hp_type, 20, 1, 1, 8},
        {hp_type, 46, 1, 1, 8},
        {hp_type, 8, -1, 1, 20},
        {hp_type, 16, -1, 1, 10},
        {hp_type, 22, -1, 1, 10},
        {hp_type, 54, -1, 1, 22},
        {hp_type, 7, 1, 0, 8},
        {hp_type, 20, 1, 2, 20},
        {lp_type, 20, 1, 1, 9},
        {lp_type, 27, -1, 0, 31},
        {lp_type, 29, -1, 0, 27},
        {hpf, 0x80C4, -1, 0, 0x80C4},
        {hpf, 0x80C4, 1, 0, 0x80C5},
        {hpf, 0x80C5, 1, 0, 0x80C8},
        {lpf, 20600, 1, 0, 20600},
        {lpf, 20600, -1, 0, 20000},
        {eq_freq, 20000, 1, 0, 20000},
        {eq_freq, 990, 1, 0, 1019},
        {eq_gain, 620, 1, 0, 620},
        {eq_gain, 500, 1, 0, 501},
        {eq_gain, 380, -1, 0, 380},
        {eq_q, 60, 1, 0, 64},
        {eq_q, 2808, 1, 0, 2808},
        {sw, 0, 1, 0, 1},
        {sw, 1, -3, 0, 0},
        {sw, 1, 0, 0, 1},
        {pan, 100, 1, 0, 101},
        {pan, 200, 1, 0, 200},
        {pan, 0, -1, 0, 0},
        {pan, 99, 1, 0, 100},
        {release, 0, 1, 0, 50},
        {release, 2000, 1, 0, 2000},
        {gate, 80, -1, 0, 80},
        {gate, 80, 1, 0, 79},
        {comp_gain, 1200, 1, 0, 1201},
        {comp_gain, 1400, 1, 0, 1400},
    };
    // Filter types cycle within a group in mode 0 (20 → 22 → 24 → 20) and jump between groups in
    // mode 1, wrapping at both ends; mode 2 leaves them. EQ Q 60 steps to the next entry 0.636,
    // stored in hundredths as 64. The gate threshold is stored unsigned, so stepping up lowers it:
    // 80 → 79.
    for (const step_case &c : cases) {
        param_set(c.id, c.stored);
        EXPECT_EQ(next_value(c.id, c.steps, c.mode), c.next)
            << c.id << " from " << c.stored << " by " << c.steps;
    }
}

TEST(Stepping, EffectParametersMoveBySteps)
{
    const param_id type_id = id_of(CH_FX, 1, PC_FX_TYPE);
    const param_id p1 = id_of(CH_FX, 1, PC_FX_PARAM);
    const param_id p2 = id_of(CH_FX, 1, PC_FX_PARAM + 1);
    // The first parameter is capped by the type's maximum (30 for type 1, 127 for type 16) and the
    // second at 100; types 0 and 33 step to 0.
    const struct {
        uint16_t type;
        param_id id;
        uint16_t w;
        int steps;
        uint16_t next;
    } cases[] = {
        {1, p1, 29, 5, 30}, {1, p1, 3, -40, 0},  {16, p1, 120, 5, 125}, {16, p1, 127, 1, 127},
        {0, p1, 10, 1, 0},  {1, p2, 98, 5, 100}, {1, p2, 50, -3, 47},   {33, p2, 40, 1, 0},
    };
    for (const auto &c : cases) {
        param_set(type_id, c.type);
        param_set(c.id, c.w);
        EXPECT_EQ(next_value(c.id, c.steps, 0), c.next) << c.type << " " << c.w;
    }
}

TEST(Stepping, StepParamWritesOnlyChanges)
{
    const param_id fader = id_of(CH_DCA, 2, PCODE_FADER);
    param_set(fader, 0);
    // At the bottom the step changes nothing, returns 0 and leaves the store as it was.
    EXPECT_EQ(step_param(fader, -1, 0), 0);
    EXPECT_EQ(param_get(fader), 0);
    EXPECT_EQ(step_param(fader, 1, 0), 100);
    EXPECT_EQ(param_get(fader), 100);
    // Id 5941 steps to 0.
    EXPECT_EQ(step_param(5941, 1, 0), 0);
}

TEST(MeterSegments, ConsoleScale)
{
    // Segment 12 covers 0 dB and above and 11 covers -1 to -3; from -13 down each segment spans 6
    // dB until 2 at -48, then 1 runs from -49 to -60 and everything lower is 0.
    const struct {
        int db, segment;
    } cases[] = {
        {100, 12}, {0, 12},  {-1, 11}, {-3, 11}, {-4, 10},  {-6, 10},  {-9, 9},
        {-12, 8},  {-13, 7}, {-18, 7}, {-24, 6}, {-30, 5},  {-36, 4},  {-42, 3},
        {-48, 2},  {-49, 1}, {-60, 1}, {-61, 0}, {-127, 0}, {-500, 0}, {500, 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(meter_segment(c.db), c.segment) << c.db;
    // Indexed by the byte: 255 is -1 dB, 128 is -128 dB.
    EXPECT_EQ(meter_segment_table[255], 11);
    EXPECT_EQ(meter_segment_table[128], 0);
    EXPECT_EQ(meter_segment_table[127], 12);
    // As the byte rises from 129 (-127 dB) to 255 (-1 dB) the segment never drops.
    for (int b = 129; b < 256; b++)
        EXPECT_GE(meter_segment_table[b], meter_segment_table[b - 1]) << b;
}

} // namespace
