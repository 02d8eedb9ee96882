#include "platform/window.h"

bool shift_key_held() { return false; }
bool window_open(const char *) { return false; }
void window_set_title(const char *) {}
void window_close() {}
gui::display *window_display() { return nullptr; }
gui::indev *window_encoder() { return nullptr; }
gui::indev *window_keypad() { return nullptr; }
void window_set_quit_flag(bool *) {}
void window_text_input(bool, const gui::area *) {}
unsigned long window_x11_id() { return 0; }
