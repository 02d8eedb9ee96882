// The player page in the headless display against the simulated media module
// in-process: its actions as exact code-43 payloads, the play list cache and the
// walk, ownership, browsing, and its goldens.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/media/media.h"
#include "app/media/playlist_file.h"
#include "app/page.h"
#include "app/pages/player_page.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "app/widgets/buttons.h"
#include "app/widgets/disc.h"
#include "app/widgets/play_list.h"
#include "gui/anim.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "sim/sim_media.h"
#include "tests/app/app_fixture.h"
#include "tests/console/console_fixture.h"
#include "tests/gui/golden.h"
#include "tests/media/media_fixture.h"

namespace {

using bytes = std::vector<uint8_t>;

std::string disk_dir;      // the module's folder
std::string playlist_file; // the page's playlist.json
sim_media *module;
std::vector<bytes> to_ui;    // frames from the module, not yet delivered
std::vector<bytes> commands; // code-43 payloads sent
std::vector<std::pair<int, int>> writes;
bool module_quiet_for_ui; // reports are dropped (the module seems gone)

int link_out(const uint8_t *f, int n)
{
    if (n >= 5 && f[2] == MSG_MEDIA_43) {
        bytes p(f + 3, f + n - 2);
        commands.push_back(p);
        if (module)
            sim_media_command(module, p.data(), int(p.size()), test_now);
    } else if (n >= 5 && f[2] == MSG_WRITE) {
        for (int i = 3; i + 4 <= n - 2; i += 4)
            writes.emplace_back(frame_get16(f + i), frame_get16(f + i + 2));
    }
    return n;
}

void module_out(void *, bool, const uint8_t *frame, int length)
{
    if (!module_quiet_for_ui)
        to_ui.emplace_back(frame, frame + length);
}

// The program's passes with the module beside it, `ms` of test time.
void run(uint32_t ms)
{
    g_link.send = link_out;
    for (uint32_t t = 0; t < ms; t += 5) {
        advance(5);
        if (module)
            sim_media_tick(module, test_now);
        std::vector<bytes> in;
        in.swap(to_ui);
        for (const bytes &f : in)
            media_on_report(f.data(), int(f.size()));
        sync_loop_pass(test_now);
        media_step();
    }
}

template <class F> bool run_until(F done, uint32_t limit_ms)
{
    for (uint32_t t = 0; t < limit_ms; t += 20) {
        if (done())
            return true;
        run(20);
    }
    return done();
}

void make_disk(const std::string &root)
{
    namespace fs = std::filesystem;
    fs::remove_all(root);
    const char *files[] = {"Live Set/Intro.mp3",
                           "Live Set/Opening.mp3",
                           "Live Set/Encore.flac",
                           "Studio/Take 1.wav",
                           "Studio/Take 2.wav",
                           "Studio/Demos/Sketch.mp3",
                           "Ambient \xF0\x9F\x8E\xA7/Drift.ape",
                           "Welcome.mp3"};
    for (const char *f : files) {
        fs::create_directories(fs::path(root + "/" + f).parent_path());
        make_file(root + "/" + f, 4000);
    }
    fs::create_directories(root + "/Empty");
}

// Starts the program once, with the module over a small disk and a play list
// file that already lists all of it.
void start()
{
    static bool started;
    if (started)
        return;
    started = true;
    disk_dir = fresh_dir("player_disk");
    make_disk(disk_dir);
    playlist_file = fresh_dir("player_cache") + "/playlist.json";
    play_list cached;
    for (const char *folder : {"Welcome", "Live Set"}) {
        play_folder f {};
        std::snprintf(f.name, sizeof f.name, "%s", folder);
        for (int i = 0; i < 4; i++) {
            play_file x {};
            x.location = uint32_t(1000 + i);
            std::snprintf(x.name, sizeof x.name, "%s %d.mp3", folder, i + 1);
            f.files.push_back(x);
        }
        cached.folders.push_back(f);
    }
    ASSERT_TRUE(playlist_save(playlist_file.c_str(), cached));
    player_set_playlist_path(playlist_file.c_str());
    console_app_start();
    module = sim_media_create(disk_dir.c_str());
    sim_media_set_output(module, module_out, nullptr);
}

void show_player()
{
    navigate(g_shell.root, PAGE_PLAYER, true);
    run(20);
}

// The program stays up until the process ends: the tone-arm's swing must not be
// left in flight then (the leak checker would see the animation record).
struct disc_env : ::testing::Environment {
    void TearDown() override
    {
        if (player_disc())
            gui::anim_cancel(player_disc(), nullptr);
    }
};
const ::testing::Environment *env = ::testing::AddGlobalTestEnvironment(new disc_env);

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        start();
        module_quiet_for_ui = false;
        show_player();
        run(600);
        commands.clear();
        writes.clear();
    }
    std::vector<bytes> take_commands()
    {
        std::vector<bytes> out;
        out.swap(commands);
        return out;
    }
    std::string label(gui::obj *l) { return gui::label_text(l); }
};

