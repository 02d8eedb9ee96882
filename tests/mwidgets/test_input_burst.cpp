// Pointer events that reach the window in one burst (a quick flick, or a drag that starts
// while the loop is busy): every event is delivered in order as its own step, the press
// where it happened and each move after it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/widgets/fader.h"
#include "gui/gui.h"
#include "gui/sdl_backend.h"

using namespace gui;

namespace {

void push_button(bool down, int x, int y)
{
    SDL_Event e {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void push_motion(int x, int y, bool held)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// One look at the window system and one read of the pointer, as one loop pass does.
void one_pass()
{
    sdl_pump();
    indev_read(sdl_pointer());
}

struct step {
    uint16_t code;
    coord y;
};

void record(event *e)
{
    auto *steps = static_cast<std::vector<step> *>(event_user_data(e));
    steps->push_back(step {event_code_of(e), indev_point(event_indev(e)).y});
}

class InputBurst : public ::testing::Test {
protected:
    display *d = nullptr;
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        sdl_config cfg {"burst test", 640, 480, false, true};
        d = sdl_open(&cfg);
        if (!d)
            GTEST_SKIP() << "no SDL video driver";
    }
    void TearDown() override
    {
        if (d)
            sdl_close();
    }
};

} // namespace

TEST_F(InputBurst, PressMovesAndReleaseInOnePassAreEachAStep)
{
    obj *o = obj_create(screen_active(d));
    obj_move_to(o, 100, 100);
    obj_resize(o, 60, 200);
    obj_set_flag(o, flag_press_lock, true);
    std::vector<step> steps;
    for (uint16_t code : {ev_pressed, ev_pressing, ev_released})
        obj_listen(o, record, code, &steps);
    layout_update(d);

    push_motion(130, 250, false);
    push_button(true, 130, 250);
    push_motion(130, 240, true);
    push_motion(130, 225, true);
    push_motion(130, 210, true);
    push_button(false, 130, 210);
    one_pass();

    const std::vector<step> want = {
        {ev_pressed, 250},  {ev_pressing, 240}, {ev_pressing, 225},
        {ev_pressing, 210}, {ev_released, 210},
    };
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].code, want[i].code);
        EXPECT_EQ(steps[i].y, want[i].y);
    }
}

// The fault users met: a press on a fader's knob and its first moves in one burst lost the
// press (it landed where the last move was), so the fader never moved.
TEST_F(InputBurst, AFlickOnAFaderKnobMovesIt)
{
    obj *f = fader_create(screen_active(d));
    obj_move_to(f, 20, 20);
    obj_resize(f, 130, 400);
    layout_update(d);
    fader_set_value(f, 0);
    area k = fader_knob_area(f);
    int x = f->coords.x1 + (k.x1 + k.x2) / 2, y = f->coords.y1 + (k.y1 + k.y2) / 2;
    float start = fader_get_value(f);

    push_motion(x, y, false);
    push_button(true, x, y);
    for (int i = 1; i <= 3; i++)
        push_motion(x, y - 20 * i, true);
    one_pass();
    EXPECT_TRUE(fader_is_dragging(f));
    EXPECT_GT(fader_get_value(f), start);

    push_button(false, x, y - 60);
    one_pass();
    EXPECT_FALSE(fader_is_dragging(f));
}
