// kl57-widgets: the mixer widget screen in a 1280 x 800 window, or written to a PNG.
//   kl57-widgets                    the window (touch, mouse)
//   kl57-widgets --screenshot FILE  headless: render once and write a PNG
#include <time.h>

#include <cstdio>
#include <cstring>

#include "gui/gui.h"
#include "gui/sdl_backend.h"
#include "platform/resdisk.h"
#include "tests/mwidgets/screen/screen.h"

namespace {

void sleep_ms(uint32_t ms)
{
    timespec ts {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    const char *shot = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            shot = argv[++i];
        } else {
            fprintf(stderr, "usage: kl57-widgets [--screenshot FILE]\n");
            return 2;
        }
    }
    resdisk_mount();
    if (shot) {
        gui::display *d = gui::headless_new(1280, 800);
        gui::display_set_default(d);
        widget_screen::build(gui::screen_active(d));
        gui::process();
        gui::display_refresh(d);
        if (!gui::headless_screenshot(d, shot)) {
            fprintf(stderr, "kl57-widgets: cannot write %s\n", shot);
            return 1;
        }
        return 0;
    }
    gui::sdl_config cfg {"KL57 widgets", 1280, 800, false, false};
    gui::display *d = gui::sdl_open(&cfg);
    if (!d) {
        fprintf(stderr, "kl57-widgets: cannot open the window\n");
        return 1;
    }
    widget_screen::build(gui::screen_active(d));
    while (!gui::sdl_quit_requested()) {
        gui::process();
        sleep_ms(20);
    }
    gui::sdl_close();
    return 0;
}
