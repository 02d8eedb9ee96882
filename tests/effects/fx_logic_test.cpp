// What the effects page does to the parameters, as exact writes: the program
// and type popups' choices, the parameter bars, RESET, BYPASS, the strip, and
// the program knob that goes out at once.
#include <cstring>
#include <vector>

#include "app/pages/channel_core.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "logic_fixture.h"

namespace {

// Builds the parameter id of code `code` on effect return `index` by passing CH_FX to id_of, so
// each case can be written as a return number and a code.
param_id fx(unsigned index, param_code code) { return id_of(CH_FX, index, code); }

// Filled only while `capture` is installed as the link's send function. Tests clear it before each
// check, so it holds just the bytes that went out since then.
std::vector<uint8_t> sent; // every frame passed to the link
// Installed as g_link.send in the program-knob test. It appends the n bytes given and returns n,
// so every frame counts as fully sent.
int capture(const uint8_t *b, int n)
{
    sent.insert(sent.end(), b, b + n);
    return n;
}

// Encodes id then value as two frame_put16 words and looks for those 4 bytes at every byte offset
// of `sent`. The pair is found whatever frame header surrounds it. With fewer than 4 bytes the
// loop never runs and the result is false.
bool sent_pair(param_id id, uint16_t v)
{
    uint8_t pair[4];
    frame_put16(pair, id);
    frame_put16(pair + 2, v);
    for (size_t i = 0; i + 4 <= sent.size(); i++)
        if (std::memcmp(&sent[i], pair, 4) == 0)
            return true;
    return false;
}

} // namespace

// Each case writes tile + 1, so tiles 0..15 become programs 1..16. Return 0 takes the first
// processor's program word 5126 and returns 1..3 take 5127. For example, return 2 with tile 7
// writes {5127, 8}.
TEST_F(ChannelLogic, ProgramPopupOkStoresTheTileNumberInTheProcessorsProgram)
{
    const struct {
        unsigned index;
        int tile;
        param_id id;
    } cases[] = {{0, 0, 5126}, {0, 15, 5126}, {1, 4, 5127}, {2, 7, 5127}, {3, 0, 5127}};
    for (const auto &c : cases) {
        // Both program words start at 30, a value no tile gives, and the writes are drained so
        // only the choose's own write is compared.
        param_set_quiet(5126, 30);
        param_set_quiet(5127, 30);
        take_writes();
        fx_program_choose(c.index, c.tile);
        EXPECT_EQ(take_writes(), (pair_list {{c.id, c.tile + 1}})) << c.index << " " << c.tile;
    }
    // Three rejected choices: no tile checked (-1), a tile past the sixteenth, and a fifth return.
    // None of them may write anything.
    fx_program_choose(0, -1); // no tile checked
    fx_program_choose(0, 16);
    fx_program_choose(4, 0);
    EXPECT_TRUE(take_writes().empty());
}

// The type goes to code 229 first, then the type's two defaults to 230 and 231, in that order.
TEST_F(ChannelLogic, TypePopupOkStoresTheTypeAndItsTwoDefaults)
{
    // Tile 4 is type 5 on the first processor and type 21 on the second.
    int d1 = -1, d2 = -1;
    ASSERT_TRUE(effect_param_defaults(21, &d1, &d2));
    fx_type_choose(1, 4);
    EXPECT_EQ(take_writes(), (pair_list {{fx(1, 229), 21}, {fx(1, 230), d1}, {fx(1, 231), d2}}));
    EXPECT_FALSE(fx_type_loading());
    ASSERT_TRUE(effect_param_defaults(5, &d1, &d2));
    fx_type_choose(0, 4);
    EXPECT_EQ(take_writes(), (pair_list {{fx(0, 229), 5}, {fx(0, 230), d1}, {fx(0, 231), d2}}));
    // Sixteen tiles exist, 0..15, so tile 16 writes nothing.
    fx_type_choose(1, 16);
    EXPECT_TRUE(take_writes().empty());
}

// Types 1..32 all have defaults within 0 and their maximum. Types 0 and 33 are refused and leave
// the outputs untouched, which the check that d1 stays 7 proves.
TEST_F(ChannelLogic, EveryEffectTypesDefaultsLieInItsRange)
{
    for (int t = 1; t <= 32; t++) {
        int d1 = -1, d2 = -1;
        ASSERT_TRUE(effect_param_defaults(t, &d1, &d2)) << t;
        EXPECT_GE(d1, 0) << t;
        EXPECT_LE(d1, effect_param1_max(t)) << t;
        EXPECT_GE(d2, 0) << t;
        EXPECT_LE(d2, effect_param2_max(t)) << t;
    }
    int d1 = 7, d2 = 7;
    EXPECT_FALSE(effect_param_defaults(0, &d1, &d2));
    EXPECT_FALSE(effect_param_defaults(33, &d1, &d2));
    EXPECT_EQ(d1, 7);
    // The factory preset's hall reverb is what loading the type gives.
    ASSERT_TRUE(effect_param_defaults(1, &d1, &d2));
    EXPECT_EQ(d1, param_default(fx(0, 230)));
    EXPECT_EQ(d2, param_default(fx(0, 231)));
}

