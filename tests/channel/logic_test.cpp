// Page actions of the channel pages and their dynamics dialogs, as the exact
// parameter writes that reach the mixer.
#include <cstring>

#include "app/pages/channel_core.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "logic_fixture.h"

// Tests of the channel page actions through the writes they queue, read back with take_writes.
// Each test first sets values with param_set_quiet and calls take_writes to drop any earlier
// writes. It then runs one action and compares the queued (id, value) pairs, sorted by id, against
// the expected list. Cases cover resets, toggles, stereo linking, stepping, typed values, EQ box
// codes, strip controls, solos, names, and EQ and dynamics drags. Some actions are only checked
// through a return value or the recorded names.
TEST_F(ChannelLogic, ResetWritesTheEqSectionDefaults)
{
    // Moves every code from 46 to 71 off its default, so the reset has to write each of them.
    for (param_code c = 46; c <= 71; c++)
        param_set_quiet(in_id(3, c), uint16_t(param_default(in_id(3, c)) + 1));
    take_writes();
    chan_reset(CH_INPUT, 3);
    pair_list w = take_writes();
    // Codes 46 through 71 make 26 writes, each back to its default and in code order.
    ASSERT_EQ(w.size(), 26u);
    for (size_t i = 0; i < w.size(); i++) {
        param_id id = in_id(3, param_code(46 + i));
        EXPECT_EQ(w[i], std::make_pair(int(id), int(param_default(id))));
    }
    chan_reset(CH_OUTPUT, 16);
    w = take_writes();
    // For output 16 the reset covers codes 87 through 120, which is 34 writes.
    ASSERT_EQ(w.size(), 34u);
    EXPECT_EQ(w.front().first, out_id(16, 87));
    EXPECT_EQ(w.back().first, out_id(16, 120));
}

TEST_F(ChannelLogic, BypassToggles)
{
    const struct {
        uint16_t stored, written;
    } cases[] = {{0, 1}, {1, 0}, {7, 0}};
    for (auto c : cases) {
        param_set_quiet(out_id(2, PC_OUT_EQ_ON), c.stored);
        take_writes();
        chan_bypass_toggle(CH_OUTPUT, 2);
        EXPECT_EQ(take_writes(), (pair_list {{out_id(2, PC_OUT_EQ_ON), c.written}})) << c.stored;
    }
}

TEST_F(ChannelLogic, LinkCopiesAllButPansThenUnlinkCentres)
{
    ASSERT_FALSE(link_get(CH_INPUT, 4));
    for (param_code c = 0; c <= 71; c++)
        param_set_quiet(in_id(5, c), uint16_t(1000 + c));
    param_set_quiet(in_id(4, PC_IN_GAIN), 33);
    param_set_quiet(in_id(4, PC_IN_PAN), 150);
    take_writes();

    // Clicking link on channel 5 copies every code except pan from 5 to 4, which overwrites
    // channel 4's gain of 33.
    input_link_click(5); // from the odd channel: copies 5 -> 4
    pair_list w = take_writes();
    pair_list expect;
    for (param_code c = 0; c <= 71; c++)
        if (c != PC_IN_PAN)
            expect.emplace_back(in_id(4, c), 1000 + c);
    // The pans are set to 0 on channel 4 and 200 on channel 5, and the links word gets bit 2 for
    // the pair made of 4 and 5.
    expect.emplace_back(in_id(4, PC_IN_PAN), 0);
    expect.emplace_back(in_id(5, PC_IN_PAN), 200);
    expect.emplace_back(ID_INPUT_LINKS, 1 << 2);
    // take_writes returns pairs in id order, so the expected list is sorted to match.
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(w, expect);
    EXPECT_TRUE(link_get(CH_INPUT, 4));

    // Unlinking sets both pans to 100 and clears the links word.
    input_link_click(4);
    EXPECT_EQ(
        take_writes(),
        (pair_list {{in_id(4, PC_IN_PAN), 100}, {in_id(5, PC_IN_PAN), 100}, {ID_INPUT_LINKS, 0}}));
}

TEST_F(ChannelLogic, StepsTheSelectedParameter)
{
    const param_id gain = in_id(2, PC_IN_GAIN);
    const param_id ratio = in_id(2, PC_IN_COMP_RATIO);
    const struct {
        const char *what;
        int selected;
        uint16_t stored;
        int direction;
        bool reverse;
        pair_list writes;
    } cases[] = {
        {"gain up", gain, 10, +1, false, {{gain, 11}}},
        {"gain down", gain, 10, -1, false, {{gain, 9}}},
        {"gain at its top", gain, 60, +1, false, {}},
        {"gain at its bottom", gain, 0, -1, false, {}},
        {"nothing selected", SEL_NONE, 10, +1, false, {}},
        {"parameter 0", 0, 10, +1, false, {}},
        {"ratio moves the other way", ratio, 20, +1, true, {{ratio, 19}}},
        {"ratio down raises it", ratio, 20, -1, true, {{ratio, 22}}},
    };
    for (const auto &c : cases) {
        param_set_quiet(gain, c.stored);
        param_set_quiet(ratio, c.stored);
        take_writes();
        chan_step(c.selected, c.direction, 0, c.reverse);
        EXPECT_EQ(take_writes(), c.writes) << c.what;
    }
}

