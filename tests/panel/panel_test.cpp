// The hardware panel on the whole program: keys, faders and encoders as exact
// parameter writes, LED words and motor positions as exact code-99 pairs.
#include <algorithm>
#include <cstdio>
#include <string>

#include "../app/app_fixture.h"
#include "app/overlay.h"
#include "app/page.h"
#include "app/panel/panel.h"
#include "app/protocol/frame.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/scenes/scene_ops.h"
#include "app/shell_hooks.h"
#include "gui/event.h"
#include "gui/headless.h"
#include "gui/obj.h"
#include "panel_fixture.h"

namespace {

// Short forms for a parameter id of channel i of each kind, with zero-based indexes.
param_id in(unsigned i, param_code c) { return id_of(CH_INPUT, i, c); }
param_id fx(unsigned i, param_code c) { return id_of(CH_FX, i, c); }
param_id dca(unsigned i, param_code c) { return id_of(CH_DCA, i, c); }
param_id out(unsigned i, param_code c) { return id_of(CH_OUTPUT, i, c); }

bool has_pair(const pair_list &l, int id, int value)
{
    return std::find(l.begin(), l.end(), std::make_pair(id, value)) != l.end();
}

// Matches on the id alone, for checks that a word was or was not sent at all.
bool has_id(const pair_list &l, int id)
{
    return std::any_of(l.begin(), l.end(), [id](const auto &p) { return p.first == id; });
}

// Sets words quietly (as a read would) and forgets what that sent.
void store(param_id id, uint16_t v)
{
    // Clearing the sync state and running 60 ms lets any follow-up caused by the value go out
    // before the drop.
    param_set_quiet(id, v);
    sync_reset();
    panel_run(60);
    drop_frames();
}

// ---- keys as writes and LED words

TEST_F(panel_test, mute_key_of_slot_0_writes_input_1_and_its_led_word_within_100_ms)
{
    store(in(0, PCODE_MUTE), 1);
    panel_key(KEY_MUTE);
    panel_run(100);
    pair_list writes = take_pairs(MSG_WRITE);
    EXPECT_EQ(writes, (pair_list {{in(0, PCODE_MUTE), 0}}));
    // The LED still reads lit straight after the key, because the LED words are recomputed on a
    // timer.
    panel_key(KEY_MUTE); // and back: the LED goes out again
    EXPECT_TRUE(led_get(LED_MUTE));
    panel_run(40);
    pair_list panel = take_pairs(MSG_PANEL_VALUES);
    EXPECT_FALSE(has_id(panel, LED_ID_BASE + 1)) << "the recompute waits 50 ms";
    panel_run(60);
    panel = take_pairs(MSG_PANEL_VALUES);
    EXPECT_TRUE(has_pair(panel, LED_ID_BASE + 1, led_word(1)));
    EXPECT_FALSE(led_get(LED_MUTE));
}

TEST_F(panel_test, mute_key_sends_led_word_1_with_bit_0_set)
{
    store(in(0, PCODE_MUTE), 1);
    panel_key(KEY_MUTE);
    panel_run(100);
    pair_list all = take_pairs(MSG_PANEL_VALUES);
    ASSERT_TRUE(has_id(all, LED_ID_BASE + 1));
    for (const auto &p : all) {
        if (p.first == LED_ID_BASE + 1) {
            EXPECT_EQ(p.second & 1, 1);
        }
    }
}

TEST_F(panel_test, key_table_writes)
{
    // slot s of layer 0 is input s; keys 29..31 and 45..47 the main and effects 1, 2.
    struct row {
        uint16_t key;
        param_id id;
        uint16_t before, after;
    };
    // Each row starts the word at before and expects after to be written, so every key is checked
    // in the direction that changes it.
    const row rows[] = {
        {KEY_MUTE + 5, in(5, PCODE_MUTE), 0, 1},
        {KEY_MUTE + 13, out(16, PCODE_MUTE), 1, 0},
        {KEY_MUTE + 14, fx(0, PCODE_MUTE), 0, 1}, // a muted effect 1 comes back
        {KEY_MUTE + 15, fx(1, PCODE_MUTE), 1, 0},
        {KEY_GROUP + 2, id_of(CH_MUTE_GROUP, 2, PC_MG_ON), 0, 1},
        {uint16_t(KEY_MUTE + 5) | KEY_LONG, in(5, PCODE_MUTE), 1, 0}, // a long press is a press
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.key);
        store(r.id, r.before);
        panel_key(r.key);
        panel_run(30);
        EXPECT_TRUE(has_pair(take_pairs(MSG_WRITE), r.id, r.after));
        // Returns mute group 2 to off after every row, so the group row does not leave a group on
        // for the rows after it.
        store(id_of(CH_MUTE_GROUP, 2, PC_MG_ON), 0);
    }
}

