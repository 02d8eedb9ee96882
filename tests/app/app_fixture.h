// Shared set-up of the shell tests: one headless 1280 x 800 display, a clock the
// tests move by hand, and running the toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace gui {
struct display;
}

gui::display *test_display();
// The toolkit's clock, in ms, moved only by advance().
extern uint32_t test_now;
void advance(uint32_t ms);   // moves the clock and runs the toolkit
// A fresh empty screen made active, so every test starts clean.
void fresh_screen();
// Runs `fn` in a new temporary working directory, then returns to the old one.
std::string make_temp_dir();