std::string gui_label(gui::obj *l) { return gui::label_text(l); }

// ---- the play list: cached, then walked

TEST(PlayerList, CachedListIsUsedWhileTheTotalMatchesThenAWalkReplacesIt)
{
    start();
    show_player();
    // The file lists 8 files and the disk has 8: no walk, the cached list is shown
    // and the module is told to resume.
    ASSERT_TRUE(run_until(
        [] { return player_cached_count() == 8 && list_count(player_folder_list()) == 2; }, 5000));
    EXPECT_FALSE(scan_running());
    bool resumed = false;
    for (const bytes &c : commands)
        resumed |= c == bytes {0x05, 0x00, 0xD0};
    EXPECT_TRUE(resumed);
    EXPECT_STREQ(list_row_at(player_folder_list(), 1)->text, "Live Set");
    EXPECT_STREQ(list_row_at(player_folder_list(), 1)->suffix, "(4)");

    // A recording adds a file: the totals differ and the disk is walked again.
    commands.clear();
    player_select_source(MEDIA_SRC_RECORDER);
    run(3100);
    player_action_run(PLAYER_RECORD);
    run(2100);
    EXPECT_EQ(media_state()->player_state, 5);
    EXPECT_EQ(gui_label(flat_button_label(player_record_button())), lang_text("保存"));
    player_action_run(PLAYER_RECORD);
    run(2100);
    EXPECT_EQ(media_state()->player_state, 1);
    EXPECT_EQ(sim_media_total(module), 9);
    player_select_source(MEDIA_SRC_DISK);
    ASSERT_TRUE(run_until([] { return scan_running(); }, 8000));
    ASSERT_TRUE(run_until([] { return !scan_running(); }, 60000));
    EXPECT_EQ(player_cached_count(), 9);
    EXPECT_EQ(scan_alloc_count, 0);
    play_list written;
    long size;
    ASSERT_EQ(playlist_load(playlist_file.c_str(), &written, &size), PLAYLIST_OK);
    EXPECT_EQ(playlist_file_count(written), 9);
    // Rows: files of the root (folder "ROOT"), then each folder with files.
    std::vector<std::string> rows;
    for (int i = 0; i < list_count(player_folder_list()); i++)
        rows.push_back(list_row_at(player_folder_list(), i)->text);
    EXPECT_EQ(rows, (std::vector<std::string> {"ROOT", "Ambient \xF0\x9F\x8E\xA7", "Live Set",
                                               "Studio", "Demos"}));
    std::filesystem::remove(disk_dir + "/REC0001.WAV");
}

TEST_F(Player, ActionsSendExactPayloads)
{
    ASSERT_TRUE(player_active());
    struct {
        player_action action;
        bytes payload;
    } cases[] = {
        {PLAYER_PREVIOUS, {0x00, 0x00, 0xA4}}, {PLAYER_NEXT, {0x00, 0x00, 0xA6}},
        {PLAYER_REPEAT, {0x00, 0x00, 0xAA}},   {PLAYER_RECORD, {0x00, 0x00, 0xE0}},
        {PLAYER_BT_PLAY, {0x00, 0x00, 0xA2}},  {PLAYER_BT_PREVIOUS, {0x00, 0x00, 0xA4}},
        {PLAYER_BT_NEXT, {0x00, 0x00, 0xA6}},
    };
    for (auto &c : cases) {
        module_quiet_for_ui = true; // the module must not change what the page sends
        player_action_run(c.action);
        EXPECT_EQ(take_commands(), std::vector<bytes>({c.payload})) << int(c.action);
    }
    module_quiet_for_ui = false;
    struct {
        int source;
        bytes payload;
    } sources[] = {
        {MEDIA_SRC_DISK, {0x00, 0x00, 0xA8}},
        {MEDIA_SRC_RECORDER, {0x00, 0x00, 0xC8}},
        {MEDIA_SRC_BLUETOOTH, {0x00, 0x00, 0xC7}},
        {MEDIA_SRC_USB_AUDIO, {0x00, 0x00, 0xB5}},
        {10, {0x01, 0x00, 0xC3}},
        {522, {0x03, 0x00, 0xC3}},
        {-1, {}},
    };
    for (auto &s : sources) {
        player_select_source(s.source);
        auto sent = take_commands();
        if (s.payload.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(sent, std::vector<bytes>({s.payload})) << s.source;
        }
        if (s.source > 0) {
            EXPECT_EQ(player_panel_source(), s.source);
        }
    }
    player_select_source(MEDIA_SRC_DISK);
    run(3100);
    // Play or pause by the module's state.
    take_commands();
    player_action_run(PLAYER_PLAY_PAUSE);
    EXPECT_EQ(take_commands(), std::vector<bytes>({{0x00, 0x00, 0xA0}}));
    ASSERT_TRUE(run_until([] { return media_state()->player_state == 2; }, 3000));
    player_action_run(PLAYER_PLAY_PAUSE);
    EXPECT_EQ(take_commands(), std::vector<bytes>({{0x00, 0x00, 0xA1}}));
}

