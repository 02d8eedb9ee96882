// The value box: texts, progress, icon, marker, checked look and value area.
#include <cstring>

#include "app/widgets/value_box.h"
#include "app/widgets/widget_base.h"
#include "platform/resdisk.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::MixerWidgetTest;

namespace {
obj *make_box(obj *scr, coord x, coord y)
{
    obj *b = value_box_create(scr);
    obj_move_to(b, x, y);
    obj_resize(b, 100, 80);
    return b;
}
} // namespace

TEST_F(MixerWidgetTest, ValueBoxTextsAreCutWithoutSplittingCharacters)
{
    obj *b = make_box(scr, 0, 0);
    EXPECT_EQ(widget_tag_get(b), WIDGET_TAG_VALUE_BOX);
    EXPECT_STREQ(value_box_get_title(b), "title");
    EXPECT_STREQ(value_box_get_value(b), "value");
    struct {
        const char *in, *want;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVW"},
        // 7 Chinese characters are 21 bytes; the 8th (bytes 22..24) does not fit whole.
        {"压缩器阈值启动时间释放", "压缩器阈值启动"},
        {"Gain", "Gain"},
        {"", ""},
        {nullptr, ""},
    };
    for (auto c : cases) {
        value_box_set_title(b, c.in);
        EXPECT_STREQ(value_box_get_title(b), c.want);
        value_box_set_value(b, c.in);
        EXPECT_STREQ(value_box_get_value(b), c.want);
    }
}

TEST_F(MixerWidgetTest, ValueBoxProgressIsClamped)
{
    obj *b = make_box(scr, 0, 0);
    EXPECT_EQ(value_box_get_progress(b), -1);
    struct {
        int in, want;
    } cases[] = {{0, 0}, {57, 57}, {100, 100}, {101, 100}, {5000, 100}, {-1, -1}, {-20, -1}};
    for (auto c : cases) {
        value_box_set_progress(b, c.in);
        EXPECT_EQ(value_box_get_progress(b), c.want) << c.in;
    }
    // 100 fills the whole track, 0 leaves only the faint track.
    value_box_set_progress(b, 100);
    refresh();
    area va = value_box_get_value_area(b);
    color full = palette_main(palette::green);
    EXPECT_EQ(headless_pixel(disp, va.x1 + 2, va.y2 - 3), full);
    EXPECT_EQ(headless_pixel(disp, va.x2 - 2, va.y2 - 3), full);
    value_box_set_progress(b, 0);
    refresh();
    EXPECT_NE(headless_pixel(disp, va.x1 + 2, va.y2 - 3), full);
    EXPECT_NE(headless_pixel(disp, va.x1 + 2, va.y2 - 3), 0x39E8);
}

TEST_F(MixerWidgetTest, ValueBoxIconFromNoneToNone)
{
    obj *b = make_box(scr, 0, 0);
    value_box_set_icon(b, nullptr); // none to none
    EXPECT_EQ(value_box_get_icon(b), nullptr);
    std::string path = res_path("res/common/img_link.png");
    value_box_set_icon(b, path.c_str()); // none to a path
    ASSERT_NE(value_box_get_icon(b), nullptr);
    EXPECT_EQ(path, value_box_get_icon(b));
    refresh();
    value_box_set_icon(b, path.c_str()); // the same path: nothing to redraw
    EXPECT_FALSE(display_has_invalid(disp));
    value_box_set_icon(b, ""); // a path to none
    EXPECT_EQ(value_box_get_icon(b), nullptr);
    EXPECT_TRUE(display_has_invalid(disp));
}

TEST_F(MixerWidgetTest, ValueBoxGeometryAndCheckedLook)
{
    obj *b = make_box(scr, 10, 10);
    value_box_set_marker(b, true);
    refresh();
    // Title band of 32 px under a 2 px border.
    area va = value_box_get_value_area(b);
    EXPECT_EQ(va.x1, 12);
    EXPECT_EQ(va.y1, 10 + 2 + 32);
    EXPECT_EQ(va.x2, 107);
    EXPECT_EQ(va.y2, 87);
    EXPECT_EQ(headless_pixel(disp, 10, 50), 0x52CB);      // border
    EXPECT_EQ(headless_pixel(disp, 60, 12 + 31), 0x52CB); // separator, last row of the band
    EXPECT_EQ(headless_pixel(disp, 60, 20), 0x52CB);      // title band background
    EXPECT_EQ(headless_pixel(disp, 10 + 5, va.y1 + 5), palette_main(palette::red)); // marker

    obj_set_state(b, state_checked, true);
    refresh();
    EXPECT_EQ(headless_pixel(disp, 10, 50), 0xFA08);
    EXPECT_EQ(headless_pixel(disp, 60, 20), 0xA965);
    EXPECT_EQ(get_text_color(b, part_items), 0xFA08);
    value_box_set_marker(b, false);
    refresh();
    EXPECT_EQ(headless_pixel(disp, 10 + 5, va.y1 + 5), palette_main(palette::grey));

    // A font taller than 32 px makes the band grow to its line height.
    const font *big = font_get(40);
    set_text_font(b, big);
    refresh();
    EXPECT_EQ(value_box_get_value_area(b).y1, 10 + 2 + std::max<coord>(32, font_line_height(big)));
}

TEST_F(MixerWidgetTest, ValueBoxTapChecks)
{
    obj *b = make_box(scr, 10, 10);
    point p = centre(b);
    touch(p.x, p.y, true);
    touch(p.x, p.y, false);
    EXPECT_TRUE(obj_has_state(b, state_checked));
}