TEST_F(ChannelLogic, TypedValuesAreParsedAndClamped)
{
    const struct {
        param_id id;
        uint16_t stored;
        const char *text;
        pair_list writes;
    } cases[] = {
        {in_id(0, PC_IN_COMP_RATIO), 10, "1:4", {{in_id(0, PC_IN_COMP_RATIO), 40}}},
        {out_id(0, PC_OUT_FBC), 2, "-5", {{out_id(0, PC_OUT_FBC), 0}}},
        {out_id(0, PC_OUT_FBC), 0, "9", {{out_id(0, PC_OUT_FBC), 3}}},
        {in_id(0, PC_IN_GAIN), 0, "75", {{in_id(0, PC_IN_GAIN), 60}}},
        {in_id(0, PC_IN_COMP_THRESH), 0, "+6", {}}, // already at the top
        {in_id(0, PC_IN_HPF_FREQ), 100, "1k", {{in_id(0, PC_IN_HPF_FREQ), 1000}}},
        {in_id(0, PC_IN_SEND_OUT), 1200, "junk", {}},
        {in_id(0, PC_IN_SEND_OUT),
         0x8000 | 1200,
         "-6",
         {{in_id(0, PC_IN_SEND_OUT), 0x8000 | 1140}}},
    };
    for (const auto &c : cases) {
        param_set_quiet(c.id, c.stored);
        take_writes();
        chan_typed_value(c.id, c.text);
        EXPECT_EQ(take_writes(), c.writes) << c.text;
    }
}

