// gui-gallery: shows every built-in widget and drawing primitive.
//   gui-gallery                     a 1280 x 800 window (mouse, touch, wheel, keyboard)
//   gui-gallery --screenshot FILE   headless: render once and write a PNG
//   --still                         no animations, so an idle window draws nothing
//   --verbose                       print clicks and wheel steps (for scripted input)
// SIGUSR1 prints the display's drawing counters.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#include "gui/gallery/gallery.h"
#include "gui/sdl_backend.h"

namespace {

volatile sig_atomic_t stop_flag = 0;
volatile sig_atomic_t stats_flag = 0;
void on_signal(int) { stop_flag = 1; }
void on_stats(int) { stats_flag = 1; }

void print_stats(gui::display *d)
{
    gui::display_stats st = gui::display_get_stats(d);
    printf("refreshes %u areas %u pixels %llu\n", st.refreshes, st.areas,
           (unsigned long long)st.pixels);
    fflush(stdout);
}

uint32_t fixed_ms = 10000;
uint32_t fixed_clock() { return fixed_ms; }

int screenshot(const char *path)
{
    gui::tick_set_source(fixed_clock);
    gui::display *d = gui::headless_new(1280, 800);
    gui::display_set_default(d);
    gallery::fonts f;
    if (!gallery::load_fonts(&f))
        fprintf(stderr, "gui-gallery: no font found\n");
    gallery::scene s;
    gallery::build(d, f, &s, false);
    gui::dropdown_open(s.open_dropdown);
    // A fixed point of the spinners' turn, the same on every run.
    for (int i = 0; i < 10; i++) {
        fixed_ms += 30;
        gui::process();
    }
    gui::display_refresh(d);
    if (!gui::headless_screenshot(d, path)) {
        fprintf(stderr, "gui-gallery: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// The focused text area takes typed text and input-method compositions from the window.
void ta_commit(const char *utf8, void *user)
{
    gui::textarea_set_composition((gui::obj *)user, nullptr);
    gui::textarea_add_text((gui::obj *)user, utf8);
}
void ta_compose(const char *utf8, int32_t, void *user)
{
    gui::textarea_set_composition((gui::obj *)user, utf8);
}
void ta_key(uint32_t key, bool ctrl, void *user)
{
    if (ctrl)
        return;
    gui::obj *ta = (gui::obj *)user;
    if (key == gui::key_esc || key == gui::key_enter) {
        gui::sdl_text_end();
        gui::obj_set_state(ta, gui::state_focused, false);
        gui::obj_send(ta, gui::ev_defocused);
        return;
    }
    gui::obj_send(ta, gui::ev_key, &key);
}
void ta_clicked(gui::event *e)
{
    gui::obj *ta = e->target;
    gui::sdl_text_handler h {ta_commit, ta_compose, ta_key, ta};
    gui::sdl_text_begin(ta->coords, &h);
    gui::obj_set_state(ta, gui::state_focused, true);
    gui::obj_send(ta, gui::ev_focused);
}

void sleep_ms(uint32_t ms)
{
    timespec ts {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    const char *shot = nullptr;
    bool still = false, verbose = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (strcmp(argv[i], "--still") == 0)
            still = true;
        else if (strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else {
            fprintf(stderr, "usage: gui-gallery [--screenshot FILE] [--still] [--verbose]\n");
            return 2;
        }
    }
    if (shot)
        return screenshot(shot);

    gui::sdl_config cfg {"gui gallery", 1280, 800, false, false};
    gui::display *d = gui::sdl_open(&cfg);
    if (!d) {
        fprintf(stderr, "gui-gallery: cannot open the window\n");
        return 1;
    }
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    signal(SIGUSR1, on_stats);
    gallery::set_verbose(verbose);
    gallery::fonts f;
    gallery::load_fonts(&f);
    // Tab and the arrow keys move through the widgets.
    gui::group *keys = gui::group_create();
    gui::group_set_default(keys);
    gui::indev_set_group(gui::sdl_keypad(), keys);
    gallery::scene s;
    gallery::build(d, f, &s, still);
    gallery::attach_wheel(&s, gui::sdl_encoder());
    gui::obj_listen(s.textarea, ta_clicked, gui::ev_clicked, nullptr);
    if (verbose) {
        printf("ready\n");
        fflush(stdout);
    }
    // Like the application's loop: handle, then wait at most 20 ms.
    while (!gui::sdl_quit_requested() && !stop_flag) {
        if (stats_flag) {
            stats_flag = 0;
            print_stats(d);
        }
        gui::process();
        sleep_ms(20);
    }
    print_stats(d);
    gui::sdl_close();
    return 0;
}
