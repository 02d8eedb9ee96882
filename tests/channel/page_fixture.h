// The whole page tree in the headless display at the store's defaults, a clock
// the test moves, injected touches, and the writes the pages queue for the mixer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gui/area.h"
#include "logic_fixture.h"

namespace gui {
struct obj;
struct display;
} // namespace gui

class ChannelPages : public ::testing::Test {
protected:
    static gui::display *disp;
    void SetUp() override;
    void TearDown() override;
    // Moves the clock in 5 ms steps, running the toolkit at each.
    void advance(uint32_t ms);
    void touch(gui::coord x, gui::coord y, bool down);
    void tap(gui::obj *o);
    void tap_at(gui::coord x, gui::coord y);
    gui::point centre(gui::obj *o);
    // Opens a channel page as the brief page does (return target: brief page).
    gui::obj *open(unsigned kind, unsigned index, int origin = 8);
    pair_list take_writes();
    // The queued reads, by id; the queue is emptied.
    std::vector<int> take_reads();
    // Compares the screen with tests/channel/golden/NAME.png ("" when equal).
    std::string golden(const char *name);
};
