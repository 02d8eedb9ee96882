// The pan slider: geometry, touch mapping (centre gives the centre value), degenerate
// sizes and ranges, and dragging.
#include "app/widgets/pan_slider.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::event_counter;
using mwtest::MixerWidgetTest;

namespace {
obj *make_pan(obj *scr, coord x, coord y, coord w, coord h = 36)
{
    obj *p = pan_slider_create(scr);
    obj_move_to(p, x, y);
    obj_resize(p, w, h);
    return p;
}
} // namespace

TEST_F(MixerWidgetTest, PanKnobAtBothEndsAndTheCentre)
{
    obj *p = make_pan(scr, 0, 0, 100);
    layout_update(disp);
    struct {
        int value;
        coord knob_x1;
    } cases[] = {
        {-100, 2}, // against the left content edge, moved right by the clamp
        {0, 49 - 8},        {100, 97 - 15}, // against the right content edge
        {-50, 49 - 20 - 8}, {250, 97 - 15}, // clamped to 100
    };
    for (auto c : cases) {
        pan_slider_set_value(p, c.value);
        pan_geometry g = pan_slider_geometry(p);
        EXPECT_EQ(g.lx, 10);
        EXPECT_EQ(g.rx, 89);
        EXPECT_EQ(g.cx, 49);
        EXPECT_EQ(g.knob.x1, c.knob_x1) << c.value;
        EXPECT_EQ(area_width(g.knob), 16);
    }
    EXPECT_EQ(pan_slider_get_value(p), 100);
}

TEST_F(MixerWidgetTest, PanTouchMapping)
{
    // The drawn centre gives 0 whether the track width is odd or even.
    for (coord w : {100, 101, 36, 37, 200, 201}) {
        obj *p = make_pan(scr, 5, 5, w);
        layout_update(disp);
        pan_geometry g = pan_slider_geometry(p);
        EXPECT_EQ(pan_slider_value_at(p, g.cx), 0) << w;
        EXPECT_EQ(pan_slider_value_at(p, g.lx - 3), -100) << w;
        EXPECT_EQ(pan_slider_value_at(p, g.rx + 1), 100) << w;
        EXPECT_EQ(pan_slider_value_at(p, g.rx + 6), 100) << w;
        // Drawing the value a touch gives puts the knob under the finger.
        for (coord x = g.lx + 3; x < g.rx - 3; x += 7) {
            pan_slider_set_value(p, pan_slider_value_at(p, x));
            coord knob_centre = pan_slider_geometry(p).knob.x1 + 8;
            EXPECT_NEAR(knob_centre, x, 2) << w << " at " << x;
        }
        obj_delete(p);
    }
    // Half a percent from the left end snaps to -100.
    obj *p = make_pan(scr, 0, 0, 220);
    layout_update(disp);
    pan_geometry g = pan_slider_geometry(p);
    EXPECT_EQ(pan_slider_value_at(p, g.lx + (g.rx - g.lx + 1) / 200), -100);
}

TEST_F(MixerWidgetTest, PanDragReportsChangesOnly)
{
    obj *p = make_pan(scr, 10, 10, 120);
    event_counter changed;
    changed.attach(p, ev_value_changed);
    layout_update(disp);
    pan_geometry g = pan_slider_geometry(p);
    coord y = (g.ty + g.by) / 2;
    // A press without movement changes nothing.
    touch(g.lx + 5, y, true);
    touch(g.lx + 5, y, true);
    touch(g.lx + 5, y, false);
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(pan_slider_get_value(p), 0);

    drag({g.rx, y}, {{g.cx, y}, {g.cx, y + 3}, {g.lx - 4, y}});
    EXPECT_EQ(pan_slider_get_value(p), -100);
    EXPECT_EQ(changed.count, 1); // 0 at the centre is no change; -100 is one
    EXPECT_FALSE(pan_slider_is_dragging(p));

    // A lost press ends the drag: later moves do nothing.
    touch(g.cx + 20, y, true);
    EXPECT_TRUE(pan_slider_is_dragging(p));
    obj_send(p, ev_press_lost);
    EXPECT_FALSE(pan_slider_is_dragging(p));
    int before = changed.count;
    touch(g.rx, y, true);
    touch(g.rx, y, false);
    EXPECT_EQ(changed.count, before);
}

TEST_F(MixerWidgetTest, PanNarrowSlidersAndEmptyRanges)
{
    // Too narrow for a track, a single-pixel half, and a range of one value: drawn and
    // dragged without a division by zero.
    obj *narrow = make_pan(scr, 0, 0, 12);
    obj *thin = make_pan(scr, 0, 40, 21);
    obj *flat = make_pan(scr, 0, 80, 100);
    pan_slider_set_range(flat, 5, 5);
    pan_slider_set_range(flat, 10, -10); // reversed: ignored
    pan_slider_set_value(thin, -100);
    EXPECT_EQ(pan_slider_get_value(flat), 5);
    pan_slider_set_value(flat, 7);
    EXPECT_EQ(pan_slider_get_value(flat), 5);
    refresh();
    for (obj *o : {narrow, thin, flat}) {
        point c = centre(o);
        drag(c, {{c.x - 4, c.y}, {c.x + 4, c.y}});
    }
    EXPECT_EQ(pan_slider_get_value(flat), 5);
    EXPECT_EQ(pan_slider_get_value(narrow), 0);
    refresh();
}

TEST_F(MixerWidgetTest, PanCheckedLook)
{
    set_bg_color(scr, 0xFFFF);
    obj *p = make_pan(scr, 50, 50, 100);
    refresh();
    pan_geometry g = pan_slider_geometry(p);
    coord kx = g.knob.x1 + 8, ky = (g.knob.y1 + g.knob.y2) / 2;
    EXPECT_EQ(headless_pixel(disp, kx, ky), 0x52AA);
    EXPECT_EQ(headless_pixel(disp, g.knob.x1 + 2, ky), 0xCE59); // the light frame
    obj_set_state(p, state_checked, true);
    refresh();
    EXPECT_EQ(headless_pixel(disp, kx, ky), 0xF800);
    EXPECT_NE(headless_pixel(disp, 48, ky), 0xFFFF); // the glow outside the object
}
