/*
 * Starts the whole program once in a temporary working directory, stores every outgoing frame in a
 * shared list, and advances test time in fixed steps. The frame readers empty that list, so each
 * take sees only the frames sent since the last take or drop. The hooks captured after start-up
 * are copied back in every SetUp, so a test may replace a hook without it carrying into later
 * tests.
 */
#include "panel_fixture.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "../app/app_fixture.h"
#include "app/app_state.h"
#include "app/overlay.h"
#include "app/page.h"
#include "app/panel/panel.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/scenes/scene_ops.h"
#include "app/shell_hooks.h"
#include "app/startup.h"
#include "app/supervise.h"
#include "gui/obj.h"
#include "platform/resdisk.h"

namespace {

std::vector<std::vector<uint8_t>> sent;

// Reports all n bytes as written, so the program sees every send succeed.
int record(const uint8_t *b, int n)
{
    sent.emplace_back(b, b + n);
    return n;
}

// Runs once, after the last test of the binary, and deletes the busy overlay if it is still up.
struct overlay_env : ::testing::Environment {
    void TearDown() override
    {
        if (busy_overlay)
            gui::obj_delete(busy_overlay);
    }
};
const ::testing::Environment *env = ::testing::AddGlobalTestEnvironment(new overlay_env);

store_hooks wired;
shell_hooks wired_shell;

} // namespace

void panel_app_start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Working from a fresh temporary directory keeps files written by relative path, such as the
    // test's ini file, inside it.
    std::string dir = make_temp_dir();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    setenv("TMPDIR", dir.c_str(), 1);
    fresh_screen();
    resdisk_mount();
    const char *args[] = {"kl57", "-link", "demo", "--take-over-panel"};
    ASSERT_EQ(app_init(4, const_cast<char **>(args)), -1);
    supervise_stop();
    // Set after app_init so it replaces whatever sender init installed; panel_run sets it again on
    // every call.
    g_link.send = record;
    panel_run(200);
    wired = g_store_hooks;
    wired_shell = g_shell;
}

void panel_run(uint32_t ms)
{
    g_link.send = record;
    while (ms > 0) {
        // Ten-millisecond steps let timers fire in order: 25 ms runs as 10, 10 and 5.
        uint32_t step = ms > 10 ? 10 : ms;
        advance(step);
        sync_loop_pass(test_now);
        ms -= step;
    }
}

pair_list take_pairs(uint8_t code)
{
    pair_list out;
    // The size guard keeps f.size() - 2 from wrapping. Pairs start at byte 3, and the last two
    // bytes are never read as a pair: a 13-byte frame gives pairs at bytes 3 and 7, and i = 11
    // stops because 15 > 11.
    for (const auto &f : sent)
        if (f.size() >= 5 && f[2] == code)
            for (size_t i = 3; i + 4 <= f.size() - 2; i += 4)
                out.emplace_back(frame_get16(&f[i]), frame_get16(&f[i + 2]));
    sent.clear();
    return out;
}

std::vector<pair_list> take_panel_frames()
{
    std::vector<pair_list> out;
    for (const auto &f : sent)
        if (f.size() >= 5 && f[2] == MSG_PANEL_VALUES) {
            pair_list p;
            for (size_t i = 3; i + 4 <= f.size() - 2; i += 4)
                p.emplace_back(frame_get16(&f[i]), frame_get16(&f[i + 2]));
            out.push_back(p);
        }
    sent.clear();
    return out;
}

void drop_frames() { sent.clear(); }

void panel_test::SetUp()
{
    panel_app_start();
    // Only three shell hooks are restored; any other field a test changes is kept.
    g_store_hooks = wired;
    g_shell.next_layer = wired_shell.next_layer;
    g_shell.select_layer = wired_shell.select_layer;
    g_shell.scene_confirm = wired_shell.scene_confirm;
    g_store_options.take_over_panel = true;
    status_table[STATUS_READ_COMPLETE] = 1;
    if (g_shell.select_layer)
        g_shell.select_layer(0);
    panel_run(200);
    panel_reset();
    scene_ops_reset();
    sync_reset();
    queue_clear_range(&panel_pending, 0, 63);
    panel_pending.active = false;
    panel_run(100);
    // Runs after the resets, so start-of-test frames never reach a test's first take.
    drop_frames();
}

void panel_test::TearDown()
{
    panel_reset();
    scene_ops_reset();
    panel_run(100);
    drop_frames();
}
