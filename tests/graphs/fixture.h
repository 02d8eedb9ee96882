// Headless display with a clock the test moves, injected pointer input and golden
// images in tests/graphs/golden (regenerate with KL57_UPDATE_GOLDEN=1 and look at
// every changed PNG before committing it).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gui/gui.h"

namespace gtest_graphs {

class GraphTest : public ::testing::Test {
protected:
    gui::display *disp = nullptr;
    gui::obj *scr = nullptr;

    void SetUp() override;
    void TearDown() override;
    // Moves the clock in 5 ms steps, running the main-loop handler at each.
    void advance(uint32_t ms);
    void touch(gui::coord x, gui::coord y, bool down);
    // Sliding a pressed pointer off the object the way a scroll takes it over.
    void lose_press();
    std::string golden(const char *name);
};

const gui::font *test_font();

} // namespace gtest_graphs
