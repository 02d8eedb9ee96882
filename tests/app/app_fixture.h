// Shared set-up of the shell tests: one headless 1280 x 800 display, a clock the
// tests move by hand, and running the toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace gui {
struct display;
}

gui::display *test_display();
// The toolkit's clock, in ms, moved only by advance().
extern uint32_t test_now;
void advance(uint32_t ms); // moves the clock and runs the toolkit
// A fresh empty screen made active, so every test starts clean.
void fresh_screen();
// Runs `fn` in a new temporary working directory, then returns to the old one.
std::string make_temp_dir();

// Waits (real time) until `done()` holds, checking every few milliseconds; false
// when it still does not after `limit`. For work of other threads and processes.
template <typename Pred>
bool wait_until(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