TEST_F(panel_test, solo_keys_switch_both_words_and_dca_solo_is_a_plain_word)
{
    // Every solo starts off, except input 3 with its top flag bit and DCA 2 with a level, so the
    // writes below show which bits survive a switch.
    for (unsigned d = 0; d < DCA_COUNT; d++)
        store(dca(d, PC_DCA_SOLO), 0);
    store(out(16, PC_OUT_SOLO), 0);
    store(out(17, PC_OUT_SOLO2), 0);
    store(in(2, PC_IN_SOLO), 0x8000);
    store(in(2, PC_IN_SOLO2), 0x8000);
    store(dca(1, PC_DCA_SOLO), 1200);
    panel_key(KEY_SOLO + 2);
    panel_run(30);
    // The channel keeps its flag bits; every soloed DCA goes off.
    EXPECT_EQ(take_pairs(MSG_WRITE), (pair_list {{in(2, PC_IN_SOLO), 0x8000 | 1200},
                                                 {in(2, PC_IN_SOLO2), 0x8000 | 1200},
                                                 {dca(1, PC_DCA_SOLO), 0}}));
    // Layer 3 (index 2): slots 3..6 are DCA 1..4. A DCA reported with bit 14 set
    // reads as off and comes on as a plain 1200, after every other solo went off.
    panel_key(KEY_LAYER + 2);
    panel_run(30);
    // Stored after the layer change, so the layer switch's own traffic is not part of the next
    // take.
    store(dca(0, PC_DCA_SOLO), 0x4000);
    drop_frames();
    // Slot 3 on this layer is DCA 1, which is dca(0). Input 3's words fall back to the bare flag
    // 0x8000, and the DCA is written as a plain 1200.
    panel_key(KEY_SOLO + 3);
    panel_run(30);
    EXPECT_EQ(take_pairs(MSG_WRITE), (pair_list {{in(2, PC_IN_SOLO), 0x8000},
                                                 {in(2, PC_IN_SOLO2), 0x8000},
                                                 {dca(0, PC_DCA_SOLO), 1200}}));
    // A second press switches the same DCA off with one write and leaves the other words alone.
    panel_key(KEY_SOLO + 3);
    panel_run(30);
    EXPECT_EQ(take_pairs(MSG_WRITE), (pair_list {{dca(0, PC_DCA_SOLO), 0}}));
}

TEST_F(panel_test, empty_slot_passes_the_key_to_the_pages)
{
    // Layer 3 (index 2) starts with three empty slots: nothing is written.
    panel_key(KEY_LAYER + 2);
    panel_run(30);
    drop_frames();
    panel_key(KEY_MUTE + 0);
    panel_key(KEY_SOLO + 1);
    panel_run(30);
    EXPECT_TRUE(take_pairs(MSG_WRITE).empty());
}

// ---- layers and motor faders

