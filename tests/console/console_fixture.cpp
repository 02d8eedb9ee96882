#include "console_fixture.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "../app/app_fixture.h"
#include "app/app_state.h"
#include "app/overlay.h"
#include "app/page.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/sync_tasks.h"
#include "app/startup.h"
#include "app/supervise.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "platform/resdisk.h"

namespace {

std::vector<std::vector<uint8_t>> sent;

int record(const uint8_t *b, int n)
{
    sent.emplace_back(b, b + n);
    return n;
}

// The program started once for all tests keeps its busy overlay, whose spinner
// runs until it is deleted: delete it at the end.
struct overlay_env : ::testing::Environment {
    void TearDown() override
    {
        if (busy_overlay)
            gui::obj_delete(busy_overlay);
    }
};
const ::testing::Environment *env = ::testing::AddGlobalTestEnvironment(new overlay_env);

} // namespace

void console_app_start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    std::string dir = make_temp_dir();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    setenv("TMPDIR", dir.c_str(), 1);
    fresh_screen();
    // As the program does before start-up: fonts, images and icons come from it.
    resdisk_mount();
    const char *args[] = {"kl57", "-link", "demo"};
    ASSERT_EQ(app_init(3, const_cast<char **>(args)), -1);
    // The supervision would open the link again now and then, taking the
    // fake link's place: the tests drive the link state themselves.
    supervise_stop();
    g_link.send = record;
    console_run(200);
}

void console_run(uint32_t ms)
{
    // Whatever reopened the link meanwhile, the tests' link is the fake one.
    g_link.send = record;
    while (ms > 0) {
        uint32_t step = ms > 10 ? 10 : ms;
        advance(step);
        sync_loop_pass(test_now);
        ms -= step;
    }
}

void console_tap(int x, int y)
{
    gui::display *d = test_display();
    gui::headless_touch(d, x, y, true);
    console_run(40);
    gui::headless_touch(d, x, y, false);
    console_run(40);
}

int centre_x(gui::obj *o)
{
    gui::layout_update();
    return (o->coords.x1 + o->coords.x2) / 2;
}

int centre_y(gui::obj *o)
{
    gui::layout_update();
    return (o->coords.y1 + o->coords.y2) / 2;
}

void console_tap_obj(gui::obj *o) { console_tap(centre_x(o), centre_y(o)); }

void console_drag(int x, int y, int to_x, int to_y, int steps)
{
    gui::display *d = test_display();
    gui::headless_touch(d, x, y, true);
    console_run(40);
    for (int i = 1; i <= steps; i++) {
        gui::headless_touch(d, x + (to_x - x) * i / steps, y + (to_y - y) * i / steps, true);
        console_run(20);
    }
    gui::headless_touch(d, to_x, to_y, false);
    console_run(60);
}

std::vector<std::pair<int, int>> console_take_writes()
{
    std::vector<std::pair<int, int>> out;
    for (const auto &f : sent)
        if (f.size() >= 5 && f[2] == MSG_WRITE)
            for (size_t i = 3; i + 4 <= f.size() - 2; i += 4)
                out.emplace_back(frame_get16(&f[i]), frame_get16(&f[i + 2]));
    sent.clear();
    return out;
}

std::vector<int> console_take_reads()
{
    std::vector<int> out;
    for (const auto &f : sent)
        if (f.size() >= 5 && f[2] == MSG_READ)
            for (size_t i = 3; i + 2 <= f.size() - 2; i += 2)
                out.push_back(frame_get16(&f[i]));
    sent.clear();
    return out;
}
