/*
 * Gives every shell test a single headless display, made on first use, whose toolkit clock reads
 * test_now, so time moves only when a test calls advance. advance runs the toolkit every 5 ms of
 * that time, and fresh_screen loads an empty screen before it deletes the old one.
 */
#include "app_fixture.h"

#include <cstdlib>
#include <unistd.h>

#include "gui/display.h"
#include "gui/headless.h"
#include "gui/timer.h"

uint32_t test_now = 1000;

static uint32_t test_clock() { return test_now; }

gui::display *test_display()
{
    static gui::display *d = nullptr;
    if (!d) {
        d = gui::headless_new(1280, 800);
        gui::tick_set_source(test_clock);
    }
    return d;
}

void advance(uint32_t ms)
{
    test_display();
    // In steps, so that periodic timers run as often as they would.
    while (ms > 0) {
        // For example, advance(12) runs the toolkit three times, at +5, +10 and +12 ms, so a 5 ms
        // periodic timer fires twice, as it would in real time.
        uint32_t step = ms > 5 ? 5 : ms;
        test_now += step;
        ms -= step;
        gui::process();
    }
}

void fresh_screen()
{
    gui::display *d = test_display();
    gui::obj *old = gui::screen_active(d);
    gui::obj *s = gui::screen_create(d);
    gui::screen_load(s);
    if (old)
        gui::obj_delete(old);
}

std::string make_temp_dir()
{
    char tmpl[] = "/tmp/kl57-app-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}