TEST_F(panel_test, layer_key_sends_all_14_positions_and_the_led_words_within_100_ms)
{
    store(in(13, PCODE_FADER), 1000);
    // Input 27 sits in slot 7 on layer 2, so this word checks that bits above the position are cut
    // off and 900 is sent.
    store(in(26, PCODE_FADER), 0x4000 | 900);
    store(out(16, PCODE_FADER), 1100);
    panel_key(KEY_LAYER + 1);
    EXPECT_EQ(current_layer, 1);
    panel_run(100);
    pair_list panel = take_pairs(MSG_PANEL_VALUES);
    // Layer 2: inputs 14..20 in slots 0..6, inputs 27, 29, 33 (stereo) in 7..9,
    // three empty slots; the main fader at 13.
    EXPECT_TRUE(has_pair(panel, PANEL_ID_BASE + 0, 1000));
    EXPECT_TRUE(has_pair(panel, PANEL_ID_BASE + 7, 900)) << "top bits are not a position";
    EXPECT_TRUE(has_pair(panel, PANEL_ID_BASE + 10, 0));
    EXPECT_TRUE(has_pair(panel, PANEL_ID_BASE + 12, 0));
    EXPECT_TRUE(has_pair(panel, PANEL_ID_BASE + 13, 1100));
    // Counts every pair with an id in PANEL_ID_BASE..PANEL_ID_BASE + 13, so a missing or repeated
    // position fails.
    int positions = 0;
    for (const auto &p : panel)
        positions += p.first >= PANEL_ID_BASE && p.first <= PANEL_ID_BASE + 13;
    EXPECT_EQ(positions, 14);
    // The layer LEDs: 59 and the second row of 13.
    EXPECT_TRUE(led_get(LED_LAYER + 1));
    EXPECT_FALSE(led_get(LED_LAYER + 0));
    EXPECT_TRUE(led_get(LED_LAYER_ROW + 13));
    EXPECT_FALSE(led_get(LED_LAYER_ROW));
    // LED n is carried in word n / 16, the word is sent with its id offset by that index.
    EXPECT_TRUE(
        has_pair(panel, LED_ID_BASE + (LED_LAYER + 1) / 16, led_word((LED_LAYER + 1) / 16)));
}

TEST_F(panel_test, panel_fader_move_writes_the_parameter_and_is_not_echoed_back)
{
    store(in(3, PCODE_FADER), 1200);
    panel_fader(3, 800);
    panel_run(100);
    EXPECT_EQ(take_pairs(MSG_WRITE), (pair_list {{in(3, PCODE_FADER), 800}}));
    // An empty pending entry for position 3 means the fader the user moved is not driven back.
    EXPECT_FALSE(queue_has(&panel_pending, 3));
    // The main fader is position 13; a touch-screen write is mirrored to the panel.
    panel_fader(13, 1000);
    panel_run(30);
    EXPECT_TRUE(has_pair(take_pairs(MSG_WRITE), out(16, PCODE_FADER), 1000));
    // param_set, unlike the quiet set, is a local change, and position 4 is sent to the motor
    // fader.
    param_set(in(4, PCODE_FADER), 700);
    panel_run(30);
    EXPECT_TRUE(has_pair(take_pairs(MSG_PANEL_VALUES), PANEL_ID_BASE + 4, 700));
}

TEST_F(panel_test, panel_fader_position_is_not_sent)
{
    store(in(3, PCODE_FADER), 1200);
    panel_fader(3, 800);
    panel_run(200);
    pair_list panel = take_pairs(MSG_PANEL_VALUES);
    EXPECT_FALSE(has_id(panel, PANEL_ID_BASE + 3));
}

TEST_F(panel_test, fader_events_that_do_nothing)
{
    // Positions 14 and 30 are past the 14 fader positions 0..13, so they write nothing.
    panel_fader(14, 500); // position 14 carries no fader
    panel_fader(30, 500);
    panel_key(KEY_LAYER + 2);
    panel_run(30);
    drop_frames();
    panel_fader(0, 500); // an empty slot
    panel_run(30);
    EXPECT_TRUE(take_pairs(MSG_WRITE).empty());
}

TEST_F(panel_test, panel_position_table)
{
    // Only layer 0's inputs and the main output map to positions; any other id or code gives -1.
    EXPECT_EQ(panel_position(out(16, PCODE_FADER)), 13);
    EXPECT_EQ(panel_position(in(0, PCODE_FADER)), 0);
    EXPECT_EQ(panel_position(in(12, PCODE_FADER)), 12);
    EXPECT_EQ(panel_position(in(13, PCODE_FADER)), -1); // layer 2
    EXPECT_EQ(panel_position(in(0, PCODE_MUTE)), -1);   // not a fader
    EXPECT_EQ(panel_position(fx(0, PCODE_FADER)), -1);
}

// ---- encoders

TEST_F(panel_test, encoders_0_and_1_step_the_effect_returns_and_zero_does_nothing)
{
    store(fx(0, PC_FX_FADER), 1200);
    store(fx(1, PC_FX_FADER), 1200);
    panel_encoder(0, 1);
    // uint16_t(-1) is 0xFFFF, a one-step move downward; the zero step must add no third write.
    panel_encoder(1, uint16_t(-1));
    panel_encoder(0, 0);
    panel_run(30);
    pair_list w = take_pairs(MSG_WRITE);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].first, fx(0, PC_FX_FADER));
    EXPECT_GT(w[0].second, 1200);
    EXPECT_EQ(w[1].first, fx(1, PC_FX_FADER));
    EXPECT_LT(w[1].second, 1200);
}