TEST_F(Player, PlayingFollowsTheModule)
{
    player_select_source(MEDIA_SRC_DISK);
    run(3100);
    player_action_run(PLAYER_PLAY_PAUSE);
    ASSERT_TRUE(run_until([] { return media_state()->player_state == 2; }, 3000));
    run(2500);
    EXPECT_TRUE(disc_playing(player_disc()));
    std::string t = gui_label(player_time_label());
    EXPECT_NE(t, "00:00");
    player_action_run(PLAYER_PLAY_PAUSE);
    ASSERT_TRUE(run_until([] { return media_state()->player_state == 3; }, 3000));
    run(200);
    EXPECT_FALSE(disc_playing(player_disc()));
}

TEST_F(Player, SecondTapWithinASecondPlaysOnlyTheSecondFile)
{
    int live = -1;
    for (int i = 0; i < list_count(player_folder_list()); i++)
        if (std::string(list_row_at(player_folder_list(), i)->text) == "Live Set")
            live = i;
    ASSERT_GE(live, 0);
    player_tap_row(live);
    EXPECT_EQ(gui_label(player_path_label()), "Live Set");
    ASSERT_TRUE(gui::obj_has_flag(player_folder_list(), gui::flag_hidden));
    ASSERT_GE(list_count(player_file_list()), 2);
    take_commands();
    player_tap_row(0);
    run(500);
    player_tap_row(1);
    run(1100);
    auto sent = take_commands();
    int plays = 0;
    for (const bytes &c : sent)
        if (c.size() == 9 && c[6] == 0x01)
            plays++;
    EXPECT_EQ(plays, 1);
    player_action_run(PLAYER_LEAVE_FOLDER);
    EXPECT_EQ(gui_label(player_path_label()), "/");
}

TEST_F(Player, AnotherClientsClaimLocksThePageAndItsCommands)
{
    // Another client owns the player: bit 15 of 5282 with foreign words, 5290 set.
    param_set_quiet(5282, 0x8000 | 0x0105);
    param_set_quiet(5283, 4242);
    param_set_quiet(5286, 0x0101);
    param_set_quiet(5287, 1111);
    param_set_quiet(5290, 1);
    page_param(g_shell.root, 5290, 1, true, true);
    run(40);
    EXPECT_FALSE(player_active());
    EXPECT_FALSE(gui::obj_has_flag(player_in_use_overlay(), gui::flag_hidden));
    take_commands();
    player_action_run(PLAYER_NEXT);
    player_select_source(MEDIA_SRC_BLUETOOTH);
    EXPECT_TRUE(take_commands().empty());
    // Shown again while the module has no source: it is not switched.
    navigate(g_shell.root, PAGE_LAYER, true);
    module_quiet_for_ui = true;
    run(4200); // the module falls silent: source 0
    module_quiet_for_ui = false;
    take_commands();
    show_player();
    EXPECT_TRUE(take_commands().empty());
    EXPECT_FALSE(player_active());
    // The owner lets go.
    param_set_quiet(5282, 0);
    param_set_quiet(5290, 0);
    navigate(g_shell.root, PAGE_LAYER, true);
    show_player();
    EXPECT_TRUE(player_active());
    EXPECT_TRUE(gui::obj_has_flag(player_in_use_overlay(), gui::flag_hidden));
}

