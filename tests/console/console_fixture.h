// The whole program started once in the headless display (demonstration link),
// with a fake link that keeps every frame the store sends, and touch helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace gui {
struct obj;
}

// Starts the program on first use; later calls do nothing.
void console_app_start();
// Runs the toolkit and the store's tasks for `ms` of test time.
void console_run(uint32_t ms);
// Touch input on the headless display.
void console_tap(int x, int y);
void console_tap_obj(gui::obj *o);
void console_drag(int x, int y, int to_x, int to_y, int steps = 8);
// The parameter writes sent since the last call (code-3 pairs in order).
std::vector<std::pair<int, int>> console_take_writes();
// The identifiers asked for in read requests since the last call.
std::vector<int> console_take_reads();
// The centre of an object on screen.
int centre_x(gui::obj *o);
int centre_y(gui::obj *o);
