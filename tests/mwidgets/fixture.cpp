/*
 * Gives each test a fresh headless display, a clock that only the tests move, injected pointer
 * input and checks against reference PNGs. `SetUp` resets the clock to 1000 ms, hooks it into gui,
 * and creates the display and default screen that every other method uses. `TearDown` deletes that
 * display and unhooks the clock. `advance`, `touch` and `drag` drive time and input through
 * `gui::process` and the headless pointer. `golden` renders the display and then either writes the
 * reference image or compares it against the rendered pixels.
 */
#include "tests/mwidgets/fixture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/resdisk.h"

namespace mwtest {

namespace {
// Shared by `clock_fn` and the fixture's methods; reset in `SetUp` so every test starts at the
// same tick.
uint32_t now_ms = 1000;
uint32_t clock_fn() { return now_ms; }

// `user_data` is the `event_counter` registered in `attach`, so that counter must stay alive while
// the object can still send the event.
void count_cb(gui::event *e) { ((event_counter *)e->user_data)->count++; }
} // namespace

void event_counter::attach(gui::obj *o, uint16_t code) { gui::obj_listen(o, count_cb, code, this); }

void MixerWidgetTest::SetUp()
{
    now_ms = 1000;
    gui::tick_set_source(clock_fn);
    // The static local makes the mount happen once per process, even though `SetUp` runs before
    // every test.
    static bool mounted = resdisk_mount();
    (void)mounted;
    disp = gui::headless_new(disp_w, disp_h);
    gui::display_set_default(disp);
    scr = gui::screen_active(disp);
    if (const gui::font *f = font_get(14))
        gui::set_text_font(scr, f);
}

void MixerWidgetTest::TearDown()
{
    gui::display_delete(disp);
    gui::tick_set_source(nullptr);
}

void MixerWidgetTest::advance(uint32_t ms)
{
    while (ms > 0) {
        // Time moves in steps of at most 5 ms, with a `process` call after each. For example,
        // `advance(12)` runs steps of 5, 5 and 2 ms, so timers see the ticks in between.
        uint32_t step = ms < 5 ? ms : 5;
        now_ms += step;
        ms -= step;
        gui::process();
    }
}

void MixerWidgetTest::touch(gui::coord x, gui::coord y, bool down)
{
    // Laying out first gives newly created objects real coordinates, so the injected point hits
    // what the test expects.
    gui::layout_update(disp);
    gui::headless_touch(disp, x, y, down);
    gui::indev_read(gui::headless_pointer(disp));
}

void MixerWidgetTest::drag(gui::point from, std::initializer_list<gui::point> path, bool release)
{
    touch(from.x, from.y, true);
    gui::point last = from;
    for (gui::point p : path) {
        // Each move of a drag is 16 ms later than the one before it, and none of them calls
        // `process`.
        now_ms += 16;
        touch(p.x, p.y, true);
        last = p;
    }
    if (release)
        touch(last.x, last.y, false);
}

gui::point MixerWidgetTest::centre(gui::obj *o)
{
    gui::layout_update(disp);
    // The centre uses integer division. For example, x1 = 20 and x2 = 99 give x = 59.
    return gui::point {(o->coords.x1 + o->coords.x2) / 2, (o->coords.y1 + o->coords.y2) / 2};
}

std::string MixerWidgetTest::golden(const char *name)
{
    gui::display_refresh(disp);
    const char *src = getenv("KL57_SOURCE_DIR");
    std::string ref = std::string(src ? src : ".") + "/tests/mwidgets/golden/" + name + ".png";
    const char *upd = getenv("KL57_UPDATE_GOLDEN");
    // Any non-empty value that does not start with '0' writes the reference instead of comparing.
    // An empty return means success.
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
        const gui::color *got = gui::headless_pixels(disp);
        int bad = 0;
        for (int i = 0; i < w * h; i++) {
            gui::color a = got[i], b = want[i];
            // `d` is the largest difference over the three channels on an 8-bit scale. For
            // example, red 200 against 210 gives 10, which is within the tolerance of 12.
            int d = std::max({abs(gui::color_r8(a) - gui::color_r8(b)),
                              abs(gui::color_g8(a) - gui::color_g8(b)),
                              abs(gui::color_b8(a) - gui::color_b8(b))});
            if (d > 12)
                bad++;
        }
        if (bad)
            err = std::to_string(bad) + " pixels differ";
    }
    // The reference buffer is released on both the size-mismatch path and the compare path.
    free(want);
    if (!err.empty()) {
        // The actual image is written relative to the working directory, named after the test.
        std::string out = std::string(name) + ".actual.png";
        gui::headless_screenshot(disp, out.c_str());
        err += "; actual image in " + out;
    }
    return err;
}

} // namespace mwtest