TEST_F(ChannelLogic, SelectorBoxesTagTheChosenOption)
{
    const struct {
        unsigned type;
        int box, option;
        param_code code;
        int mode;
    } cases[] = {
        {CH_INPUT, EQ_BOX_HP, 0, 49, 0},          {CH_INPUT, EQ_BOX_HP, 1, 48, 0},
        {CH_INPUT, EQ_BOX_HP, 2, 48, 1},          {CH_INPUT, EQ_BOX_LP, 0, 51, 0},
        {CH_INPUT, EQ_BOX_LP, 2, 50, 1},          {CH_INPUT, EQ_BOX_BAND1, 0, 53, 0},
        {CH_INPUT, EQ_BOX_BAND1 + 3, 2, 67, 0},   {CH_INPUT, EQ_BOX_BAND1 + 4, 0, 0, 0},
        {CH_OUTPUT, EQ_BOX_HP, 0, 90, 0},         {CH_OUTPUT, EQ_BOX_HP, 2, 89, 1},
        {CH_OUTPUT, EQ_BOX_LP, 1, 91, 0},         {CH_OUTPUT, EQ_BOX_BAND1, 1, 95, 0},
        {CH_OUTPUT, EQ_BOX_BAND1 + 6, 2, 120, 0}, {CH_OUTPUT, EQ_BOX_BAND1 + 7, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int mode = -1;
        EXPECT_EQ(eq_box_code(c.type, c.box, c.option, &mode), c.code) << c.type << " " << c.box;
        EXPECT_EQ(mode, c.mode) << c.type << " " << c.box << " " << c.option;
    }
}

TEST_F(ChannelLogic, CodesFindTheirBoxOnlyWhenThereIsOne)
{
    const struct {
        unsigned type;
        param_code code;
        bool shown;
        int box, option;
    } cases[] = {
        {CH_INPUT, 49, true, EQ_BOX_HP, 0},
        {CH_INPUT, 48, true, EQ_BOX_HP, 1},
        {CH_INPUT, 51, true, EQ_BOX_LP, 0},
        {CH_INPUT, 53, true, EQ_BOX_BAND1, 0},
        {CH_INPUT, 67, true, EQ_BOX_BAND1 + 3, 2},
        {CH_INPUT, 52, false, 0, 0},
        {CH_INPUT, 68, false, 0, 0}, // band type words
        {CH_INPUT, 69, false, 0, 0},
        {CH_INPUT, 70, false, 0, 0}, // a fifth band
        {CH_INPUT, 71, false, 0, 0},
        {CH_INPUT, 12, false, 0, 0},
        {CH_OUTPUT, 118, true, EQ_BOX_BAND1 + 6, 0},
        {CH_OUTPUT, 121, false, 0, 0},
    };
    for (const auto &c : cases) {
        int box = -9, option = -9;
        // The box and option are checked only when a box is found. Codes without a box, such as
        // 52, 68 to 71, 12 and 121, must return false.
        ASSERT_EQ(eq_code_box(c.type, c.code, &box, &option), c.shown) << c.code;
        if (c.shown) {
            EXPECT_EQ(box, c.box) << c.code;
            EXPECT_EQ(option, c.option) << c.code;
        }
    }
}

TEST_F(ChannelLogic, MainRightOfAStereoPairIsThePartners)
{
    ASSERT_EQ(strip_link_role(CH_INPUT, 26), ROLE_FIRST);
    // Channel 26 is the first of a stereo pair, so code 30 on it selects the partner, channel 27.
    // Code 29 stays on 26, and unpaired channels are never redirected.
    EXPECT_EQ(chan_selected_id(CH_INPUT, 26, 30), in_id(27, 30));
    EXPECT_EQ(chan_selected_id(CH_INPUT, 26, 29), in_id(26, 29));
    EXPECT_EQ(chan_selected_id(CH_INPUT, 3, 30), in_id(3, 30));
    EXPECT_EQ(chan_selected_id(CH_OUTPUT, 3, 77), out_id(3, 77));
}

TEST_F(ChannelLogic, LongPressSetsThePFlagOfAuxSendsOnly)
{
    const struct {
        param_code code;
        bool writes;
    } cases[] = {{13, true}, {18, true}, {19, false}, {29, false}, {30, false}, {33, false}};
    for (auto c : cases) {
        param_set_quiet(in_id(1, c.code), 1200);
        take_writes();
        chan_send_flag_toggle(1, c.code);
        pair_list expect;
        if (c.writes)
            expect = {{in_id(1, c.code), 0x8000 | 1200}};
        EXPECT_EQ(take_writes(), expect) << c.code;
    }
}

TEST_F(ChannelLogic, StripActions)
{
    param_set_quiet(in_id(6, PC_IN_FADER), 0xC000 | 100);
    take_writes();
    chan_fader_moved(CH_INPUT, 6, 0.0);
    // A fader moved to position 0.0 writes 1200 and keeps the 0xC000 flag bits already stored.
    EXPECT_EQ(take_writes(), (pair_list {{in_id(6, PC_IN_FADER), 0xC000 | 1200}}));
    // A position beyond the top is held to 1300.
    chan_fader_moved(CH_OUTPUT, 3, 25.0); // beyond the top: +10 dB
    EXPECT_EQ(take_writes(), (pair_list {{out_id(3, PC_OUT_FADER), 1300}}));

    chan_mute_click(CH_INPUT, 6, true);
    // Mute writes the opposite of the pressed state, so a pressed mute writes 0 to the on code.
    EXPECT_EQ(take_writes(), (pair_list {{in_id(6, PC_IN_ON), 0}}));
    chan_mute_click(CH_OUTPUT, 6, false);
    EXPECT_EQ(take_writes(), (pair_list {{out_id(6, PC_OUT_ON), 1}}));
    chan_phantom_click(6, true);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(6, PC_IN_PHANTOM), 1}}));
    chan_pan_moved(6, 40);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(6, PC_IN_PAN), 40}}));
}

TEST_F(ChannelLogic, SoloOnSwitchesOffSoloedDcas)
{
    param_set_quiet(id_of(CH_DCA, 2, PC_DCA_SOLO), 1200);
    take_writes();
    // Turning a channel solo on writes both solo words with 1200 and the flag bit, and switches
    // off the soloed DCA.
    chan_solo_click(CH_INPUT, 6);
    // The solo words keep their flag bits (bit 15 set by default).
    EXPECT_EQ(take_writes(), (pair_list {{in_id(6, PC_IN_SOLO), 0x8000 | 1200},
                                         {in_id(6, PC_IN_SOLO2), 0x8000 | 1200},
                                         {id_of(CH_DCA, 2, PC_DCA_SOLO), 0}}));
    param_set_quiet(id_of(CH_DCA, 2, PC_DCA_SOLO), 1200);
    take_writes();
    // Turning solo off writes only the flag bit and leaves the DCA's solo alone.
    chan_solo_click(CH_INPUT, 6); // off: the DCA keeps its solo
    EXPECT_EQ(take_writes(),
              (pair_list {{in_id(6, PC_IN_SOLO), 0x8000}, {in_id(6, PC_IN_SOLO2), 0x8000}}));
}

