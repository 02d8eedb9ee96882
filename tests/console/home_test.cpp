// The home page: top bar, miniature bars, layer selection and the link icon.
#include <algorithm>
#include <cstring>

#include "app/page.h"
#include "app/pages/home.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "console_fixture.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_bar.h"
#include "gui/widgets_image.h"

namespace {

// The program is started once for the whole run by console_app_start, so each test here shares the
// page, layer and store state that earlier tests left behind.
class Home : public ::testing::Test {
protected:
    void SetUp() override { console_app_start(); }
};

// The page the home host shows at the moment, for comparing its page id with PAGE_LAYER,
// PAGE_BRIEF and the channel pages.
gui::obj *shown_page() { return host_current(home_page_host()); }

TEST_F(Home, LayerButtonsAndTheirBars)
{
    // Exactly three layers, each with a top-bar button; the later checks index layer_table[0..2]
    // on that basis.
    ASSERT_EQ(layer_count, 3);
    for (int n = 0; n < 3; n++)
        EXPECT_NE(layer_table[n].button, nullptr);
    // Bars: 13 + 16 (six hidden) + 12 + the main output in the last button.
    EXPECT_EQ(home_bar_count(), 13 + 16 + 12 + 1);
    // The main output's bar is looked up by strip number; its parent's parent must be the third
    // layer button, so the bar sits one container deep inside that button.
    gui::obj *main_bar = home_layer_bar(strip_no_of(CH_OUTPUT, 16));
    ASSERT_NE(main_bar, nullptr);
    EXPECT_EQ(main_bar->parent->parent, static_cast<gui::obj *>(layer_table[2].button));
    // Inputs 21 to 26 (indices 20..25) have bars that exist but are hidden, while input 20 (index
    // 19) stays visible.
    for (unsigned i = 20; i <= 25; i++) {
        gui::obj *bar = home_layer_bar(strip_no_of(CH_INPUT, i));
        ASSERT_NE(bar, nullptr) << i;
        EXPECT_TRUE(gui::obj_has_flag(bar, gui::flag_hidden)) << i;
    }
    EXPECT_FALSE(gui::obj_has_flag(home_layer_bar(strip_no_of(CH_INPUT, 19)), gui::flag_hidden));
    // Strips in no layer have no bar.
    EXPECT_EQ(home_layer_bar(strip_no_of(CH_OUTPUT, 10)), nullptr);
}

TEST_F(Home, BarsFollowFaderLevels)
{
    // The top two bits are set beside the level 1300; the bar still reads 100, so only the level
    // part decides the bar.
    param_set(id_of(CH_INPUT, 2, PCODE_FADER), 0xC000 | 1300); // +10 dB, flags kept
    EXPECT_EQ(gui::bar_value(home_layer_bar(strip_no_of(CH_INPUT, 2))), 100);
    param_set(id_of(CH_DCA, 0, PCODE_FADER), 0);
    EXPECT_EQ(gui::bar_value(home_layer_bar(strip_no_of(CH_DCA, 0))), 0);
    // A fader in no layer moves no bar; other parameters are ignored.
    int before[64];
    // Snapshot of every strip's bar value, -1 where a strip has no bar, so the check below covers
    // all 64 strip numbers.
    for (int s = 0; s < 64; s++)
        before[s] = home_layer_bar(strip_no(s)) ? gui::bar_value(home_layer_bar(strip_no(s))) : -1;
    param_set(id_of(CH_OUTPUT, 10, PCODE_FADER), 1300);
    param_set(id_of(CH_INPUT, 2, PC_IN_PAN), 150);
    for (int s = 0; s < 64; s++)
        if (home_layer_bar(strip_no(s))) {
            EXPECT_EQ(gui::bar_value(home_layer_bar(strip_no(s))), before[s]) << s;
        }
}

TEST_F(Home, SelectLayerKeepsTheCurrentLayerInRange)
{
    // A valid layer both sets current_layer and brings up the layer page.
    select_layer(1);
    EXPECT_EQ(current_layer, 1);
    EXPECT_EQ(view_page_id(shown_page()), PAGE_LAYER);
    show_brief_page(-1);
    EXPECT_EQ(view_page_id(shown_page()), PAGE_BRIEF);
    // Numbers outside 0..2, including -1, are refused: neither current_layer nor the shown page
    // changes.
    for (int bad : {3, -1, -7, 100}) {
        select_layer(bad);
        EXPECT_EQ(current_layer, 1) << bad;
        EXPECT_EQ(view_page_id(shown_page()), PAGE_BRIEF) << bad;
    }
    // Back to the first layer, because the next test inherits this state.
    select_layer(0);
}

TEST_F(Home, TopBarButtonsOpenTheirPages)
{
    // A real tap through the headless touch path, not a direct call, so the button's click
    // handling is what is tested.
    console_tap_obj(static_cast<gui::obj *>(layer_table[1].button));
    EXPECT_EQ(view_page_id(shown_page()), PAGE_LAYER);
    EXPECT_EQ(current_layer, 1);
    EXPECT_TRUE(
        gui::obj_has_state(static_cast<gui::obj *>(layer_table[1].button), gui::state_checked));
    // HOME goes back to the brief page; the layer button is no longer checked.
    console_tap(56, 32);
    EXPECT_EQ(view_page_id(shown_page()), PAGE_BRIEF);
    EXPECT_FALSE(
        gui::obj_has_state(static_cast<gui::obj *>(layer_table[1].button), gui::state_checked));
    // Output and DCA channels each open their own page; a mute group has none and leaves the DCA
    // page up.
    show_channel_page(CH_OUTPUT, 3);
    EXPECT_EQ(view_page_id(shown_page()), PAGE_OUTPUT);
    show_channel_page(CH_DCA, 0);
    EXPECT_EQ(view_page_id(shown_page()), PAGE_DCA);
    show_channel_page(CH_MUTE_GROUP, 0); // no page of its own: nothing happens
    EXPECT_EQ(view_page_id(shown_page()), PAGE_DCA);
    show_brief_page(-1);
}

TEST_F(Home, LinkIconShowsTheState)
{
    // Both the image path and its recolour follow home_set_online, once for each state.
    home_set_online(true);
    EXPECT_NE(std::strstr(gui::img_src_path(home_link_icon()), "img_online.png"), nullptr);
    EXPECT_EQ(gui::get_image_recolor(home_link_icon()), 0x57EF);
    home_set_online(false);
    EXPECT_NE(std::strstr(gui::img_src_path(home_link_icon()), "img_offline.png"), nullptr);
    EXPECT_EQ(gui::get_image_recolor(home_link_icon()), 0xF800);
}

} // namespace
