#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef KL57_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

#include "gui/area.h"
#include "gui/indev.h"
#include "gui/sdl_backend.h"
#include "gui/timer.h"
#include "platform/text_edit.h"

namespace {

bool *quit_flag;
gui::timer *quit_watch;

// Runs on every toolkit pass, right after the window's event pump.
void watch_quit(gui::timer *)
{
    if (quit_flag && gui::sdl_quit_requested())
        *quit_flag = true;
}

// Needs the video subsystem initialised.
bool screen_holds_window()
{
    SDL_Rect r;
    return SDL_GetDisplayUsableBounds(0, &r) != 0 || (r.w >= WINDOW_WIDTH && r.h >= WINDOW_HEIGHT);
}

// ---- text input: SDL's events to the text field

void text_commit(const char *utf8, void *) { text_edit_type(utf8); }
void text_compose(const char *utf8, int32_t, void *) { text_edit_compose(utf8); }

void text_key(uint32_t key, bool ctrl, void *)
{
    if (ctrl && key >= 'a' && key <= 'z') {
        text_edit_control(key - 'a' + 1); // Ctrl+A is 1, Ctrl+C 3, ...
        return;
    }
    switch (key) {
    case gui::key_enter: text_edit_control(TF_ENTER); break;
    case gui::key_esc: text_edit_control(TF_ESC); break;
    case gui::key_backspace: text_edit_control(TF_BACKSPACE); break;
    case gui::key_delete: text_edit_key(tf_key::del); break;
    case gui::key_left: text_edit_key(tf_key::left); break;
    case gui::key_right: text_edit_key(tf_key::right); break;
    case gui::key_home: text_edit_key(tf_key::home); break;
    case gui::key_end: text_edit_key(tf_key::end); break;
    default: break;
    }
}

const gui::sdl_text_handler text_handler = {text_commit, text_compose, text_key, nullptr};

std::string clipboard_get()
{
    char *t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

void clipboard_set(const std::string &s) { SDL_SetClipboardText(s.c_str()); }

// SDL falls back to a window nobody sees when there is no display; that counts as
// no window unless it was asked for by name (tests, measurements).
bool invisible_fallback()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return false;
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    return !asked || std::strstr(asked, driver) == nullptr;
}

} // namespace

bool shift_key_held()
{
#ifdef KL57_HAVE_X11
    // SDL learns the keyboard only from a focused window, and there is none yet:
    // ask the X server for the keys held now.
    bool held = false;
    if (Display *d = XOpenDisplay(nullptr)) {
        char map[32];
        XQueryKeymap(d, map);
        for (KeySym sym : {KeySym(XK_Shift_L), KeySym(XK_Shift_R)}) {
            KeyCode code = XKeysymToKeycode(d, sym);
            if (code && (map[code / 8] & (1 << (code % 8))))
                held = true;
        }
        XCloseDisplay(d);
    }
    return held;
#else
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_PumpEvents();
    const Uint8 *keys = SDL_GetKeyboardState(nullptr);
    bool held = (SDL_GetModState() & KMOD_SHIFT) != 0 || keys[SDL_SCANCODE_LSHIFT] ||
                keys[SDL_SCANCODE_RSHIFT];
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return held;
#endif
}

bool window_open(const char *title)
{
    gui::sdl_config cfg {};
    cfg.title = title;
    cfg.width = WINDOW_WIDTH;
    cfg.height = WINDOW_HEIGHT;
    // The toolkit draws every pixel itself; SDL only has to show the frame. Its
    // software renderer does that without building a GL context first, which
    // costs a few hundred milliseconds of start-up where GL is emulated. The
    // environment (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) still decides.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Initialised once here; the backend's own initialisation then finds it done
    // and its shutdown ends it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    cfg.maximized = !screen_holds_window();
    bool ok = gui::sdl_open(&cfg) != nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!ok)
        return false;
    if (invisible_fallback()) {
        gui::sdl_close();
        const char *display = std::getenv("DISPLAY");
        std::fprintf(stderr, "no display to open the window on (DISPLAY=%s)\n",
                     display ? display : "");
        return false;
    }
    text_edit_set_clipboard(clipboard_get, clipboard_set);
    if (!quit_watch)
        quit_watch = gui::timer_add(watch_quit, 0, nullptr);
    return true;
}

void window_close()
{
    if (quit_watch)
        gui::timer_remove(quit_watch);
    quit_watch = nullptr;
    gui::sdl_close();
}

gui::display *window_display() { return gui::sdl_display(); }
gui::indev *window_encoder() { return gui::sdl_encoder(); }
gui::indev *window_keypad() { return gui::sdl_keypad(); }
void window_set_quit_flag(bool *flag) { quit_flag = flag; }

void window_set_input_wakeup(void (*wake)()) { gui::sdl_set_input_wakeup(wake); }
bool window_input_arm() { return gui::sdl_input_arm(); }

unsigned long window_x11_id()
{
    auto *win = static_cast<SDL_Window *>(gui::sdl_window_handle());
    if (!win)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return (unsigned long)info.info.x11.window;
#endif
    return 0;
}

void window_text_input(bool on, const gui::area *a)
{
    if (on && a)
        gui::sdl_text_begin(*a, &text_handler);
    else if (!on)
        gui::sdl_text_end();
}
