// Shared set-up for the toolkit tests: a headless display and a clock the test moves.
#pragma once
#include <gtest/gtest.h>

#include "gui/gui.h"

namespace guitest {

extern uint32_t fake_ms;
inline uint32_t fake_clock() { return fake_ms; }

class GuiTest : public ::testing::Test {
protected:
    gui::display *disp = nullptr;
    gui::obj *scr = nullptr;
    void SetUp() override
    {
        fake_ms = 1000;
        gui::tick_set_source(fake_clock);
        disp = gui::headless_new(320, 240);
        gui::display_set_default(disp);
        scr = gui::screen_active(disp);
    }
    void TearDown() override
    {
        gui::display_delete(disp);
        gui::tick_set_source(nullptr);
    }
    // Moves the clock in steps of at most 5 ms, running the handler at each step.
    void advance(uint32_t ms)
    {
        while (ms > 0) {
            uint32_t step = ms < 5 ? ms : 5;
            fake_ms += step;
            ms -= step;
            gui::process();
        }
    }
    void touch(gui::coord x, gui::coord y, bool down)
    {
        gui::headless_touch(disp, x, y, down);
        gui::indev_read_all();
    }
    void tap(gui::coord x, gui::coord y)
    {
        touch(x, y, true);
        touch(x, y, false);
    }
};

} // namespace guitest