// The first processor's types 1..16 map to tiles 0..15, and the second's types 17..32 map to tiles
// 0..15. For example, type 21 on return 1 gives 21 - 17 = 4. A type outside the return's
// processor, or 0, 33 or 0xFFFF, gives -1.
TEST_F(ChannelLogic, ATypeNamesATileOnlyInsideItsProcessorsRange)
{
    const struct {
        unsigned index;
        int type, tile;
    } cases[] = {
        {0, 1, 0},  {0, 16, 15}, {0, 17, -1}, {1, 17, 0},
        {1, 21, 4}, {1, 5, -1},  {0, 0, -1}, // a mixer that has set no type
        {1, 0, -1}, {0, 33, -1}, {1, 33, -1}, {0, 0xFFFF, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fx_type_tile(c.index, c.type), c.tile) << c.index << " " << c.type;
}

// Percent is value over the type's maximum, capped at 100. Type 1's first parameter has maximum
// 30, so 15 gives 50 and 60 gives 100. Its second parameter has maximum 100, so 250 caps at 100. A
// type of 0 or 33 gives -1.
TEST_F(ChannelLogic, ParameterBarsAreInPercentOfTheTypesMaximumAndClamped)
{
    const struct {
        int type, param, value, percent;
    } cases[] = {
        {1, 0, 15, 50},    {1, 0, 30, 100}, {1, 0, 60, 100}, // above the maximum
        {16, 0, 127, 100}, {16, 0, 0, 0},   {1, 1, 50, 50},
        {1, 1, 250, 100},  {0, 0, 10, -1},  {33, 1, 10, -1}, // no type: no bar
    };
    for (const auto &c : cases) {
        param_set_quiet(fx(1, 229), uint16_t(c.type));
        // Parameter 0 lives in code 230 and parameter 1 in 231.
        param_set_quiet(fx(1, 230 + unsigned(c.param)), uint16_t(c.value));
        EXPECT_EQ(fx_param_percent(1, c.param), c.percent) << c.type << " " << c.value;
    }
}

TEST_F(ChannelLogic, EffectResetBypassAndStrip)
{
    // Every code of return 1 from 203 to 228 is first set to 7, so the comparison below shows each
    // code being written back to its own default in ascending order.
    for (param_code c = 203; c <= 228; c++)
        param_set_quiet(fx(1, c), 7);
    take_writes();
    chan_reset(CH_FX, 1);
    pair_list expect;
    for (param_code c = 203; c <= 228; c++)
        expect.emplace_back(fx(1, c), param_default(fx(1, c)));
    EXPECT_EQ(take_writes(), expect);
    // Codes 203 through 228 inclusive make 26 writes.
    EXPECT_EQ(expect.size(), 26u);

    chan_bypass_toggle(CH_FX, 1); // on (1) -> 0
    EXPECT_EQ(take_writes(), (pair_list {{fx(1, 203), 0}}));
    chan_bypass_toggle(CH_FX, 1);
    EXPECT_EQ(take_writes(), (pair_list {{fx(1, 203), 1}}));

    // A mute click on return 0 writes 0 to code 182.
    chan_mute_click(CH_FX, 0, true);
    EXPECT_EQ(take_writes(), (pair_list {{fx(0, 182), 0}}));
    // The 0x8000 bit of the fader word survives a fader move. Only the low part changes, here to
    // 1200 for position 0.0.
    param_set_quiet(fx(0, 181), 0x8000 | 100);
    take_writes();
    chan_fader_moved(CH_FX, 0, 0.0);
    EXPECT_EQ(take_writes(), (pair_list {{fx(0, 181), 0x8000 | 1200}}));
    // Only the first write is pinned, to code 201. The solo state is checked through channel_solo.
    chan_solo_click(CH_FX, 0);
    pair_list w = take_writes();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0].first, fx(0, 201));
    EXPECT_TRUE(channel_solo(CH_FX, 0));
}

// Stepping the program word writes it and also puts the pair on the link before the call returns.
// A parameter code stepped the same way does not appear in `sent`.
TEST_F(ChannelLogic, ProgramKnobStepsGoOutAtOnce)
{
    sent.clear();
    g_link.send = capture;
    param_set_quiet(5127, 20);
    take_writes();
    // The selected id for return 3's value control resolves to the second processor's program word
    // 5127, so 20 steps to 21.
    chan_step(chan_selected_id(CH_FX, 3, PC_FX_VALUE), +1, 0);
    EXPECT_EQ(take_writes(), (pair_list {{5127, 21}}));
    EXPECT_TRUE(sent_pair(5127, 21));
    // Other kinds wait for the queue.
    sent.clear();
    chan_step(fx(1, 230), +1, 0);
    EXPECT_FALSE(sent_pair(fx(1, 230), param_get(fx(1, 230))));
    // At the top nothing changes and nothing goes out.
    param_set_quiet(5126, 32);
    sent.clear();
    chan_step(5126, +1, 0);
    EXPECT_TRUE(sent.empty());
    // Clearing g_link removes `capture` so later tests do not send into `sent`.
    g_link = {};
}

TEST_F(ChannelLogic, AnEmptyNameGivesTheReturnItsDefaultNameBack)
{
    // Both typed names are recorded. The first is for strip STRIP_FX_BASE + 1. After the empty
    // one, the display name falls back to the strip's long name.
    chan_name_typed(CH_FX, 1, "Plate");
    chan_name_typed(CH_FX, 1, "");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].first, STRIP_FX_BASE + 1);
    EXPECT_EQ(names[1].second, "");
    EXPECT_STREQ(strip_display_name(CH_FX, 1), strip_long_name(CH_FX, 1));
}