// ---- lock modes

TEST_F(panel_test, long_lock_key_sets_mode_2_with_led_57_blinking_and_only_that_key_passes)
{
    panel_key(KEY_LOCK | KEY_LONG);
    EXPECT_EQ(lock_mode, 2);
    panel_run(30);
    EXPECT_TRUE(has_pair(take_pairs(MSG_WRITE), ID_LOCK_MODE, 2));
    EXPECT_TRUE(lock_blink_running());
    EXPECT_TRUE(lock_mask_shown());
    bool first = led_get(LED_LOCK);
    // The lock LED changes state between samples 200 ms apart and is back after another 200 ms.
    panel_run(200);
    EXPECT_NE(led_get(LED_LOCK), first);
    panel_run(200);
    EXPECT_EQ(led_get(LED_LOCK), first);
    // Short 57, mutes, faders and encoders do nothing.
    panel_key(KEY_LOCK);
    panel_key(KEY_MUTE);
    panel_fader(0, 100);
    panel_encoder(0, 1);
    panel_run(30);
    EXPECT_EQ(lock_mode, 2);
    // Only the fader id is checked, as the shown key and encoder must not reach the store either.
    EXPECT_FALSE(has_id(take_pairs(MSG_WRITE), in(0, PCODE_FADER)));
    panel_key(KEY_LOCK | KEY_LONG);
    EXPECT_EQ(lock_mode, 0);
    EXPECT_FALSE(lock_blink_running());
    EXPECT_FALSE(led_get(LED_LOCK));
    EXPECT_FALSE(lock_mask_shown());
}

TEST_F(panel_test, lock_mode_1_passes_exactly_the_solo_player_brief_lock_and_layer_keys)
{
    lock_mode_set(1);
    // Checks every plain key number 0..127, so a key added to or dropped from the mode-1 list
    // fails here.
    for (int k = 0; k < 128; k++) {
        bool expect =
            (k >= 32 && k <= 47) || k == 54 || k == 55 || k == 57 || k == 59 || k == 60 || k == 61;
        EXPECT_EQ(panel_key_passes(uint16_t(k)), expect) << k;
    }
    // A long press of 57 in mode 1 passes the filter and changes nothing.
    panel_key(KEY_LOCK | KEY_LONG);
    EXPECT_EQ(lock_mode, 1);
    lock_mode_set(2);
    for (int k = 0; k < 128; k++) {
        EXPECT_FALSE(panel_key_passes(uint16_t(k))) << k;
        // In mode 2 every short key is refused, and of the long keys only the lock key passes.
        EXPECT_EQ(panel_key_passes(uint16_t(k | KEY_LONG)), k == KEY_LOCK) << k;
    }
    lock_mode_set(0);
}

TEST_F(panel_test, lock_mode_1_mask_says_why_and_its_button_unlocks)
{
    panel_key(KEY_LOCK);
    EXPECT_EQ(lock_mode, 1);
    EXPECT_TRUE(led_get(LED_LOCK));
    ASSERT_TRUE(lock_mask_shown());
    gui::obj *button = lock_mask_unlock_button();
    ASSERT_NE(button, nullptr);
    drop_frames();
    gui::obj_send(button, gui::ev_clicked);
    panel_run(30);
    EXPECT_EQ(lock_mode, 0);
    EXPECT_FALSE(block_input_shown());
    EXPECT_TRUE(has_pair(take_pairs(MSG_WRITE), ID_LOCK_MODE, 0));
    // The supervision check keeps the same mask.
    lock_mode_set(1);
    // Calling the update directly, as the supervision check does, must leave the mask shown.
    lock_mask_update();
    EXPECT_TRUE(lock_mask_shown());
    lock_mode_set(0);
    lock_mask_update();
    EXPECT_FALSE(block_input_shown());
}

TEST_F(panel_test, lock_mode_1_leaves_the_player_page_usable)
{
    panel_key(KEY_PLAYER);
    panel_run(30);
    EXPECT_EQ(panel_page_shown(), PAGE_PLAYER);
    EXPECT_TRUE(led_get(LED_PLAYER));
    lock_mode_set(1);
    EXPECT_FALSE(block_input_shown());
    lock_mode_set(0);
}

