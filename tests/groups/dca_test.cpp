// The DCA page: its tiles per section, the writes of a tap, the kind lock, CLEAR
// and how the page follows the membership words.
#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/dca_page.h"
#include "app/pages/home.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "groups_fixture.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"

namespace {

class Dca : public GroupPages {
protected:
    static void open(unsigned d, int origin = ORIGIN_LAYER)
    {
        {
            chan_return_scope back(origin, 0);
            show_channel_page(CH_DCA, int(d));
        }
        console_run(60);
        groups_forget_writes();
    }
    static gui::obj *tile(unsigned kind, unsigned index)
    {
        return dca_page_tile(strip_no_of(kind, index));
    }
    static bool checked(gui::obj *o) { return gui::obj_has_state(o, gui::state_checked); }
};

TEST_F(Dca, SectionsFollowTheLayerTableWithoutMainOutputAndHiddenStrips)
{
    open(0);
    EXPECT_EQ(dca_page_section_count(0), 23); // inputs 1..20 and three stereo inputs
    EXPECT_EQ(dca_page_section_count(1), 6);  // aux 1..6
    EXPECT_EQ(dca_page_section_count(2), 2);  // effects 1 and 2
    EXPECT_NE(tile(CH_INPUT, 19), nullptr);
    EXPECT_NE(tile(CH_INPUT, 26), nullptr);
    EXPECT_EQ(tile(CH_INPUT, 27), nullptr); // the stereo partner has no tile of its own
    EXPECT_EQ(tile(CH_INPUT, 20), nullptr); // hidden
    EXPECT_EQ(tile(CH_OUTPUT, OUTPUT_MAIN_L), nullptr);
    EXPECT_EQ(tile(CH_OUTPUT, OUTPUT_MAIN_R), nullptr);
    EXPECT_STREQ(gui::label_text(dca_page_title()), strip_long_name(CH_DCA, 0));
    open(2);
    EXPECT_STREQ(gui::label_text(dca_page_title()), strip_long_name(CH_DCA, 2));
    EXPECT_EQ(dca_page_index, 2);
}

TEST_F(Dca, TapsWriteTheMembershipWord)
{
    struct {
        unsigned d, kind, index;
        writes want;
    } cases[] = {
        {0, CH_INPUT, 0, {{4995, 0x0001}}},
        {0, CH_INPUT, 26, {{4996, 0x0C00}}}, // input 27/28 takes its partner along
        {0, CH_OUTPUT, 5, {{4997, 0x0800}}}, // strip 43
        {0, CH_FX, 1, {{4997, 0x0008}}},     // strip 35
        {1, CH_INPUT, 1, {{pid(CH_DCA, 1, PC_DCA_MEMBERS), 0x0002}}},
    };
    for (const auto &c : cases) {
        SetUp();
        open(c.d);
        console_tap_obj(tile(c.kind, c.index));
        EXPECT_EQ(groups_first_writes(), c.want) << c.kind << "/" << c.index;
        EXPECT_TRUE(checked(tile(c.kind, c.index)));
        // A second tap removes it again (partner too).
        console_tap_obj(tile(c.kind, c.index));
        writes off = groups_first_writes();
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(off[0].first, c.want[0].first);
        EXPECT_EQ(off[0].second, 0);
    }
}

TEST_F(Dca, KindLockKeepsAGroupToOneKind)
{
    open(0);
    gui::obj *in1 = tile(CH_INPUT, 0), *aux1 = tile(CH_OUTPUT, 0), *fx1 = tile(CH_FX, 0);
    console_tap_obj(in1);
    groups_forget_writes();
    for (gui::obj *o : {aux1, fx1}) {
        EXPECT_FALSE(gui::obj_has_flag(o, gui::flag_clickable));
        EXPECT_EQ(gui::obj_style_value(o, 0, gui::prop_bg_color).num, 0x3186);
        console_tap_obj(o);
        EXPECT_TRUE(groups_first_writes().empty());
        EXPECT_FALSE(checked(o));
    }
    EXPECT_TRUE(gui::obj_has_flag(tile(CH_INPUT, 5), gui::flag_clickable));
    console_tap_obj(in1); // the last input goes: every kind open again
    groups_forget_writes();
    EXPECT_TRUE(gui::obj_has_flag(aux1, gui::flag_clickable));
    EXPECT_EQ(gui::obj_style_value(aux1, 0, gui::prop_bg_color).num, 0x630C);
    console_tap_obj(aux1);
    EXPECT_EQ(groups_first_writes(), (writes {{4997, 0x0040}}));
}

TEST_F(Dca, ClearEmptiesTheWholeGroupAndWritesNothingWhenEmpty)
{
    open(0);
    console_tap_obj(dca_page_clear_button());
    EXPECT_TRUE(groups_first_writes().empty());
    // Members with a tile, a hidden input and the main output (no tiles).
    param_set(4995, 0x0003);
    param_set(4996, 0x0010); // input 21, hidden
    param_set(4998, 0x00C0); // main left and right
    console_run(40);
    groups_forget_writes();
    EXPECT_TRUE(checked(tile(CH_INPUT, 1)));
    console_tap_obj(dca_page_clear_button());
    EXPECT_EQ(groups_first_writes(), (writes {{4995, 0}, {4996, 0}, {4998, 0}}));
    EXPECT_FALSE(checked(tile(CH_INPUT, 0)));
    EXPECT_FALSE(checked(tile(CH_INPUT, 1)));
}

TEST_F(Dca, FollowsMembershipChangedElsewhere)
{
    open(0);
    param_set(4995, 0x0004); // input 3, as another client would
    console_run(40);
    EXPECT_TRUE(checked(tile(CH_INPUT, 2)));
    EXPECT_FALSE(gui::obj_has_flag(tile(CH_FX, 0), gui::flag_clickable));
    param_set(4995, 0);
    console_run(40);
    EXPECT_FALSE(checked(tile(CH_INPUT, 2)));
    EXPECT_TRUE(gui::obj_has_flag(tile(CH_FX, 0), gui::flag_clickable));
    // Another group's words do not show here, but any DCA word refreshes.
    param_set(pid(CH_DCA, 1, PC_DCA_MEMBERS), 0x0004);
    console_run(40);
    EXPECT_FALSE(checked(tile(CH_INPUT, 2)));
}

TEST_F(Dca, BackLeadsWhereThePageWasOpenedFrom)
{
    struct {
        int origin;
        page_id want;
    } cases[] = {{ORIGIN_BRIEF, PAGE_BRIEF}, {ORIGIN_LAYER, PAGE_LAYER}};
    for (const auto &c : cases) {
        open(0, c.origin);
        ASSERT_EQ(view_page_id(host_current(home_page_host())), PAGE_DCA);
        console_tap_obj(dca_page_back());
        EXPECT_EQ(view_page_id(host_current(home_page_host())), c.want);
    }
}

} // namespace