// The device reports fewer songs than the walk finds: the walk is cancelled from
// inside "file found" (the page must not touch the freed folder then), nothing is
// cached, and no new walk starts by itself.
TEST_F(Player, ScanExceptionEndsTheWalkWithoutLoopingOrCaching)
{
    player_select_source(MEDIA_SRC_DISK);
    run(3100);
    player_action_run(PLAYER_REFRESH);
    int cached_before = player_cached_count();
    EXPECT_EQ(cached_before, 0);
    std::string before;
    {
        std::ifstream f(playlist_file);
        before.assign(std::istreambuf_iterator<char>(f), {});
    }
    // The module claims 3 songs; the disk holds 8.
    auto lie = [] {
        uint8_t c[12] = {2, 2, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0x10};
        uint8_t f[24];
        int n = frame_build(f, sizeof f, MSG_MEDIA, c, 12);
        media_on_report(f, n);
    };
    lie();
    ASSERT_TRUE(scan_running());
    for (int i = 0; i < 400 && scan_running(); i++) {
        run(10);
        lie();
    }
    EXPECT_FALSE(scan_running());
    EXPECT_EQ(scan_alloc_count, 0);
    EXPECT_EQ(player_cached_count(), 0);
    for (int i = 0; i < 20; i++) {
        lie();
        run(100);
        EXPECT_FALSE(scan_running());
    }
    std::ifstream f(playlist_file);
    std::string after((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(after, before);
    // The user asks again: the walk runs (and, with the true count, finishes).
    player_action_run(PLAYER_REFRESH);
    ASSERT_TRUE(run_until([] { return scan_running(); }, 3000));
    ASSERT_TRUE(run_until([] { return !scan_running(); }, 60000));
    EXPECT_EQ(player_cached_count(), 8);
}

// The disk is pulled in the middle of a walk: the walk ends and its partial list
// is not kept as the cache.
TEST_F(Player, DiskPulledDuringAWalkKeepsNoPartialList)
{
    player_select_source(MEDIA_SRC_DISK);
    run(3100);
    player_action_run(PLAYER_REFRESH);
    ASSERT_TRUE(
        run_until([] { return scan_running() && list_count(player_folder_list()) >= 2; }, 20000));
    std::string reply;
    sim_media_control(module, "unplug", &reply);
    ASSERT_TRUE(run_until([] { return !scan_running(); }, 3000));
    EXPECT_EQ(scan_alloc_count, 0);
    EXPECT_EQ(player_cached_count(), 0);
    EXPECT_EQ(list_count(player_folder_list()), 0);
    sim_media_control(module, "plug", &reply);
    ASSERT_TRUE(run_until([] { return !scan_running() && player_cached_count() == 8; }, 60000));
}

// ---- goldens of the main states, from exact reports (the module kept quiet)

void report(std::initializer_list<uint8_t> content)
{
    uint8_t c[12] = {};
    int i = 0;
    for (uint8_t b : content)
        c[i++] = b;
    uint8_t f[24];
    int n = frame_build(f, sizeof f, MSG_MEDIA, c, 12);
    media_on_report(f, n);
}

class PlayerGolden : public Player {
protected:
    void SetUp() override
    {
        Player::SetUp();
        // A fresh walk of the disk, then the module falls quiet and the test
        // speaks for it.
        player_select_source(MEDIA_SRC_DISK);
        run(3100);
        player_action_run(PLAYER_REFRESH);
        ASSERT_TRUE(run_until([] { return scan_running(); }, 3000));
        ASSERT_TRUE(run_until([] { return !scan_running(); }, 60000));
        module_quiet_for_ui = true;
        run(3100); // past the hold of any command
    }
    void TearDown() override
    {
        module_quiet_for_ui = false;
        run(600);
        Player::TearDown();
    }
    void check(const char *name)
    {
        run(700);                           // animations settle
        disc_set_angle(player_disc(), 300); // where it turned to depends on earlier tests
        gui::display_refresh(test_display());
        EXPECT_EQ(guitest::golden_check_in("tests/media/golden", test_display(), name), "");
    }
};

TEST_F(PlayerGolden, PlayingFromTheList)
{
    // Song 3 of 8 ("Live Set/Encore.flac" has the list's third file), 01:23 of 03:45.
    const play_file *f = nullptr;
    for (int r = 0; r < list_count(player_folder_list()); r++)
        if (std::string(list_row_at(player_folder_list(), r)->text) == "Live Set")
            player_tap_row(r);
    ASSERT_GE(list_count(player_file_list()), 3);
    (void)f;
    player_action_run(PLAYER_LEAVE_FOLDER);
    report({2, 2, 2, 0, 0, 8, 0, 3, 0, 1, 23, 0x50});
    report({0x80, 23, 3, 45, 0, 0, 0, 0});
    check("player_list");
}

TEST_F(PlayerGolden, RecorderRecording)
{
    report({2, 5, 5, 0, 0, 0, 0, 0, 0, 0, 7, 0});
    report({2, 5, 5, 0, 0, 0, 0, 0, 0, 0, 7, 0});
    check("player_recorder");
    report({2, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(PlayerGolden, BluetoothConnected)
{
    report({2, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    check("player_bluetooth");
}

TEST_F(PlayerGolden, InUseByAnotherClient)
{
    param_set_quiet(5282, 0x8000 | 0x0105);
    param_set_quiet(5286, 0x0101);
    param_set_quiet(5290, 1);
    page_param(g_shell.root, 5290, 1, true, true);
    check("player_in_use");
    param_set_quiet(5282, 0);
    param_set_quiet(5290, 0);
    navigate(g_shell.root, PAGE_LAYER, true);
    show_player();
}

} // namespace
