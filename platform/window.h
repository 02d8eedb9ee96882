// The desktop window the UI lives in: 1280 x 800 logical pixels through the
// toolkit's SDL backend, with a pointer (mouse and touch), a keypad (keyboard)
// and an encoder (mouse wheel), SDL text input for the text entry, and the
// quit request. Also the keyboard state at start (the Shift factory switch).
#pragma once

#include <cstdint>

namespace gui {
struct display;
struct indev;
struct area;
} // namespace gui

constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 800;

// True when a Shift key is held down now (false without a display).
bool shift_key_held();

// Opens the window: shown normally when the screen holds 1280 x 800, otherwise
// maximised. False when it cannot be created.
bool window_open(const char *title);
void window_close();
gui::display *window_display();
gui::indev *window_encoder();
gui::indev *window_keypad();
// Set when the window was asked to close; `quit_flag` points to the flag to set
// (the application's quit_requested).
void window_set_quit_flag(bool *quit_flag);

// Window input wakes the main loop (`wake`: its semaphore release) instead of waiting
// for the loop's wait to run out. window_input_arm is called right before each wait;
// true when input is already queued and the loop should not wait.
void window_set_input_wakeup(void (*wake)());
bool window_input_arm();

// The X11 id of the window (0 when there is none or it is not X11), so that the
// desktop's dialogs can be attached to it.
unsigned long window_x11_id();

// Text input for the in-window text field: on/off, and the screen area the
// input method places its candidate window next to.
void window_text_input(bool on, const gui::area *a);