TEST_F(ChannelLogic, NamesAreCutOnCharacterBoundariesAndEmptyMeansDefault)
{
    // 10 three-byte characters and a letter: 31 bytes of text fit 10 characters.
    std::string long_name;
    for (int i = 0; i < 11; i++)
        long_name += "声";
    // The stored name is the first 30 bytes, ten whole characters, because an eleventh would end
    // at byte 33.
    chan_name_typed(CH_INPUT, 2, long_name.c_str());
    EXPECT_EQ(std::string(chan_name(2)), long_name.substr(0, 30));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].first, 2u);
    EXPECT_EQ(names[0].second, long_name.substr(0, 30));
    EXPECT_STREQ(strip_display_name(CH_INPUT, 2), long_name.substr(0, 30).c_str());

    chan_name_typed(CH_INPUT, 2, "");
    EXPECT_STREQ(chan_name(2), "");
    // An empty name is stored as empty and the strip falls back to its default display name.
    EXPECT_STREQ(strip_display_name(CH_INPUT, 2), "CH3");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].second, "");

    chan_name_typed(CH_OUTPUT, 16, "Main");
    // For output 16 the page_name hook receives strip number 54 rather than the output index.
    EXPECT_EQ(names.back().first, 54u);
}

TEST_F(ChannelLogic, EqDragStoresFrequencyAndGain)
{
    take_writes();
    // The drag returns the box it moved and writes that band's frequency and gain codes, 57 and 58
    // for EQ_BOX_BAND1 + 1.
    EXPECT_EQ(chan_eq_drag(CH_INPUT, 2, EQ_BOX_BAND1 + 1, 1000.0, -3.0), EQ_BOX_BAND1 + 1);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(2, 57), 1000}, {in_id(2, 58), 470}}));
    EXPECT_EQ(chan_eq_drag(CH_INPUT, 2, EQ_BOX_HP, 80.0, 0), EQ_BOX_HP);
    // The HP box writes only code 49, with 800 for 80 Hz and the 0x8000 flag set.
    EXPECT_EQ(take_writes(), (pair_list {{in_id(2, 49), 0x8000 | 800}}));
    // 50000 Hz is held to 20000, and the gain write is 620.
    EXPECT_EQ(chan_eq_drag(CH_OUTPUT, 1, EQ_BOX_BAND1 + 6, 50000.0, 30.0), EQ_BOX_BAND1 + 6);
    EXPECT_EQ(take_writes(), (pair_list {{out_id(1, 118), 20000}, {out_id(1, 119), 620}}));
    // Inputs have no EQ_BOX_BAND1 + 4, so the drag returns −1 and queues nothing.
    EXPECT_EQ(chan_eq_drag(CH_INPUT, 2, EQ_BOX_BAND1 + 4, 1000.0, 0), -1); // no fifth box
    EXPECT_TRUE(take_writes().empty());
}

TEST_F(ChannelLogic, DynamicsSwitchesAndDrags)
{
    param_set_quiet(in_id(3, PC_IN_GATE_ON), 5);
    param_set_quiet(in_id(3, PC_IN_COMP_ON), 0);
    take_writes();
    // The input switch toggles the stored value, so 5 counts as on and is switched to 0.
    dyn_input_switch_click(3, PC_IN_GATE_ON);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GATE_ON), 0}}));
    dyn_input_switch_click(3, PC_IN_COMP_ON);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_COMP_ON), 1}}));

    // The output switch writes its own state, whatever is stored.
    param_set_quiet(out_id(16, PC_OUT_COMP_ON), 5);
    take_writes();
    dyn_output_switch_set(16, true);
    EXPECT_EQ(take_writes(), (pair_list {{out_id(16, PC_OUT_COMP_ON), 1}}));

    // A threshold dragged above 0 dB stays at 0 dB; the ratio follows.
    param_set_quiet(in_id(3, PC_IN_COMP_THRESH), 0x8000 | 100);
    // A threshold of +12 dB is held to 0 dB, which writes 0 and drops the stored 0x8000 flag. The
    // ratio of 4 is written as 40.
    dyn_comp_drag(CH_INPUT, 3, 12.0, 4.0);
    EXPECT_EQ(take_writes(),
              (pair_list {{in_id(3, PC_IN_COMP_RATIO), 40}, {in_id(3, PC_IN_COMP_THRESH), 0}}));
    // Extreme inputs are held to their limits: the ratio goes to 410 and the threshold to 0x8000 |
    // 800.
    dyn_comp_drag(CH_OUTPUT, 2, -100.0, 99.0);
    EXPECT_EQ(take_writes(), (pair_list {{out_id(2, PC_OUT_COMP_RATIO), 410},
                                         {out_id(2, PC_OUT_COMP_THRESH), 0x8000 | 800}}));
    // This first drag's write is never read, because the threshold set next is followed by a
    // second drag to the same place, and take_writes reports only the current value.
    dyn_gate_drag(3, 15.0);
    param_set_quiet(in_id(3, PC_IN_GATE_THRESH), 40);
    dyn_gate_drag(3, 15.0);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GATE_THRESH), 0}}));
}
