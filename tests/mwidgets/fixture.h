// Headless display with the resource disk mounted (fonts, knob images), a clock the tests
// move, injected touches, and golden images in tests/mwidgets/golden (regenerate with
// KL57_UPDATE_GOLDEN=1 and look at every changed PNG before committing it).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gui/gui.h"

namespace mwtest {

class MixerWidgetTest : public ::testing::Test {
protected:
    gui::display *disp = nullptr;
    gui::obj *scr = nullptr;
    gui::coord disp_w = 640, disp_h = 480; // set in a derived constructor for another size

    void SetUp() override;
    void TearDown() override;
    void advance(uint32_t ms);
    void touch(gui::coord x, gui::coord y, bool down);
    // A press at (x, y), moves to each of the points in turn, released at the last one
    // unless release is false.
    void drag(gui::point from, std::initializer_list<gui::point> path, bool release = true);
    gui::point centre(gui::obj *o);
    void refresh() { gui::display_refresh(disp); }
    std::string golden(const char *name);
};

// Counts the events of one code an object sent.
struct event_counter {
    int count = 0;
    void attach(gui::obj *o, uint16_t code);
};

} // namespace mwtest
