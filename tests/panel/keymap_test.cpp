// The keyboard map: each key's panel key as a table, the mute and solo target
// (strip under the pointer, else the page's channel) and the help overlay.
#include <cstdlib>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "app/pages/layer_page.h"
#include "app/panel/keymap.h"
#include "app/panel/panel.h"
#include "app/protocol/frame.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/indev.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/sdl_backend.h"
#include "panel_fixture.h"

namespace {

std::vector<int> keys_sent;
void record_key(uint16_t key) { keys_sent.push_back(key); }

class keymap_test : public panel_test {
protected:
    void SetUp() override
    {
        panel_test::SetUp();
        keys_sent.clear();
        keymap_panel_key = record_key;
    }
    void TearDown() override
    {
        keymap_panel_key = panel_key;
        keymap_help_show(false);
        panel_test::TearDown();
    }
};

// Moves the pointer somewhere without pressing (a release there).
void point_at(int x, int y)
{
    gui::headless_touch(test_display(), gui::coord(x), gui::coord(y), false);
    panel_run(40);
}

TEST_F(keymap_test, each_key_sends_its_panel_key)
{
    const uint32_t f1 = gui::key_f1;
    struct row {
        uint32_t key;
        uint16_t mods;
        int panel_key; // -1: not taken
    };
    const row rows[] = {
        {f1 + 1, 0, KEY_LAYER},
        {f1 + 2, 0, KEY_LAYER + 1},
        {f1 + 3, 0, KEY_LAYER + 2},
        {'l', 0, KEY_NEXT_LAYER},
        {'b', 0, KEY_BRIEF},
        {'p', 0, KEY_PLAYER},
        {'c', 0, KEY_SETTINGS},
        {f1 + 8, 0, KEY_SCENE},
        {f1 + 11, 0, KEY_SCENE + 3},
        {f1 + 9, gui::mod_shift, (KEY_SCENE + 1) | KEY_LONG},
        {'k', 0, KEY_LOCK},
        {'k', gui::mod_shift, KEY_LOCK | KEY_LONG},
        {'l', gui::mod_ctrl, -1},
        {'b', gui::mod_alt, -1},
        {'x', 0, -1},
        {f1 + 4, 0, -1},
        {gui::key_esc, 0, -1}, // no overlay open: the pages keep Esc
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.key);
        keys_sent.clear();
        bool taken = keymap_press(r.key, r.mods);
        EXPECT_EQ(taken, r.panel_key >= 0);
        if (r.panel_key >= 0)
            EXPECT_EQ(keys_sent, std::vector<int> {r.panel_key});
        else
            EXPECT_TRUE(keys_sent.empty());
    }
}

TEST_F(keymap_test, mute_and_solo_follow_the_page_channel)
{
    struct row {
        unsigned kind, index;
        int mute_key, solo_key;
    };
    // Layer 1: inputs 1..13 in slots 0..12; the main output and effects 1, 2
    // have keys of their own.
    const row rows[] = {
        {CH_INPUT, 3, KEY_MUTE + 3, KEY_SOLO + 3},
        {CH_OUTPUT, OUTPUT_MAIN_L, KEY_MUTE + 13, KEY_SOLO + 13},
        {CH_FX, 1, KEY_MUTE + 15, KEY_SOLO + 15},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind * 100 + r.index);
        EXPECT_EQ(panel_strip_key_of(false, r.kind, r.index), r.mute_key);
        EXPECT_EQ(panel_strip_key_of(true, r.kind, r.index), r.solo_key);
    }
    // The page shown: input 4's page (slot 3) from its panel key.
    panel_key(KEY_SELECT + 3);
    panel_run(40);
    point_at(5, 5); // over the top bar: no strip there
    keys_sent.clear();
    EXPECT_TRUE(keymap_press('m', 0));
    EXPECT_TRUE(keymap_press('s', 0));
    EXPECT_EQ(keys_sent, (std::vector<int> {KEY_MUTE + 3, KEY_SOLO + 3}));
}

TEST_F(keymap_test, a_channel_without_a_key_is_toggled_under_the_same_rules)
{
    // Input 14 is on layer 2, not on layer 1: no key, the mute is toggled itself.
    EXPECT_EQ(panel_strip_key_of(false, CH_INPUT, 13), -1);
    param_set_quiet(id_of(CH_INPUT, 13, PCODE_MUTE), 1);
    sync_reset();
    drop_frames();
    panel_strip_toggle(false, CH_INPUT, 13);
    panel_run(30);
    EXPECT_EQ(take_pairs(MSG_WRITE), (pair_list {{id_of(CH_INPUT, 13, PCODE_MUTE), 0}}));
    lock_mode_set(1); // lock mode 1 keeps mutes from the panel: from the keyboard too
    drop_frames();
    panel_strip_toggle(false, CH_INPUT, 13);
    panel_run(30);
    for (const auto &p : take_pairs(MSG_WRITE))
        EXPECT_NE(p.first, id_of(CH_INPUT, 13, PCODE_MUTE));
    lock_mode_set(0);
}

TEST_F(keymap_test, pointer_over_a_layer_strip_picks_that_strip)
{
    ASSERT_EQ(layer_page_shown(), 0);
    gui::obj *strip = layer_page_strip(strip_no_of(CH_INPUT, 6));
    ASSERT_NE(strip, nullptr);
    gui::layout_update();
    point_at((strip->coords.x1 + strip->coords.x2) / 2, (strip->coords.y1 + strip->coords.y2) / 2);
    keys_sent.clear();
    EXPECT_TRUE(keymap_press('m', 0));
    EXPECT_EQ(keys_sent, std::vector<int> {KEY_MUTE + 6});
}

TEST_F(keymap_test, f1_opens_and_closes_the_help_overlay)
{
    EXPECT_TRUE(keymap_press(gui::key_f1, 0));
    EXPECT_TRUE(keymap_help_shown());
    EXPECT_TRUE(keymap_press(gui::key_esc, 0));
    EXPECT_FALSE(keymap_help_shown());
    EXPECT_TRUE(keymap_press(gui::key_f1, 0));
    EXPECT_TRUE(keymap_press(gui::key_f1, 0));
    EXPECT_FALSE(keymap_help_shown());
    int entries = 0;
    for (const keymap_entry *e = keymap_table; e->keys; e++)
        entries++;
    EXPECT_GE(entries, 10);
}

} // namespace

namespace {

// Pictures of the lock mask and the help overlay for a look (KL57_PANEL_SHOTS=dir).
TEST_F(keymap_test, pictures_when_asked)
{
    const char *dir = std::getenv("KL57_PANEL_SHOTS");
    if (!dir)
        GTEST_SKIP();
    lock_mode_set(1);
    panel_run(100);
    gui::headless_screenshot(test_display(), (std::string(dir) + "/lock_mask.png").c_str());
    lock_mode_set(0);
    keymap_help_show(true);
    panel_run(100);
    gui::headless_screenshot(test_display(), (std::string(dir) + "/key_help.png").c_str());
}

} // namespace
