/*
 * Drives widgets on a headless 320x240 display with a clock the test moves. SetUp resets now_ms to
 * 1000, makes the gui tick read it, installs a font if one opens, and creates a keypad and an
 * encoder that both read their state from the kp and enc structs. The input helpers write to those
 * structs or to the headless pointer and then call indev_read at once, so input is handled
 * synchronously, while advance moves the clock and runs gui::process. golden renders the screen
 * and compares it with a reference PNG. TearDown deletes the devices before the display and
 * unhooks the clock.
 */
#include "tests/widgets/fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace wtest {

uint32_t now_ms = 1000;

namespace {
uint32_t clock_fn() { return now_ms; }

// Both input devices share this reader, and the user data selects kp or enc. diff is zeroed after
// each read, so a turn is delivered only once.
void read_keys(gui::indev *dev, gui::indev_data *d)
{
    keys *k = (keys *)gui::indev_user_data(dev);
    d->key = k->key;
    d->pressed = k->pressed;
    d->enc_diff = k->diff;
    k->diff = 0;
}

const gui::font *test_font()
{
    // The font is opened once per process. If the file does not open, the default font is left
    // unchanged.
    static gui::font *f = gui::font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14);
    return f;
}
} // namespace

void WidgetTest::SetUp()
{
    now_ms = 1000;
    gui::tick_set_source(clock_fn);
    if (test_font())
        gui::font_set_default(test_font());
    disp = gui::headless_new(320, 240);
    gui::display_set_default(disp);
    scr = gui::screen_active(disp);
    keypad = gui::indev_new(gui::indev_type::keypad, read_keys, &kp);
    encoder = gui::indev_new(gui::indev_type::encoder, read_keys, &enc);
}

void WidgetTest::TearDown()
{
    gui::indev_delete(keypad);
    gui::indev_delete(encoder);
    gui::display_delete(disp);
    gui::tick_set_source(nullptr);
}

void WidgetTest::advance(uint32_t ms)
{
    // Moving in steps of at most 5 ms lets timers due inside the span fire near their time. For
    // example, advance(12) runs three passes at +5, +5 and +2 ms.
    while (ms > 0) {
        uint32_t step = ms < 5 ? ms : 5;
        now_ms += step;
        ms -= step;
        gui::process();
    }
}

void WidgetTest::touch(gui::coord x, gui::coord y, bool down)
{
    gui::layout_update(disp); // as the display's refresh would have done before the input arrives
    gui::headless_touch(disp, x, y, down);
    gui::indev_read(gui::headless_pointer(disp));
}

// Step i places the pointer at x + dx*i/steps with integer division, and each step moves the clock
// 16 ms. For example, dx -60 over 6 steps goes 10 px per read, and the release lands exactly on
// the end point.
void WidgetTest::drag(gui::coord x, gui::coord y, gui::coord dx, gui::coord dy, int steps,
                      bool release)
{
    touch(x, y, true);
    for (int i = 1; i <= steps; i++) {
        now_ms += 16;
        touch(x + dx * i / steps, y + dy * i / steps, true);
    }
    if (release)
        touch(x + dx, y + dy, false);
}

void WidgetTest::key(uint32_t k, bool down)
{
    kp.key = k;
    kp.pressed = down;
    gui::indev_read(keypad);
}

void WidgetTest::turn(int32_t diff)
{
    enc.diff = diff;
    gui::indev_read(encoder);
}

void WidgetTest::enc_button(bool down)
{
    enc.key = gui::key_enter;
    enc.pressed = down;
    gui::indev_read(encoder);
}

// Computes the integer midpoint of the object's coordinates once layout is current. For example, x
// from 10 to 69 gives 39.
gui::point WidgetTest::centre(gui::obj *o)
{
    gui::layout_update(disp);
    return gui::point {(o->coords.x1 + o->coords.x2) / 2, (o->coords.y1 + o->coords.y2) / 2};
}

std::string WidgetTest::golden(const char *name)
{
    gui::display_refresh(disp);
    // Without KL57_SOURCE_DIR, reference paths are relative to the current directory.
    const char *src = getenv("KL57_SOURCE_DIR");
    std::string ref = std::string(src ? src : ".") + "/tests/widgets/golden/" + name + ".png";
    const char *upd = getenv("KL57_UPDATE_GOLDEN");
    // Any value not starting with '0' switches to writing the reference instead of comparing, and
    // "" is returned on success.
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
        // A pixel counts as different when any 8-bit channel differs by more than 12.
        for (int i = 0; i < w * h; i++) {
            gui::color a = got[i], b = want[i];
            int d = std::max({abs(gui::color_r8(a) - gui::color_r8(b)),
                              abs(gui::color_g8(a) - gui::color_g8(b)),
                              abs(gui::color_b8(a) - gui::color_b8(b))});
            if (d > 12)
                bad++;
        }
        if (bad)
            err = std::to_string(bad) + " pixels differ";
    }
    free(want);
    // On any mismatch the current screen is saved as <name>.actual.png beside the working
    // directory, and its name is appended to the error.
    if (!err.empty()) {
        std::string out = std::string(name) + ".actual.png";
        gui::headless_screenshot(disp, out.c_str());
        err += "; actual image in " + out;
    }
    return err;
}

} // namespace wtest
