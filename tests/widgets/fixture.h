// Headless display, a clock the test moves, injected pointer, keypad and encoder input,
// and golden images in tests/widgets/golden (regenerate with KL57_UPDATE_GOLDEN=1 and look at
// every changed PNG before committing it).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gui/gui.h"
#include "gui/widgets.h"

namespace wtest {

extern uint32_t now_ms;

struct keys {
    uint32_t key = 0;
    bool pressed = false;
    int32_t diff = 0;
};

class WidgetTest : public ::testing::Test {
protected:
    gui::display *disp = nullptr;
    gui::obj *scr = nullptr;
    keys kp, enc;
    gui::indev *keypad = nullptr;
    gui::indev *encoder = nullptr;

    void SetUp() override;
    void TearDown() override;
    // Moves the clock in 5 ms steps, running the main-loop handler at each.
    void advance(uint32_t ms);
    void touch(gui::coord x, gui::coord y, bool down);
    void tap(gui::coord x, gui::coord y)
    {
        touch(x, y, true);
        touch(x, y, false);
    }
    // A drag from (x, y) by (dx, dy) in `steps` reads, 16 ms apart; released at the end.
    void drag(gui::coord x, gui::coord y, gui::coord dx, gui::coord dy, int steps,
              bool release = true);
    void key(uint32_t k, bool down);
    void turn(int32_t diff);
    void enc_button(bool down);
    gui::point centre(gui::obj *o);
    std::string golden(const char *name);
};

} // namespace wtest
