// The fader: position law, layout, drawing of ticks and knob, and dragging.
#include <cmath>
#include <limits>

#include "app/widgets/fader.h"
#include "platform/resdisk.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::event_counter;
using mwtest::MixerWidgetTest;

namespace {
// T is the standard scale and N its point count; every law call below takes both.
const float *T = fader_standard_scale;
constexpr int N = FADER_SCALE_POINTS;
constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST(FaderLaw, ValueToPosition)
{
    // The law clamps instead of extrapolating. -120 dB and anything below it, minus infinity and
    // NaN all give position 0. 10 dB and anything above it, and plus infinity, give 1000.
    struct {
        float db;
        int pos;
    } cases[] = {
        {-120, 0}, {-130, 0},  {-110, 16}, {-50, 116}, {-45, 166},  {0, 800},
        {5, 916},  {10, 1000}, {15, 1000}, {-inf, 0},  {inf, 1000}, {std::nanf(""), 0},
    };
    for (auto c : cases)
        EXPECT_EQ(fader_value_to_pos(T, N, c.db), c.pos) << c.db;
    // The ticks fall on their scale points.
    const int tick_pos[FADER_TICK_COUNT] = {0, 116, 216, 333, 433, 533, 650, 800, 916, 1000};
    for (int i = 0; i < FADER_TICK_COUNT; i++)
        EXPECT_EQ(fader_value_to_pos(T, N, fader_tick_values[i]), tick_pos[i]);
    // Every scale point gives k x 1000 / 60 exactly.
    for (int k = 0; k < N; k++)
        EXPECT_EQ(fader_value_to_pos(T, N, T[k]), k * 1000 / (N - 1)) << k;
}

TEST(FaderLaw, PositionToValue)
{
    struct {
        int pos;
        float db;
    } cases[] = {{-50, -120}, {0, -120}, {800, 0}, {1000, 10}, {1400, 10}, {8, -115.2f}};
    for (auto c : cases)
        EXPECT_NEAR(fader_pos_to_value(T, N, c.pos), c.db, 0.01) << c.pos;
    // Round trip through the law stays within one permille.
    for (int p = 0; p <= 1000; p += 37)
        EXPECT_NEAR(fader_value_to_pos(T, N, fader_pos_to_value(T, N, p)), p, 1) << p;
}

// Each test gets a 130 x 300 fader at (10, 10) on the screen, with a counter for its value-changed
// events. Layout runs in SetUp so the fader's coordinates are set before the first touch.
class FaderTest : public MixerWidgetTest {
protected:
    obj *f = nullptr;
    event_counter changed;
    void SetUp() override
    {
        MixerWidgetTest::SetUp();
        f = fader_create(scr);
        obj_move_to(f, 10, 10);
        obj_resize(f, 130, 300);
        changed.attach(f, ev_value_changed);
        layout_update(disp);
    }
    // Screen centre of the knob.
    point knob()
    {
        layout_update(disp);
        area k = fader_knob_area(f);
        // fader_knob_area is relative to the fader, so the fader's screen origin is added to turn
        // the knob's centre into touch coordinates.
        return point {f->coords.x1 + (k.x1 + k.x2) / 2, f->coords.y1 + (k.y1 + k.y2) / 2};
    }
};

TEST_F(FaderTest, LayoutAndKnobPositions)
{
    // Padding 16 and an 18 px knob: the knob centre travels from y 25 to y 275.
    EXPECT_EQ(fader_get_travel_top(f), 16 + 9);
    EXPECT_EQ(fader_get_travel_bottom(f), 300 - 9 - 16);
    EXPECT_EQ(fader_get_tick_gap(f), 8);
    struct {
        float db;
        coord centre_y;
    } cases[] = {{-120, 275}, {0, 275 - 251 * 800 / 1000}, {10, 275 - 251}, {15, 275 - 251}};
    for (auto c : cases) {
        fader_set_value(f, c.db);
        area k = fader_knob_area(f);
        EXPECT_EQ(k.y1 + 9, c.centre_y) << c.db;
        // The drawn knob stays 30 x 18 at every value.
        EXPECT_EQ(area_width(k), 30);
        EXPECT_EQ(area_height(k), 18);
    }
    EXPECT_EQ(changed.count, 0); // setting never reports
}

TEST_F(FaderTest, RoundedValueAndNonFiniteValues)
{
    struct {
        float db;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Plus infinity gives 1000000
        // and NaN gives 0.
        int rounded;
    } cases[] = {{2.5f, 3},  {-2.5f, -3},    {-0.4f, 0},
                 {9.6f, 10}, {inf, 1000000}, {std::nanf(""), 0}};
    for (auto c : cases) {
        fader_set_value(f, c.db);
        EXPECT_EQ(fader_get_rounded(f), c.rounded) << c.db;
    }
    // NaN puts the knob at the bottom of the travel, the same place as -120 dB.
    fader_set_value(f, std::nanf(""));
    EXPECT_EQ(fader_knob_area(f).y1 + 9, fader_get_travel_bottom(f));
    refresh(); // draws without trouble
}

TEST_F(FaderTest, DragFollowsTheFingerAndClampsAtBothEnds)
{
    fader_set_value(f, 0);
    point k = knob();
    // From 0 dB the drag goes past the top of the screen. The value stops at the 10 dB end, with
    // at least two value-changed reports along the way.
    drag(k, {{k.x, k.y - 5}, {k.x, 0}, {k.x, -40}}, false);
    EXPECT_FLOAT_EQ(fader_get_value(f), 10.0f);
    int events = changed.count;
    EXPECT_GE(events, 2);
    touch(k.x, 479, true); // far below the travel, still held
    EXPECT_FLOAT_EQ(fader_get_value(f), -120.0f);
    EXPECT_EQ(changed.count, events + 1);
    touch(k.x + 20, 479, true); // sideways only: nothing new
    EXPECT_EQ(changed.count, events + 1);
    // Releasing ends the drag.
    touch(k.x + 20, 479, false);
    EXPECT_FALSE(fader_is_dragging(f));
}

TEST_F(FaderTest, PressBesideTheKnobDoesNothing)
{
    fader_set_value(f, 0);
    point k = knob();
    area track = fader_track_area(f);
    coord tx = f->coords.x1 + track.x1 + 1;
    // The first drag presses on the track 40 px below the knob, and the second presses at the
    // fader's left edge level with the knob. Neither moves the value, because only a press on the
    // knob starts a drag.
    drag({tx, k.y + 40}, {{tx, k.y + 60}, {tx, k.y - 60}});
    drag({f->coords.x1 + 2, k.y}, {{f->coords.x1 + 2, k.y - 50}});
    EXPECT_EQ(changed.count, 0);
    EXPECT_FLOAT_EQ(fader_get_value(f), 0.0f);
}

TEST_F(FaderTest, DragSwitchesScrollingOffAndALostPressEndsIt)
{
    obj_set_flag(f, flag_scroll_chain_hor, false); // the owner's own choice survives
    // Records the scroll flags as the owner left them, so the check after the lost press shows
    // they come back exactly, including the cleared horizontal chain.
    uint32_t before = f->flags & (flag_scrollable | flag_scroll_chain);
    point k = knob();
    // While the knob is held, the fader clears its scrollable and scroll-chain flags.
    touch(k.x, k.y, true);
    EXPECT_TRUE(fader_is_dragging(f));
    EXPECT_FALSE(obj_has_any_flag(f, flag_scrollable | flag_scroll_chain));
    // A lost press ends the drag without a release; the later move 50 px up must then change
    // nothing.
    obj_send(f, ev_press_lost);
    EXPECT_FALSE(fader_is_dragging(f));
    EXPECT_EQ(f->flags & (flag_scrollable | flag_scroll_chain), before);
    touch(k.x, k.y - 50, true);
    EXPECT_EQ(changed.count, 0);
    touch(k.x, k.y - 50, false);
}

TEST_F(FaderTest, EmptyTravelIgnoresDrags)
{
    obj_resize(f, 130, 40); // 16 + 9 from both ends leaves no travel
    layout_update(disp);
    // With no travel left, drags report nothing and drawing still completes.
    EXPECT_LE(fader_get_travel_bottom(f), fader_get_travel_top(f));
    point k = knob();
    drag(k, {{k.x, k.y - 3}, {k.x, k.y + 3}});
    EXPECT_EQ(changed.count, 0);
    refresh();
}

TEST_F(FaderTest, KnobImageAndFallback)
{
    std::string grey = res_path("res/assets/slider/small/img_slider_grey.png");
    image_header h {};
    ASSERT_TRUE(image_info(grey.c_str(), &h));
    // With the grey knob image set, the knob is as wide as the image that image_info reads.
    fader_set_knob_src(f, grey.c_str());
    EXPECT_EQ(grey, fader_get_knob_src(f));
    EXPECT_EQ(area_width(fader_knob_area(f)), h.w);
    // An unreadable image falls back to the drawn 30 x 18 knob.
    fader_set_knob_src(f, res_path("res/assets/slider/small/no_such_knob.png"));
    EXPECT_EQ(fader_get_knob_src(f), nullptr);
    area k = fader_knob_area(f);
    EXPECT_EQ(area_width(k), 30);
    EXPECT_EQ(area_height(k), 18);
    // Passing nullptr also returns to the drawn knob.
    fader_set_knob_src(f, nullptr);
    EXPECT_EQ(area_width(fader_knob_area(f)), 30);
}

TEST_F(FaderTest, TicksStartEightPixelsFromTheTrack)
{
    // A transparent fader over a black screen keeps the tick pixels apart from the background.
    set_bg_opa(f, opa_0);
    set_bg_color(scr, 0x0000);
    fader_set_value(f, -120);
    refresh();
    area t = fader_track_area(f);
    // The 0 dB tick row sits 800 permille up a 251 px span from the travel bottom, on screen.
    coord y = f->coords.y1 + fader_get_travel_bottom(f) - 251 * 800 / 1000; // the 0 dB tick
    // left_end is the last tick column before the track on the left, and right_start is the first
    // tick column after it on the right. The pixel on each side of these bounds the gap.
    coord left_end = f->coords.x1 + t.x1 - 8, right_start = f->coords.x1 + t.x2 + 8 + 1;
    EXPECT_EQ(headless_pixel(disp, left_end, y), 0xB5B6);
    EXPECT_EQ(headless_pixel(disp, left_end - 10, y), 0xB5B6);
    EXPECT_NE(headless_pixel(disp, left_end + 1, y), 0xB5B6);
    EXPECT_EQ(headless_pixel(disp, right_start, y), 0xB5B6);
    EXPECT_EQ(headless_pixel(disp, right_start + 10, y), 0xB5B6);
    // The new colour and the 6 px gap both take effect at the next refresh.
    fader_set_tick_colour(f, 0xFFFF);
    fader_set_tick_gap(f, 6);
    refresh();
    EXPECT_EQ(headless_pixel(disp, f->coords.x1 + t.x1 - 6, y), 0xFFFF);
}
