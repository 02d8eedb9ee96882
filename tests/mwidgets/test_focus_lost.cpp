// A window that loses the focus, or that the pointer leaves, in the middle of a drag: the
// press ends, so the fader does not stay in its drag (the window may never hear of the
// button coming up).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/widgets/fader.h"
#include "gui/gui.h"
#include "gui/sdl_backend.h"

using namespace gui;

namespace {
void push_button(bool down, int x, int y)
{
    SDL_Event e {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void push_motion(int x, int y)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void push_window_event(uint8_t what)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

void pump_and_read()
{
    sdl_pump();
    for (int i = 0; i < 4; i++)
        indev_read(sdl_pointer());
}
} // namespace

TEST(WindowFocus, LosingTheFocusOrThePointerEndsADrag)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    sdl_config cfg {"focus test", 640, 480, false, true};
    display *d = sdl_open(&cfg);
    if (!d)
        GTEST_SKIP() << "no SDL video driver";
    obj *f = fader_create(screen_active(d));
    obj_move_to(f, 20, 20);
    obj_resize(f, 130, 300);
    layout_update(d);
    for (uint8_t what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_LEAVE}) {
        SCOPED_TRACE(what == SDL_WINDOWEVENT_LEAVE ? "pointer left" : "focus lost");
        fader_set_value(f, 0);
        area k = fader_knob_area(f);
        int x = f->coords.x1 + (k.x1 + k.x2) / 2, y = f->coords.y1 + (k.y1 + k.y2) / 2;

        push_button(true, x, y);
        pump_and_read();
        push_motion(x, y - 30);
        pump_and_read();
        EXPECT_TRUE(fader_is_dragging(f));
        float held = fader_get_value(f);
        EXPECT_GT(held, 0.0f);

        push_window_event(what);
        pump_and_read();
        EXPECT_FALSE(fader_is_dragging(f));
        EXPECT_TRUE(obj_has_flag(f, flag_scrollable));
        EXPECT_FLOAT_EQ(fader_get_value(f), held);
        push_button(false, x, y - 30); // a late button-up changes nothing
        pump_and_read();
    }
    sdl_close();
}