TEST_F(panel_test, read_finished_sets_the_mode_from_5140)
{
    ASSERT_NE(g_store_hooks.lock_mode_apply, nullptr);
    g_store_hooks.lock_mode_apply(2);
    EXPECT_EQ(lock_mode, 2);
    EXPECT_TRUE(lock_blink_running());
    g_store_hooks.lock_mode_apply(0);
    EXPECT_EQ(lock_mode, 0);
    EXPECT_FALSE(lock_blink_running());
}

TEST_F(panel_test, lock_dialog_blocks_keys_faders_and_encoders)
{
    // SetUp copies the wired hooks back in, so this always-true lambda lasts only for this test.
    g_store_hooks.lock_dialog_active = [] { return true; };
    store(in(0, PCODE_MUTE), 1);
    panel_key(KEY_MUTE);
    panel_key(KEY_LOCK);
    panel_fader(0, 100);
    panel_encoder(0, 1);
    panel_run(30);
    EXPECT_TRUE(take_pairs(MSG_WRITE).empty());
    EXPECT_EQ(lock_mode, 0);
}

// ---- scene keys

int confirm_calls;
bool confirm_is_call;
int confirm_scene, confirm_arg;
void (*confirm_done)(int);

void fake_confirm(bool is_call, int scene, void (*done)(int), int arg)
{
    confirm_calls++;
    confirm_is_call = is_call;
    confirm_scene = scene;
    confirm_done = done;
    confirm_arg = arg;
}

TEST_F(panel_test, scene_keys_confirm_then_blink_and_keys_wait_for_the_blink)
{
    g_shell.scene_confirm = fake_confirm;
    confirm_calls = 0;
    panel_key(KEY_SCENE + 1);
    EXPECT_EQ(confirm_calls, 1);
    EXPECT_TRUE(confirm_is_call);
    // Scene key offset 1 asks for scene 2, and a long press asks the same scene with is_call
    // false.
    EXPECT_EQ(confirm_scene, 2);
    panel_key(uint16_t(KEY_SCENE + 1) | KEY_LONG);
    EXPECT_EQ(confirm_calls, 2);
    EXPECT_FALSE(confirm_is_call);
    EXPECT_EQ(confirm_scene, 2);
    EXPECT_FALSE(scene_blink_running()) << "nothing blinks before the user confirms";
    // The current scene is stored before the confirmation ends, so the LED left lit after the
    // blink can be checked.
    store(ID_CUR_SCENE, 3);
    confirm_done(confirm_arg);
    EXPECT_TRUE(scene_blink_running());
    store(in(0, PCODE_MUTE), 1);
    panel_key(KEY_MUTE); // ignored while the blink runs
    bool lit = false;
    // Samples the LED every 200 ms over 2000 ms, which sees it lit at least once and outlasts the
    // blink.
    for (int t = 0; t < 10; t++) {
        panel_run(200);
        lit = lit || led_get(LED_SCENE + 1);
    }
    EXPECT_TRUE(lit);
    EXPECT_FALSE(scene_blink_running());
    EXPECT_FALSE(led_get(LED_SCENE + 1));
    EXPECT_TRUE(led_get(LED_SCENE + 2)) << "the current scene's LED";
    EXPECT_FALSE(has_id(take_pairs(MSG_WRITE), in(0, PCODE_MUTE)));
}

TEST_F(panel_test, scene_key_opens_the_real_confirmation)
{
    panel_key(KEY_SCENE);
    EXPECT_NE(scene_confirm_menu(), nullptr);
}

// ---- LED table

TEST_F(panel_test, page_leds_follow_the_page_shown)
{
    panel_key(KEY_BRIEF);
    panel_run(30);
    EXPECT_TRUE(led_get(LED_BRIEF));
    EXPECT_FALSE(led_get(LED_SETTINGS));
    panel_key(KEY_SETTINGS);
    panel_run(30);
    EXPECT_TRUE(led_get(LED_SETTINGS));
    EXPECT_FALSE(led_get(LED_BRIEF));
    panel_key(KEY_SELECT + 4); // input 5's page
    panel_run(30);
    EXPECT_TRUE(led_get(4));
    EXPECT_FALSE(led_get(LED_SETTINGS));
    panel_key(KEY_MAIN);
    panel_run(30);
    EXPECT_TRUE(led_get(LED_MAIN_PAGE));
    EXPECT_FALSE(led_get(4));
}

