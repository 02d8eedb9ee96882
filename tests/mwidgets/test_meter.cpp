// The level meter: zones for any range, the two-image drawing and redraw on change only.
#include "app/widgets/level_meter.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::MixerWidgetTest;

namespace {
// Makes an 8 px wide meter of height h at (20, 10) with the given range.
obj *make_meter(obj *scr, coord h, int min, int max)
{
    obj *m = meter_create(scr);
    meter_set_range(m, min, max);
    obj_move_to(m, 20, 10);
    obj_resize(m, 8, h);
    return m;
}
} // namespace

TEST_F(MixerWidgetTest, MeterZonesForAnyRange)
{
    // g, y and r are zone heights in pixels. They always add up to the meter's height (58 + 33 + 9
    // = 100, 175 + 100 + 25 = 300), and their shares stay the same for every range listed.
    struct {
        int min, max;
        coord h;
        int g, y, r;
    } cases[] = {
        {0, 120, 100, 58, 33, 9},  {0, 100, 100, 58, 33, 9},
        {50, 170, 100, 58, 33, 9}, // a minimum above 0 keeps the same shares
        {-60, 0, 120, 70, 40, 10}, {0, 120, 300, 175, 100, 25},
    };
    for (auto c : cases) {
        obj *m = make_meter(scr, c.h, c.min, c.max);
        layout_update(disp);
        int g, y, r;
        meter_get_zones(m, &g, &y, &r);
        EXPECT_EQ(g, c.g) << c.min << ".." << c.max;
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(r, c.r);
        obj_delete(m);
    }
    // The thresholds scale with the range and round down. 70 of 120 becomes 58 of 100 (58.3), and
    // 110 of 120 becomes 91 (91.6).
    obj *m = meter_create(scr);
    EXPECT_EQ(meter_get_yellow_threshold(m), 70);
    EXPECT_EQ(meter_get_red_threshold(m), 110);
    meter_set_range(m, 0, 100);
    EXPECT_EQ(meter_get_yellow_threshold(m), 58);
    EXPECT_EQ(meter_get_red_threshold(m), 91);
}

TEST_F(MixerWidgetTest, MeterDrawsUnlitAboveAndLitBelowTheLevel)
{
    set_bg_color(scr, 0xFFFF);
    obj *m = make_meter(scr, 100, 0, 120);
    const coord x = 24, top = 10;
    refresh();
    for (coord row : {0, 50, 99})
        EXPECT_EQ(headless_pixel(disp, x, top + row), 0x0000) << row; // empty: all unlit
    meter_set_value(m, 120);
    refresh();
    EXPECT_EQ(headless_pixel(disp, x, top), 0xD0A2);      // red at the top
    EXPECT_EQ(headless_pixel(disp, x, top + 20), 0xBD20); // yellow
    EXPECT_EQ(headless_pixel(disp, x, top + 99), 0x0406); // green at the bottom
    meter_set_value(m, 60);                               // boundary row 100 - 50
    refresh();
    // At 60 of 120 the lit part is the lower 50 of 100 rows, so row 49 is still unlit and row 50
    // is the first lit.
    EXPECT_EQ(headless_pixel(disp, x, top + 49), 0x0000);
    EXPECT_NE(headless_pixel(disp, x, top + 50), 0x0000);
    EXPECT_EQ(headless_pixel(disp, x, top + 99), 0x0406);
}

TEST_F(MixerWidgetTest, MeterRedrawsOnlyOnAChange)
{
    obj *m = make_meter(scr, 100, 0, 120);
    refresh();
    meter_set_value(m, 50);
    EXPECT_TRUE(display_has_invalid(disp));
    refresh();
    // Setting the same value marks nothing for redraw. So does 121 after 500 was clamped to 120,
    // since it clamps to the same value.
    meter_set_value(m, 50);
    EXPECT_FALSE(display_has_invalid(disp));
    meter_set_value(m, 500); // clamped to 120
    EXPECT_EQ(meter_get_value(m), 120);
    refresh();
    meter_set_value(m, 121);
    EXPECT_FALSE(display_has_invalid(disp));
}

TEST_F(MixerWidgetTest, MeterRangeAndTooShortMeters)
{
    obj *m = make_meter(scr, 100, 0, 120);
    meter_set_value(m, 90);
    // A range with min equal to max, or min above max, is ignored; the thresholds and the value
    // stay as they were.
    meter_set_range(m, 10, 10);
    meter_set_range(m, 20, 5);
    EXPECT_EQ(meter_get_yellow_threshold(m), 70);
    EXPECT_EQ(meter_get_value(m), 90);
    // Narrowing the range to 0..60 clamps the stored 90 down to 60.
    meter_set_range(m, 0, 60);
    EXPECT_EQ(meter_get_value(m), 60);

    set_bg_color(scr, 0xFFFF);
    // A 2 px meter builds no images, draws nothing and is not clickable.
    obj *tiny = make_meter(scr, 2, 0, 120);
    obj_move_to(tiny, 100, 10);
    meter_set_value(tiny, 120);
    refresh();
    EXPECT_FALSE(meter_has_images(tiny));
    EXPECT_EQ(headless_pixel(disp, 104, 10), 0xFFFF); // draws nothing
    EXPECT_FALSE(obj_has_flag(tiny, flag_clickable));
}
