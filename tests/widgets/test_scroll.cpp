// Scrolling sequences: drag threshold, momentum, elastic ends, chains, scroll to view, events.
#include "tests/widgets/fixture.h"

#include <string>
#include <vector>

using namespace gui;
using wtest::WidgetTest;

namespace {

std::vector<std::string> log_;
void record(event *e)
{
    const char *n = e->code == ev_scroll_begin ? "begin"
                    : e->code == ev_scroll_end ? "end"
                    : e->code == ev_clicked    ? "clicked"
                    : e->code == ev_press_lost ? "press_lost"
                                               : nullptr;
    if (n && e->target == e->current)
        log_.push_back(n);
}

// A 200 x 100 scroller with 10 rows of 40 px (content 400 px high), each row clickable.
struct column {
    obj *box;
    obj *rows[10];
};

column make_column(obj *scr)
{
    column c {};
    c.box = obj_create(scr);
    obj_remove_all_styles(c.box);
    obj_resize(c.box, 200, 100);
    obj_move_to(c.box, 20, 20);
    flex_set(c.box, flex_flow::column);
    for (int i = 0; i < 10; i++) {
        c.rows[i] = button_create(c.box);
        obj_resize(c.rows[i], pct(100), 40);
        set_pad_all(c.rows[i], 0);
        obj_listen(c.rows[i], record, ev_all, nullptr);
    }
    obj_listen(c.box, record, ev_all, nullptr);
    log_.clear();
    return c;
}

} // namespace

TEST_F(WidgetTest, SmallMovesClickAndLongerDragsScroll)
{
    column c = make_column(scr);
    layout_update(disp);
    EXPECT_EQ(obj_scroll_bottom(c.box), 300);
    EXPECT_EQ(obj_scroll_top(c.box), 0);
    // Within the drag threshold: a click.
    drag(100, 50, 0, -8, 4);
    EXPECT_EQ(log_, (std::vector<std::string> {"clicked"}));
    EXPECT_EQ(c.box->scroll_y, 0);
    // Beyond it: the row loses the press, the box scrolls with the finger, no click.
    log_.clear();
    obj_set_flag(c.box, flag_scroll_momentum, false);
    drag(100, 90, 0, -60, 6);
    EXPECT_EQ(c.box->scroll_y, 60);
    EXPECT_EQ(log_, (std::vector<std::string> {"press_lost", "begin", "end"}));
    EXPECT_FALSE(obj_has_state(c.rows[1], state_pressed));
    // Children moved with the content.
    EXPECT_EQ(c.rows[0]->coords.y1, 20 - 60);
}

TEST_F(WidgetTest, MomentumGlidesOnAndStops)
{
    column c = make_column(scr);
    drag(100, 110, 0, -60, 3); // a quick flick
    coord at_release = c.box->scroll_y;
    EXPECT_EQ(log_.back(), "begin");
    EXPECT_TRUE(obj_is_scrolling(c.box));
    EXPECT_TRUE(obj_has_state(c.box, state_scrolled));
    advance(100);
    EXPECT_GT(c.box->scroll_y, at_release);
    advance(2000);
    EXPECT_FALSE(obj_is_scrolling(c.box));
    EXPECT_FALSE(obj_has_state(c.box, state_scrolled));
    EXPECT_EQ(log_.back(), "end");
    EXPECT_LE(c.box->scroll_y, 300);
    coord rest = c.box->scroll_y;
    advance(500);
    EXPECT_EQ(c.box->scroll_y, rest);
}

TEST_F(WidgetTest, ElasticEndSpringsBackAndStiffEndHolds)
{
    column c = make_column(scr);
    obj_set_flag(c.box, flag_scroll_momentum, false);
    // Pulling down at the top: the content gives way at a quarter of the finger's travel.
    drag(100, 30, 0, 80, 8, false);
    EXPECT_LT(c.box->scroll_y, 0);
    EXPECT_GE(c.box->scroll_y, -25);
    EXPECT_EQ(obj_scroll_top(c.box), c.box->scroll_y);
    touch(100, 110, false);
    EXPECT_TRUE(obj_is_scrolling(c.box)); // springing back
    advance(500);
    EXPECT_EQ(c.box->scroll_y, 0);
    EXPECT_EQ(log_.back(), "end");
    // Without elastic ends the content stops at the end.
    obj_set_flag(c.box, flag_scroll_elastic, false);
    obj_scroll_to_y(c.box, 280, false);
    drag(100, 100, 0, -80, 8);
    EXPECT_EQ(c.box->scroll_y, 300);
    EXPECT_EQ(obj_scroll_bottom(c.box), 0);
}

