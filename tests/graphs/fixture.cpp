/*
 * Runs each graph test on a fresh 480×240 headless display whose clock only the test moves, with
 * helpers to step time, inject pointer input and compare the screen with golden PNGs. SetUp resets
 * now_ms to 1000 and installs clock_fn as the tick source; TearDown deletes the display and
 * removes the source. advance drives gui::process from that clock, and golden refreshes the
 * display before reading its pixels.
 */
#include "tests/graphs/fixture.h"

#include <algorithm>
#include <cstdlib>

namespace gtest_graphs {

namespace {
// Shared by clock_fn and advance, so library time moves only when a test calls advance.
uint32_t now_ms = 1000;
uint32_t clock_fn() { return now_ms; }
} // namespace

const gui::font *test_font()
{
    // Opened once, on the first call; if it returns null, SetUp keeps the library's default font.
    static gui::font *f = gui::font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14);
    return f;
}

void GraphTest::SetUp()
{
    now_ms = 1000;
    gui::tick_set_source(clock_fn);
    if (test_font())
        gui::font_set_default(test_font());
    disp = gui::headless_new(480, 240);
    gui::display_set_default(disp);
    scr = gui::screen_active(disp);
    gui::set_bg_color(scr, 0x18C3);
}

void GraphTest::TearDown()
{
    gui::display_delete(disp);
    gui::tick_set_source(nullptr);
}

void GraphTest::advance(uint32_t ms)
{
    while (ms > 0) {
        // Steps of at most 5 ms, so timers fire close to their due time: advance(12) processes at
        // 1005, 1010 and 1012.
        uint32_t step = ms < 5 ? ms : 5;
        now_ms += step;
        ms -= step;
        gui::process();
    }
}

void GraphTest::touch(gui::coord x, gui::coord y, bool down)
{
    // Lays out first so the touch hits objects at their current positions.
    gui::layout_update(disp);
    gui::headless_touch(disp, x, y, down);
    gui::indev_read(gui::headless_pointer(disp));
}

void GraphTest::lose_press()
{
    gui::indev *p = gui::headless_pointer(disp);
    gui::obj *o = gui::indev_pressed_obj(p);
    if (o)
        gui::obj_send(o, gui::ev_press_lost);
}

std::string GraphTest::golden(const char *name)
{
    gui::display_refresh(disp);
    const char *src = getenv("KL57_SOURCE_DIR");
    std::string ref = std::string(src ? src : ".") + "/tests/graphs/golden/" + name + ".png";
    const char *upd = getenv("KL57_UPDATE_GOLDEN");
    // Any value not starting with '0' rewrites the reference instead of comparing.
    if (upd && upd[0] && upd[0] != '0')
        return gui::headless_screenshot(disp, ref.c_str()) ? "" : "cannot write " + ref;
    int w = 0, h = 0;
    gui::color *want = gui::png_read_565(ref.c_str(), &w, &h);
    if (!want)
        return "no reference " + ref + " (run with KL57_UPDATE_GOLDEN=1)";
    std::string err;
    if (w != gui::display_width(disp) || h != gui::display_height(disp)) {
        err = "size differs";
    } else {
        // Per channel (8-bit) tolerance of 12, for rounding differences in anti-aliasing.
        const gui::color *got = gui::headless_pixels(disp);
        int bad = 0;
        for (int i = 0; i < w * h; i++) {
            gui::color a = got[i], b = want[i];
            int d = std::max({abs(gui::color_r8(a) - gui::color_r8(b)),
                              abs(gui::color_g8(a) - gui::color_g8(b)),
                              abs(gui::color_b8(a) - gui::color_b8(b))});
            // Red 100 against 112 passes; against 113 it fails.
            if (d > 12)
                bad++;
        }
        if (bad)
            err = std::to_string(bad) + " pixels differ";
    }
    free(want);
    if (!err.empty()) {
        // Written to the working directory, not next to the reference.
        std::string out = std::string(name) + ".actual.png";
        gui::headless_screenshot(disp, out.c_str());
        err += "; actual image in " + out;
    }
    return err;
}

} // namespace gtest_graphs
