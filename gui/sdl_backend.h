// The SDL2 window backend: one window of a logical size (1280 x 800 by default) scaled to the
// window and to HiDPI screens, drawn from a streaming RGB565 texture that receives only the
// areas the toolkit redrew. Mouse and touch feed a pointer device, the wheel (and the middle
// button) an encoder, the keyboard a keypad. Events are pumped by a toolkit timer without ever
// blocking, so an idle window costs nothing but the main loop's wake-ups.
//
// Text input for an in-window text field: sdl_text_begin turns on SDL text input (the system's
// input methods included) with the candidate window placed at an area; committed text,
// composition updates and editing keys then go to the handler instead of the keypad.
#pragma once
#include "gui/area.h"
#include <cstdint>

namespace gui {

struct display;
struct indev;

struct sdl_config {
    const char *title;   // null: "gui"
    coord width, height; // logical size; 0: 1280 x 800
    bool maximized;
    bool hidden; // no window shown (still renders into the texture)
};

// Opens the window and its display (made the default display); null when SDL fails.
display *sdl_open(const sdl_config *cfg);
void sdl_close();
display *sdl_display();
void sdl_set_title(const char *title);
// The window was asked to close (its close button, or the desktop ending the session).
bool sdl_quit_requested();
void sdl_clear_quit();
indev *sdl_pointer();
indev *sdl_keypad();
indev *sdl_encoder();
// The SDL_Window* (as void* so that users need not include SDL).
void *sdl_window_handle();
// Window pixels per logical pixel (HiDPI and window scaling), times 100.
int sdl_scale_pct();

struct sdl_text_handler {
    void (*commit)(const char *utf8, void *user);                  // typed or confirmed text
    void (*compose)(const char *utf8, int32_t cursor, void *user); // "" when composition ends
    // Editing keys while text input is on: key_* codes (enter, esc, backspace, delete, left,
    // right, home, end) or, with ctrl held, the lower-case letter ('a', 'c', 'v', 'x', 'z').
    void (*key)(uint32_t key, bool ctrl, void *user);
    void *user;
};
// Starts text input; the candidate window goes near the area (logical coordinates).
void sdl_text_begin(const area &a, const sdl_text_handler *h);
void sdl_text_end();
bool sdl_text_active();
// The composition in progress (empty when none).
const char *sdl_text_composition();

// Keys for a keyboard map of the application: every key press and release that neither a
// text field (text input on) nor the keypad takes, before the keypad sees it. The key is the
// lower-case character for letters and digits, key_f1 + n for F1..F12, the key_* codes for
// the rest the keypad knows, else 0 (not passed). The hook returns true to take the key.
constexpr uint32_t key_f1 = 0x110101;
enum key_mod : uint16_t { mod_shift = 1, mod_ctrl = 2, mod_alt = 4 };
using sdl_key_hook = bool (*)(uint32_t key, uint16_t mods, bool down);
void sdl_set_key_hook(sdl_key_hook hook);

// Pumps pending window events now (the pump timer does it on every toolkit pass) and
// reads the input devices at once when input was queued.
void sdl_pump();

// Window input wakes a waiting main loop: `wake` is called from a watcher thread when the
// window system has something for us (null stops the watcher). sdl_input_arm is called by
// the main loop right before it waits; it re-arms the watcher and returns true when events
// are already queued, so that the loop does not wait at all.
void sdl_set_input_wakeup(void (*wake)());
bool sdl_input_arm();

} // namespace gui
