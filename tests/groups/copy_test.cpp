// The copy page: which channels its options and tiles stand for, the writes of a
// copy, the linked-pair rule, and the truthful result: finished only when the
// mixer acknowledged every pair, a failure naming the missing ones, nothing
// when nothing was written.
#include <cstdio>
#include <set>
#include <string>

#include "app/page.h"
#include "app/pages/copy_page.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "groups_fixture.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_dropdown.h"

namespace {

// Each case opens the copy page with every tile unchecked and a store whose words differ per
// channel and code, so a copied word can be told from the target's own.
class Copy : public GroupPages {
protected:
    void SetUp() override
    {
        GroupPages::SetUp();
        navigate_to(g_shell.root, PAGE_SET_COPY);
        console_run(60);
        // The tiles' checked state is cleared directly rather than by taps, so no writes and no
        // page logic are involved.
        for (copy_section s : {COPY_INPUTS, COPY_OUTPUTS})
            for (int i = 0; i < copy_page_tile_count(s); i++)
                gui::obj_set_state(copy_page_tile(s, i), gui::state_checked, false);
        // Distinct words in every channel.
        for (unsigned i = 0; i < INPUT_COUNT; i++)
            for (param_code k = 0; k <= 71; k++)
                param_store[pid(CH_INPUT, i, k)] = uint16_t(1000 * (i + 1) + k);
        // Output words are 30000 + 200·o + code; for example, output 2 code 72 holds 30272. Input
        // words are 1000·(i+1) + code, so input 2 code 40 holds 2040.
        for (unsigned o = 0; o < 6; o++)
            for (param_code k = 72; k <= 180; k++)
                param_store[pid(CH_OUTPUT, o, k)] = uint16_t(30000 + 200 * o + k);
        // The fill is run through and its writes dropped, so the cases count only the copy's own
        // writes.
        console_run(40);
        groups_forget_writes();
    }
    // A tap toggles the tile, so a second call with the same channel unchecks it again.
    static void check(copy_section s, int channel)
    {
        for (int i = 0; i < copy_page_tile_count(s); i++)
            if (copy_page_tile_channel(s, i) == channel)
                console_tap_obj(copy_page_tile(s, i));
    }
    // The options are walked until one maps to a negative channel; the option that stands for
    // `channel` is selected.
    static void source(copy_section s, int channel)
    {
        for (int o = 0; copy_page_option_channel(s, o) >= 0; o++)
            if (copy_page_option_channel(s, o) == channel)
                gui::dropdown_set_selected(copy_page_dropdown(s), uint32_t(o));
    }
    static std::string status(copy_section s) { return gui::label_text(copy_page_status(s)); }
};

TEST_F(Copy, OptionsAndTilesFollowTheLayerTable)
{
    // Four of the 24 input tiles map to a negative channel and are hidden. The 20 shown tiles
    // stand for channels 0..19 in order.
    EXPECT_EQ(gui::dropdown_option_count(copy_page_dropdown(COPY_INPUTS)), 20u);
    int visible = 0;
    for (int i = 0; i < copy_page_tile_count(COPY_INPUTS); i++) {
        int ch = copy_page_tile_channel(COPY_INPUTS, i);
        EXPECT_EQ(gui::obj_has_flag(copy_page_tile(COPY_INPUTS, i), gui::flag_hidden), ch < 0);
        if (ch >= 0) {
            EXPECT_EQ(ch, visible++);
        }
    }
    EXPECT_EQ(visible, 20);
    EXPECT_EQ(copy_page_tile_count(COPY_INPUTS), 24);
    EXPECT_EQ(gui::dropdown_option_count(copy_page_dropdown(COPY_OUTPUTS)), 6u);
    EXPECT_EQ(copy_page_tile_count(COPY_OUTPUTS), 6);
}

// A layer table with a hidden input before visible ones, and one with more
// visible mono inputs than three rows of tiles hold.
TEST_F(Copy, MappingSkipsHiddenInputsAndTakesEveryEligibleInput)
{
    // The real layer table is restored and the strips rebuilt before any ASSERT, so a failing case
    // cannot leave the test strips behind for later cases.
    layer_desc saved[LAYER_MAX];
    for (int l = 0; l < LAYER_MAX; l++)
        saved[l] = layer_table[l];
    int saved_count = layer_count;
    layer_item items[30];
    for (int i = 0; i < 30; i++)
        items[i] = {CH_INPUT, uint8_t(i), 0, {0, 0, 0}, uint8_t(i == 0 ? 1 : 0)};
    layer_table[0] = {"test", items, 30, nullptr};
    layer_count = 1;
    strip_table_build();
    int sources[26], targets[34];
    // With item 0 flagged, sources come out as inputs 1..25 and targets as inputs 1..29.
    int ns = copy_input_sources(sources, 26), nt = copy_input_targets(targets, 34);
    for (int l = 0; l < LAYER_MAX; l++)
        layer_table[l] = saved[l];
    layer_count = saved_count;
    strip_table_build();
    ASSERT_EQ(ns, 25);
    EXPECT_EQ(sources[0], 1); // option 0 is input 2, not input 1
    EXPECT_EQ(sources[24], 25);
    ASSERT_EQ(nt, 29);
    EXPECT_EQ(targets[0], 1);
    EXPECT_EQ(targets[28], 29);
}

TEST_F(Copy, InputOneToInputTwoWritesItsSeventyTwoCodes)
{
    source(COPY_INPUTS, 0);
    check(COPY_INPUTS, 1);
    console_tap_obj(copy_page_button(COPY_INPUTS));
    EXPECT_EQ(status(COPY_INPUTS), lang_text("正在复制..."));
    EXPECT_TRUE(copy_in_progress());
    // The store sends 60 pairs a pass; the rest follow once those are answered.
    writes got = groups_run_acked(100);
    writes want;
    // Target id 135 + k gets the value of source id 63 + k for k 0..71, so the two inputs' codes
    // lie 72 ids apart.
    for (int k = 0; k < 72; k++)
        want.emplace_back(135 + k, param_get(param_id(63 + k)));
    EXPECT_EQ(got.size(), want.size());
    // Bounding the loop by both sizes keeps it in range even when the counts differ.
    for (size_t i = 0; i < got.size() && i < want.size(); i++)
        EXPECT_EQ(got[i], want[i]) << i;
}

TEST_F(Copy, AcknowledgedCopyFinishesAndASecondCopyMeanwhileIsIgnored)
{
    source(COPY_INPUTS, 0);
    check(COPY_INPUTS, 2);
    check(COPY_INPUTS, 3);
    console_tap_obj(copy_page_button(COPY_INPUTS));
    // A second Copy (either section) while copying writes nothing more.
    console_tap_obj(copy_page_button(COPY_INPUTS));
    check(COPY_OUTPUTS, 1);
    console_tap_obj(copy_page_button(COPY_OUTPUTS));
    EXPECT_TRUE(copy_in_progress());
    writes acked;
    // The loop acknowledges every write in 20 ms steps and stops when the copy ends, after at most
    // 1200 ms.
    for (int t = 0; t < 1200 && copy_in_progress(); t += 20)
        for (const auto &w : groups_run_acked(20))
            acked.push_back(w);
    std::set<int> ids;
    for (const auto &w : acked)
        ids.insert(w.first);
    // Two targets of 72 codes each make 144 distinct ids.
    EXPECT_EQ(ids.size(), 144u); // inputs 3 and 4, nothing of the outputs
    EXPECT_EQ(status(COPY_INPUTS), lang_text("复制完成！"));
    EXPECT_EQ(gui::obj_style_value(copy_page_status(COPY_INPUTS), 0, gui::prop_text_color).num,
              0x07E0);
    EXPECT_FALSE(copy_in_progress());
    // Input 4 now holds input 1's code 40.
    EXPECT_EQ(param_get(pid(CH_INPUT, 3, 40)), param_get(pid(CH_INPUT, 0, 40)));
    console_run(1100); // both labels empty a second later
    EXPECT_EQ(status(COPY_INPUTS), "");
    EXPECT_EQ(status(COPY_OUTPUTS), "");
}

TEST_F(Copy, UnacknowledgedCopyShowsHowManyDidNotArrive)
{
    source(COPY_OUTPUTS, 0);
    check(COPY_OUTPUTS, 4);
    console_tap_obj(copy_page_button(COPY_OUTPUTS));
    // Four sends, the wait for the last one, and the next tick.
    for (int t = 0; t < 4000 && copy_in_progress(); t += 100) {
        console_run(100);
        EXPECT_NE(status(COPY_OUTPUTS), lang_text("复制完成！"));
    }
    EXPECT_FALSE(copy_in_progress());
    char want[96];
    // Output codes 72..180 are 109 words, and none of them was acknowledged.
    std::snprintf(want, sizeof want, lang_text("复制失败：%d 项未送达"), 109);
    EXPECT_EQ(status(COPY_OUTPUTS), want);
    EXPECT_EQ(gui::obj_style_value(copy_page_status(COPY_OUTPUTS), 0, gui::prop_text_color).num,
              0xF800);
}

TEST_F(Copy, NothingToWriteShowsNothing)
{
    struct {
        const char *what;
        int source;
        int targets[2];
        uint16_t links;
    } cases[] = {
        {"no target", 0, {-1, -1}, 0},
        {"only the source", 0, {0, -1}, 0},
        {"the linked partner", 0, {1, -1}, 0x0001},
        {"the linked partner and the source", 1, {0, 1}, 0x0001},
    };
    // Link bit 0x0001 pairs inputs 1 and 2, so the partner of the source counts as the source. In
    // every case, no write is sent, no status is shown and the copy does not stay in progress.
    for (const auto &c : cases) {
        param_store[ID_INPUT_LINKS] = c.links;
        source(COPY_INPUTS, c.source);
        for (int t : c.targets)
            if (t >= 0)
                check(COPY_INPUTS, t);
        console_tap_obj(copy_page_button(COPY_INPUTS));
        // 1200 ms is longer than the status label's one-second clear.
        console_run(1200);
        EXPECT_TRUE(groups_first_writes().empty()) << c.what;
        EXPECT_EQ(status(COPY_INPUTS), "") << c.what;
        EXPECT_FALSE(copy_in_progress()) << c.what;
        // Tapping the same tiles again unchecks them, so the next case starts with none checked.
        for (int t : c.targets)
            if (t >= 0)
                check(COPY_INPUTS, t);
    }
}

} // namespace