TEST_F(panel_test, refresh_all_sends_every_word_in_frames_of_62_pairs)
{
    led_refresh_all();
    panel_run(60);
    std::vector<pair_list> frames = take_panel_frames();
    std::vector<pair_list> leds;
    // Only frames whose first id is an LED word count, which leaves out fader position frames.
    for (const auto &f : frames)
        if (!f.empty() && f[0].first >= LED_ID_BASE)
            leds.push_back(f);
    // 62 + 39 makes 101 words, running from LED_ID_BASE to the last LED word.
    ASSERT_EQ(leds.size(), 2u);
    EXPECT_EQ(leds[0].size(), 62u);
    EXPECT_EQ(leds[1].size(), 39u);
    EXPECT_EQ(leds[0][0].first, LED_ID_BASE);
    EXPECT_EQ(leds[1].back().first, LED_ID_BASE + LED_WORDS - 1);
}

TEST_F(panel_test, mute_group_led_blinks_while_a_group_is_on)
{
    for (unsigned g = 0; g < 4; g++)
        store(id_of(CH_MUTE_GROUP, g, PC_MG_ON), 0);
    param_set(id_of(CH_MUTE_GROUP, 1, PC_MG_ON), 1);
    panel_run(60);
    bool seen_on = false, seen_off = false;
    // Four samples 500 ms apart must see group 2's LED both lit and dark, while group 1's stays
    // dark.
    for (int t = 0; t < 4; t++) {
        panel_run(500);
        (led_get(LED_GROUP + 1) ? seen_on : seen_off) = true;
        EXPECT_FALSE(led_get(LED_GROUP + 0));
    }
    EXPECT_TRUE(seen_on && seen_off);
    param_set(id_of(CH_MUTE_GROUP, 1, PC_MG_ON), 0);
    // 600 ms is longer than one sample period, so the blink has stopped and every group LED is
    // off.
    panel_run(600);
    for (int g = 0; g < 4; g++)
        EXPECT_FALSE(led_get(LED_GROUP + g));
}

TEST_F(panel_test, nothing_goes_out_without_take_over_or_a_local_datacenter)
{
    g_store_options.take_over_panel = false;
    led_refresh_all();
    panel_refresh_faders();
    panel_run(100);
    EXPECT_TRUE(take_pairs(MSG_PANEL_VALUES).empty());
    // Set back by hand as well as by SetUp, so a failing check does not leave later code here with
    // it off.
    g_store_options.take_over_panel = true;
}

} // namespace

namespace {

int brightness(gui::color c) { return (c >> 11) + ((c >> 5) & 0x3F) / 2 + (c & 0x1F); }

// The lock is visible: the window dims behind the card.
TEST_F(panel_test, lock_mask_dims_the_window)
{
    panel_run(100);
    int before = 0, after = 0;
    // Thirty-two samples along row 150, from x = 10 to 1250 in steps of 40.
    for (int x = 10; x < 1270; x += 40)
        before += brightness(gui::headless_pixel(test_display(), gui::coord(x), 150));
    lock_mode_set(1);
    panel_run(100);
    for (int x = 10; x < 1270; x += 40)
        after += brightness(gui::headless_pixel(test_display(), gui::coord(x), 150));
    // The mask must take away more than a quarter of the summed brightness.
    EXPECT_LT(after, before * 3 / 4);
    lock_mode_set(0);
}

} // namespace

namespace {

// TAKE_OVER_PANEL=yes in the program's ini file switches take over on; any
// other value leaves the option as the command line and dialog set it.
TEST_F(panel_test, take_over_panel_from_the_ini_file)
{
    for (const char *value : {"no", "yes"}) {
        // Written in the working directory, which panel_app_start made the temporary one.
        FILE *f = std::fopen("nativecfg.ini", "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "[app]\nTAKE_OVER_PANEL=%s\n", value);
        std::fclose(f);
        g_store_options.take_over_panel = false;
        panel_install();
        // "yes" turns the option on; "no" leaves the false set just before.
        EXPECT_EQ(g_store_options.take_over_panel, value[0] == 'y') << value;
    }
    std::remove("nativecfg.ini");
    g_store_options.take_over_panel = true;
}

} // namespace