TEST_F(WidgetTest, ScrollToViewAnimatesAndEndsWithAnEvent)
{
    obj *row = obj_create(scr);
    obj_remove_all_styles(row);
    obj_resize(row, 200, 60);
    flex_set(row, flex_flow::row);
    set_pad_column(row, 10);
    obj *tiles[6];
    for (int i = 0; i < 6; i++) {
        tiles[i] = obj_create(row);
        obj_resize(tiles[i], 50, 50);
    }
    int ends = 0;
    obj_listen(
        row, [](event *e) { ++*(int *)e->user_data; }, ev_scroll_end, &ends);
    layout_update(disp);
    EXPECT_FALSE(obj_can_scroll_left(row));
    EXPECT_TRUE(obj_can_scroll_right(row));
    obj_scroll_to_view(tiles[5], true);
    EXPECT_TRUE(obj_is_scrolling(row));
    EXPECT_EQ(row->scroll_x, 0); // animated: not there yet
    advance(600);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(tiles[5]->coords.x2, row->coords.x2);
    EXPECT_TRUE(obj_can_scroll_left(row));
    EXPECT_FALSE(obj_can_scroll_right(row));
    obj_scroll_to_view(tiles[0], false);
    EXPECT_EQ(row->scroll_x, 0);
    EXPECT_EQ(ends, 1); // instant scrolls send only ev_scroll
    // A child already in view does not move anything.
    obj_scroll_to_view(tiles[1], true);
    EXPECT_FALSE(obj_is_scrolling(row));
    // Offsets are clamped.
    obj_scroll_to(row, 5000, 0, false);
    EXPECT_EQ(row->scroll_x, 6 * 50 + 5 * 10 - 200);
    // With padding, the last child comes into view with the padding after it: the end is reached.
    set_pad_hor(row, 20);
    obj_scroll_to(row, 0, 0, false);
    obj_scroll_to_view(tiles[5], false);
    EXPECT_FALSE(obj_can_scroll_right(row));
    EXPECT_EQ(tiles[5]->coords.x2, row->coords.x2 - 20);
    obj_scroll_to_view(tiles[0], false);
    EXPECT_FALSE(obj_can_scroll_left(row));
}

TEST_F(WidgetTest, ScrollChainsToTheParent)
{
    // A vertical page holding a horizontal strip: vertical drags on the strip move the page.
    obj *page = obj_create(scr);
    obj_remove_all_styles(page);
    obj_resize(page, 300, 200);
    obj *tall = obj_create(page);
    obj_remove_all_styles(tall);
    obj_resize(tall, 280, 600);
    obj *strip = obj_create(tall);
    obj_remove_all_styles(strip);
    obj_resize(strip, 200, 80);
    obj *wide = obj_create(strip);
    obj_resize(wide, 600, 60);
    obj_set_scroll_dir(strip, dir_hor);
    obj_set_flag(page, flag_scroll_momentum, false);
    obj_set_flag(strip, flag_scroll_momentum, false);
    layout_update(disp);
    // A widget that owns its drags clears scrolling and the chain: nothing scrolls.
    obj_set_flag(wide, flag_scroll_chain, false);
    obj_set_flag(wide, flag_scrollable, false);
    drag(100, 40, 0, -50, 5);
    EXPECT_EQ(page->scroll_y, 0);
    obj_set_flag(wide, flag_scroll_chain, true);
    drag(100, 40, 0, -50, 5);
    EXPECT_EQ(strip->scroll_y, 0);
    EXPECT_EQ(page->scroll_y, 50);
    drag(150, 0, -50, 0, 5);
    EXPECT_EQ(strip->scroll_x, 50);
    EXPECT_EQ(page->scroll_x, 0);
}

TEST_F(WidgetTest, ScrollbarShowsByMode)
{
    column c = make_column(scr);
    layout_update(disp);
    area h, v;
    bool hon, von;
    EXPECT_TRUE(obj_scrollbar_areas(c.box, &h, &hon, &v, &von));
    EXPECT_TRUE(von);
    EXPECT_FALSE(hon);
    EXPECT_EQ(area_height(v), 25); // view / content of the track
    obj_scroll_to_y(c.box, 300, false);
    area v2;
    obj_scrollbar_areas(c.box, &h, &hon, &v2, &von);
    EXPECT_GT(v2.y1, v.y1); // the thumb moved down
    obj_set_scrollbar_mode(c.box, scrollbar_mode::active);
    EXPECT_FALSE(obj_scrollbar_areas(c.box, &h, &hon, &v, &von));
    obj_set_scrollbar_mode(c.box, scrollbar_mode::off);
    EXPECT_FALSE(obj_scrollbar_areas(c.box, &h, &hon, &v, &von));
}

TEST_F(WidgetTest, ContentThatShrinksPullsTheOffsetBack)
{
    column c = make_column(scr);
    obj_scroll_to_y(c.box, 300, false);
    for (int i = 9; i >= 4; i--)
        obj_delete(c.rows[i]);
    layout_update(disp);
    EXPECT_EQ(c.box->scroll_y, 60);
    EXPECT_EQ(obj_scroll_bottom(c.box), 0);
}
