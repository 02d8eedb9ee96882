// The option box: texts, selection by touch and by setter, its bars and a golden row.
#include <cstring>

#include "app/widgets/option_box.h"
#include "app/widgets/widget_base.h"
#include "platform/resdisk.h"
#include "tests/graphs/fixture.h"

using namespace gui;
using gtest_graphs::GraphTest;

namespace {

// Each case builds boxes on the test screen `scr`, and taps are a press followed by a release at
// one point.
class OptionBoxTest : public GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        // The function-local static makes resdisk_mount run once for the whole test program; the
        // size-16 font is applied only when font_get finds it.
        static bool mounted = resdisk_mount(); // the application fonts, as the pages use them
        (void)mounted;
        if (const font *f = font_get(16))
            set_text_font(scr, f);
    }
    // The default 76 px width is the column width GoldenEqRow uses with a 79 px pitch.
    obj *box_at(coord x, coord y, coord w = 76, coord h = 150)
    {
        obj *b = option_box_create(scr);
        obj_move_to(b, x, y);
        obj_resize(b, w, h);
        return b;
    }
    void tap(coord x, coord y)
    {
        touch(x, y, true);
        touch(x, y, false);
    }
};

TEST_F(OptionBoxTest, TextsAreCutAndOnlyThreeRowsExist)
{
    obj *b = box_at(10, 10);
    EXPECT_EQ(widget_tag_get(b), WIDGET_TAG_OPTION_BOX);
    EXPECT_STREQ(option_box_get_text(b, 1), "item 1");
    option_box_set_title(b, "a title that is too long");
    option_box_set_text(b, 0, "12345678901234567890");
    // The title and texts are cut to 15 bytes: "a title that is" and "123456789012345" are both 15
    // long.
    EXPECT_STREQ(option_box_get_title(b), "a title that is");
    EXPECT_STREQ(option_box_get_text(b, 0), "123456789012345");
    // Each of these characters takes 3 bytes in UTF-8, so five of them fill the 15 bytes.
    option_box_set_text(b, 1, "巴特沃斯巴特沃斯"); // never half a character
    EXPECT_STREQ(option_box_get_text(b, 1), "巴特沃斯巴");
    // Row 3 and row -1 are out of range, and so is row 5 for the position; none of these calls
    // changes row 2's default text.
    option_box_set_text(b, 3, "x");
    option_box_set_text(b, -1, "x");
    option_box_set_position(b, 5, 50);
    EXPECT_STREQ(option_box_get_text(b, 2), "item 2");
    // Selections above the last row clamp to 2, and any negative one becomes -1; for example, 7
    // gives 2 and -5 gives -1.
    for (auto [row, want] : {std::pair {7, 2}, {-5, -1}, {1, 1}, {2, 2}, {0, 0}, {-1, -1}}) {
        option_box_set_selected(b, row);
        EXPECT_EQ(option_box_get_selected(b), want) << row;
    }
}

TEST_F(OptionBoxTest, TouchSelectsTheRowUnderTheFinger)
{
    obj *b = box_at(10, 10);
    tap(40, 150); // before the first draw nothing is known about the rows
    EXPECT_EQ(option_box_get_selected(b), -1);
    display_refresh(disp);
    // The rows are tapped out of order so each check sees the selection change.
    for (int r : {2, 0, 1}) {
        area a = option_box_get_row_area(b, r);
        ASSERT_TRUE(area_valid(a));
        // Tapping the bottom-left corner of the row's area shows that both of its edges select the
        // row.
        tap(a.x1, a.y2); // the edges count
        EXPECT_EQ(option_box_get_selected(b), r);
    }
    area r0 = option_box_get_row_area(b, 0), r1 = option_box_get_row_area(b, 1);
    // Row 0 ends above row 1's start, so no point belongs to two rows.
    EXPECT_LT(r0.y2, r1.y1);
    bool checked = obj_has_state(b, state_checked);
    // The box starts at y 10, so y 15 lies in its top band, above row 0.
    tap(40, 15); // the title band: the selection stays; the tap toggles checked
    EXPECT_EQ(option_box_get_selected(b), 1);
    EXPECT_NE(obj_has_state(b, state_checked), checked);
}

TEST_F(OptionBoxTest, ReversedBarsFillFromTheRight)
{
    obj *b = box_at(10, 10, 100, 150);
    struct {
        int percent;
        bool reversed;
        bool left_lit, right_lit;
    } cases[] = {
        {100, true, false, false}, {0, true, true, true},    {50, true, false, true},
        {0, false, false, false},  {100, false, true, true}, {50, false, true, false},
    };
    // Unreversed, the fill grows from the left with the percent; reversed, it grows from the right
    // as the percent drops. At 50 %, the unreversed bar lights only the left point and the
    // reversed bar lights only the right point.
    for (const auto &c : cases) {
        option_box_set_position(b, 0, c.percent);
        option_box_set_reversed(b, 0, c.reversed);
        display_refresh(disp);
        area r = option_box_get_row_area(b, 0);
        // Both samples sit 3 px inside the row's bottom corners, where the bar is drawn.
        color track = headless_pixel(disp, r.x1 + 3, r.y2 - 3);
        color right = headless_pixel(disp, r.x2 - 3, r.y2 - 3);
        color green = palette_main(palette::green);
        SCOPED_TRACE(testing::Message() << c.percent << (c.reversed ? " reversed" : ""));
        EXPECT_EQ(track == green, c.left_lit);
        EXPECT_EQ(right == green, c.right_lit);
        EXPECT_NE(track, headless_pixel(disp, r.x1 + 3, r.y2 - 8)); // the faint track is there
    }
}

TEST_F(OptionBoxTest, GoldenEqRow)
{
    set_bg_color(scr, 0x2966);
    const char *titles[] = {"HP", "LP", "1", "2", "3", "4"};
    for (int i = 0; i < 6; i++) {
        // The six boxes start at x 4, 83, 162, 241, 320 and 399, which leaves 3 px between them.
        obj *b = box_at(4 + i * 79, 20, 76, 180);
        option_box_set_title(b, titles[i]);
        if (i < 2) {
            option_box_set_text(b, 0, i == 0 ? "80Hz" : "OFF");
            option_box_set_text(b, 1, "BUTTER\nWORTH");
            option_box_set_text(b, 2, "24dB");
            // HP's bar is set to 30; LP's bar is set to 100 but reversed, which draws it empty, as
            // in the table above.
            option_box_set_position(b, 0, i == 0 ? 30 : 100);
            option_box_set_reversed(b, 0, i == 1);
        } else {
            option_box_set_text(b, 0, i == 2 ? "125Hz" : "1.25kHz");
            option_box_set_text(b, 1, i == 3 ? "+4.5dB" : "0.0dB");
            option_box_set_text(b, 2, "0.71");
            // The bars are set to 20 + 25·row + 5·box; box 2 gets 30, 55 and 80.
            for (int r = 0; r < 3; r++)
                option_box_set_position(b, r, 20 + 25 * r + 5 * i);
        }
        if (i == 3) {
            obj_set_state(b, state_checked, true);
            option_box_set_selected(b, 1);
        }
        if (i == 4)
            option_box_set_selected(b, 0);
    }
    // golden returns an empty string when the picture matches the stored one.
    EXPECT_EQ(golden("option_box_row"), "");
}

} // namespace
