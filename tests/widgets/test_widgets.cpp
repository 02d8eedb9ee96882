// Widget behaviour driven through the injected pointer.
#include "tests/widgets/fixture.h"

using namespace gui;
using wtest::WidgetTest;

namespace {
// Adds one to the int that user_data points to and returns the new total; every listener here
// passes the address of a local counter.
int count_cb(event *e) { return ++*(int *)e->user_data; }
// Wraps count_cb as a callback with no result, the form obj_listen is given in these tests.
void counter(event *e) { count_cb(e); }
} // namespace

TEST_F(WidgetTest, DropdownOpensSelectsAndCloses)
{
    obj *dd = dropdown_create(scr);
    obj_move_to(dd, 10, 10);
    dropdown_set_options(dd, "Zero\nOne\nTwo\nThree");
    dropdown_set_selected(dd, 1);
    int changed = 0;
    // Only value-changed events are counted, so opening and closing the list alone must leave this
    // at zero.
    obj_listen(dd, counter, ev_value_changed, &changed);
    point c = centre(dd);
    tap(c.x, c.y);
    ASSERT_TRUE(dropdown_is_open(dd));
    obj *list = dropdown_list(dd);
    ASSERT_NE(list, nullptr);
    // The open list hangs on the display's top layer rather than under the drop-down; the last
    // step checks that deleting the drop-down empties that layer again.
    EXPECT_EQ(list->parent, layer_top(disp));
    EXPECT_TRUE(obj_has_state(dd, state_checked));
    layout_update(disp);
    EXPECT_GE(list->coords.y1, dd->coords.y2); // below the drop-down
    // The selected row is highlighted in the selected part's colour.
    display_refresh(disp);
    area ca = obj_content_area(list);
    // Four options share the content height, so rh is one row; e.g. a content area 80 px high
    // gives rh = 20, and row n spans y1 + 20n to y1 + 20n + 19.
    coord rh = (area_height(ca) + 1) / 4;
    // Samples the middle of row 1, the option selected earlier, just inside the left edge.
    EXPECT_EQ(headless_pixel(disp, ca.x1 + 2, ca.y1 + rh + rh / 2),
              get_bg_color(list, part_selected));
    // Row 0 is not selected, so its middle must show another colour.
    EXPECT_NE(headless_pixel(disp, ca.x1 + 2, ca.y1 + rh / 2), get_bg_color(list, part_selected));
    // Tap the fourth option.
    tap(ca.x1 + 20, ca.y1 + 3 * rh + rh / 2);
    // The tap at the middle of row 3 closes the list, selects index 3 and raises exactly one
    // value-changed event.
    EXPECT_FALSE(dropdown_is_open(dd));
    EXPECT_FALSE(obj_has_state(dd, state_checked));
    EXPECT_EQ(dropdown_selected(dd), 3u);
    EXPECT_EQ(changed, 1);
    char buf[16];
    // Sixteen bytes hold "Three" with room to spare, so the call reports success.
    EXPECT_TRUE(dropdown_selected_text(dd, buf, sizeof buf));
    EXPECT_STREQ(buf, "Three");
    // Opened again and closed by a tap outside: no change, no event.
    tap(c.x, c.y);
    ASSERT_TRUE(dropdown_is_open(dd));
    // A point far from both the drop-down and its list closes it without touching the selection or
    // raising an event.
    tap(300, 230);
    EXPECT_FALSE(dropdown_is_open(dd));
    EXPECT_EQ(dropdown_selected(dd), 3u);
    EXPECT_EQ(changed, 1);
    // Deleting an open drop-down takes its list along.
    dropdown_open(dd);
    // The list was opened just before, so it exists on the top layer when the drop-down is
    // deleted.
    obj_delete(dd);
    // No list may be left behind on the top layer.
    EXPECT_EQ(obj_child_count(layer_top(disp)), 0u);
}

TEST_F(WidgetTest, DropdownOptionEditing)
{
    obj *dd = dropdown_create(scr);
    dropdown_set_options(dd, "a\nb");
    dropdown_add_option(dd, "first", 0);
    dropdown_add_option(dd, "last", -1);
    dropdown_add_option(dd, "mid", 2);
    // Traced: inserting at 0 gives first,a,b; -1 appends to give first,a,b,last; position 2 puts
    // mid before b.
    EXPECT_STREQ(dropdown_options(dd), "first\na\nmid\nb\nlast");
    EXPECT_EQ(dropdown_option_count(dd), 5u);
    dropdown_set_selected(dd, 4);
    // Index 9 lies past the five options, so the selection stays at 4.
    dropdown_set_selected(dd, 9); // out of range: ignored
    EXPECT_EQ(dropdown_selected(dd), 4u);
    dropdown_set_options(dd, "x\ny"); // the selection falls outside: back to 0
    EXPECT_EQ(dropdown_selected(dd), 0u);
    dropdown_clear_options(dd);
    EXPECT_EQ(dropdown_option_count(dd), 0u);
    char buf[4];
    // With no options there is no selected text, so the call returns false.
    EXPECT_FALSE(dropdown_selected_text(dd, buf, sizeof buf));
}

TEST_F(WidgetTest, DropdownListPlacement)
{
    obj *dd = dropdown_create(scr);
    // Bottom-left with an offset 4 px upwards leaves too little room below for five rows.
    obj_place(dd, align::bottom_left, 10, -4);
    dropdown_set_options(dd, "1\n2\n3\n4\n5");
    dropdown_open(dd);
    layout_update(disp);
    obj *list = dropdown_list(dd);
    EXPECT_LE(list->coords.y2, dd->coords.y1); // no room below: above it
    // When the drop-down is wide enough, the list keeps exactly its width.
    EXPECT_EQ(obj_width(list), obj_width(dd));
    // A narrow drop-down at the right edge: the list is as wide as its options, on the display.
    obj *narrow = dropdown_create(scr);
    // 28 by 28 is far narrower than the longer option text.
    obj_resize(narrow, 28, 28);
    obj_place(narrow, align::top_right);
    dropdown_set_options(narrow, "COM1\nCOM10 long name");
    dropdown_open(narrow);
    layout_update(disp);
    list = dropdown_list(narrow);
    // The list widens beyond 100 px to fit the longer option.
    EXPECT_GT(obj_width(list), 100);
    // Despite the top-right placement, the widened list's right edge stays at or left of x 319.
    EXPECT_LE(list->coords.x2, 319);
    // At the top edge there is room below, so the list opens downwards.
    EXPECT_GE(list->coords.y1, narrow->coords.y2);
}

TEST_F(WidgetTest, CheckboxAndSwitchToggleOnTap)
{
    obj *cb = checkbox_create(scr);
    checkbox_set_text(cb, "DHCP");
    obj_move_to(cb, 10, 10);
    obj *sw = switch_create(scr);
    obj_move_to(sw, 10, 60);
    int changes = 0;
    obj_listen(cb, counter, ev_value_changed, &changes);
    // Both widgets count into one shared counter.
    obj_listen(sw, counter, ev_value_changed, &changes);
    point a = centre(cb), b = centre(sw);
    tap(a.x, a.y);
    EXPECT_TRUE(checkbox_checked(cb));
    tap(b.x, b.y);
    EXPECT_TRUE(switch_checked(sw));
    // One value-changed event from each widget.
    EXPECT_EQ(changes, 2);
    // The knob slides to the right end, then rests there.
    advance(300);
    // Drawn after 300 ms, by which time the knob has finished sliding.
    display_refresh(disp);
    coord knob_y = b.y;
    // 6 px inside the right end lies on the knob of a checked switch.
    EXPECT_EQ(headless_pixel(disp, sw->coords.x2 - 6, knob_y), get_bg_color(sw, part_knob));
    // Left of the knob the checked switch shows its indicator colour.
    EXPECT_EQ(headless_pixel(disp, sw->coords.x1 + 6, knob_y), get_bg_color(sw, part_indicator));
    tap(a.x, a.y);
    // Unticking the checkbox raises the third event.
    EXPECT_FALSE(checkbox_checked(cb));
    // Disabled: taps do nothing. Setters never send events.
    obj_set_state(sw, state_disabled, true);
    tap(b.x, b.y);
    // The tap on the disabled switch left it checked.
    EXPECT_TRUE(switch_checked(sw));
    switch_set_checked(sw, false);
    checkbox_set_checked(cb, true);
    // Three events: the two toggling taps and the untick; the ignored tap and both setters added
    // none.
    EXPECT_EQ(changes, 3);
}

TEST_F(WidgetTest, ListButtonsReportTheirOwnClicks)
{
    obj *list = list_create(scr);
    obj_resize(list, 200, 200);
    // The text row added first does not count as a button, as the index check below relies on.
    list_add_text(list, "Section");
    obj *btns[6];
    for (int i = 0; i < 6; i++)
        btns[i] = list_add_button(list, nullptr, ("Item " + std::to_string(i)).c_str());
    int clicks[6] = {};
    for (int i = 0; i < 6; i++)
        obj_listen(btns[i], counter, ev_clicked, &clicks[i]);
    int bubbled = 0;
    // A listener on the list itself shows whether a button's click also reaches its parent.
    obj_listen(list, counter, ev_clicked, &bubbled);
    point c = centre(btns[2]);
    tap(c.x, c.y);
    EXPECT_EQ(clicks[2], 1);
    EXPECT_EQ(clicks[1] + clicks[3], 0);
    // The click on the third button is also seen once by the list.
    EXPECT_EQ(bubbled, 1);
    EXPECT_STREQ(list_button_text(btns[2]), "Item 2");
    EXPECT_EQ(list_button_index(btns[2]), 2);
    // The list scrolls: the last button is brought into view and can be tapped.
    EXPECT_TRUE(obj_can_scroll_down(list));
    obj_scroll_to_view(btns[5], false);
    // Its centre is read again because coordinates change with the scroll.
    c = centre(btns[5]);
    // Ensures the centre lies above the list's bottom edge, so the tap lands on the button.
    ASSERT_LT(c.y, list->coords.y2);
    tap(c.x, c.y);
    EXPECT_EQ(clicks[5], 1);
}

TEST_F(WidgetTest, SpinnerTurnsWithTheClockAndRedrawsOnlyItself)
{
    obj *sp = spinner_create(scr, 1000, 60);
    obj_move_to(sp, 100, 100);
    display_refresh(disp);
    // Baseline flush count after a full refresh.
    uint32_t flushes = headless_flush_count(disp);
    int32_t a0 = spinner_angle(sp);
    advance(250);
    int32_t a1 = spinner_angle(sp);
    advance(250);
    // 500 ms have now passed in all.
    int32_t a2 = spinner_angle(sp);
    EXPECT_NE(a0, a1);
    EXPECT_NE(a1, a2);
    EXPECT_NEAR(a2, 180,
                12); // half a period: half a turn (symmetric path; one 16 ms tick late at most)
    // At least one frame was flushed while it turned.
    EXPECT_GT(headless_flush_count(disp), flushes);
    // Frames touch only the spinner's own area.
    uint64_t px = headless_flushed_pixels(disp);
    advance(16);
    // One 16 ms step may flush no more pixels than the spinner's own width times height.
    EXPECT_LE(headless_flushed_pixels(disp) - px, (uint64_t)(obj_width(sp) * obj_height(sp)));
    // Stopped or hidden: nothing is drawn any more.
    spinner_run(sp, false);
    display_refresh(disp);
    flushes = headless_flush_count(disp);
    advance(500);
    // Stopped: no flush in 500 ms.
    EXPECT_EQ(headless_flush_count(disp), flushes);
    spinner_run(sp, true);
    obj_show(sp, false);
    display_refresh(disp);
    flushes = headless_flush_count(disp);
    advance(500);
    // Running again but hidden: still no flush.
    EXPECT_EQ(headless_flush_count(disp), flushes);
}

TEST_F(WidgetTest, BarClampsAndAnimatesOnlyWhenAsked)
{
    obj *bar = bar_create(scr);
    obj_resize(bar, 100, 10);
    bar_set_range(bar, -50, 50);
    // 80 is above the maximum 50 and is clamped to it.
    bar_set_value(bar, 80, false);
    EXPECT_EQ(bar_value(bar), 50);
    layout_update(disp);
    // At the maximum the indicator takes the full 100 px.
    EXPECT_EQ(area_width(bar_indicator_area(bar)), 100);
    bar_set_value(bar, 0, true);
    EXPECT_EQ(area_width(bar_indicator_area(bar)), 100); // starts where it was
    advance(100);
    coord mid = area_width(bar_indicator_area(bar));
    // After 100 ms the width lies strictly between start and target.
    EXPECT_GT(mid, 50);
    EXPECT_LT(mid, 100);
    advance(300);
    // Value 0 is the middle of -50..50, so the indicator ends at 50 of 100 px.
    EXPECT_EQ(area_width(bar_indicator_area(bar)), 50);
    bar_set_value(bar, -50, false);
    // At the minimum the indicator area is empty and so invalid.
    EXPECT_FALSE(area_valid(bar_indicator_area(bar)));
}

TEST_F(WidgetTest, ImageTakesItsSourceSizeAndDrawsTransformed)
{
    image *img = image_new(20, 10, color_format::rgb565);
    // 20 × 10 = 200 pixels, all set to one colour value.
    for (int i = 0; i < 200; i++)
        image_colors(img)[i] = 0xF800;
    obj *im = img_create(scr);
    img_set_src_image(im, img);
    obj_move_to(im, 50, 50);
    layout_update(disp);
    // No size was set, so the object takes the source image's size.
    EXPECT_EQ(obj_width(im), 20);
    EXPECT_EQ(obj_height(im), 10);
    display_refresh(disp);
    // (55,55) lies inside the image, which spans x 50..69 and y 50..59.
    EXPECT_EQ(headless_pixel(disp, 55, 55), 0xF800);
    // Rotated by 90 degrees about its centre: now 10 wide and 20 high on screen.
    img_set_angle(im, 900);
    display_refresh(disp);
    // Rotated about its centre near (60,55), the image covers about x 55..64 and y 45..64; (60,48)
    // is above the old top edge but inside the rotated one.
    EXPECT_EQ(headless_pixel(disp, 60, 48), 0xF800);
    // (52,55) was inside before and now lies left of the rotated image.
    EXPECT_NE(headless_pixel(disp, 52, 55), 0xF800);
    // Recolour: the style's colour mixed in.
    img_set_angle(im, 0);
    set_image_recolor(im, 0x001F);
    set_image_recolor_opa(im, 255);
    display_refresh(disp);
    // At full recolour opacity the pixel takes the recolour value outright.
    EXPECT_EQ(headless_pixel(disp, 55, 55), 0x001F);
    obj_delete(im);
    image_free(img);
    // A missing file: size 0, nothing drawn, no crash.
    obj *none = img_create(scr);
    img_set_src(none, "Z:missing.png");
    layout_update(disp);
    EXPECT_EQ(obj_width(none), 0);
    // With nothing to draw, the refresh must simply complete.
    display_refresh(disp);
}

TEST_F(WidgetTest, TextareaEditsAtTheCursor)
{
    obj *ta = textarea_create(scr);
    textarea_set_text(ta, "ab");
    textarea_set_cursor_pos(ta, 1);
    textarea_add_text(ta, "中x");
    EXPECT_STREQ(textarea_text(ta), "a中xb");
    // The cursor counts characters: a, 中 and x give 3, though 中 takes three bytes in UTF-8.
    EXPECT_EQ(textarea_cursor_pos(ta), 3);
    textarea_delete_char(ta);
    // Two backspaces remove x, then 中, leaving the cursor at 1.
    textarea_delete_char(ta);
    EXPECT_STREQ(textarea_text(ta), "ab");
    // Deleting forward removes the b after the cursor.
    textarea_delete_char_forward(ta);
    EXPECT_STREQ(textarea_text(ta), "a");
    textarea_set_max_length(ta, 3);
    textarea_add_text(ta, "bcdef");
    // Only enough characters to reach the maximum of 3 are kept.
    EXPECT_STREQ(textarea_text(ta), "abc");
    int ready = 0;
    obj_listen(ta, counter, ev_ready, &ready);
    group *g = group_create();
    group_add(g, ta);
    // Key events reach the text area only through a group attached to the keypad.
    indev_set_group(keypad, g);
    key(key_backspace, true);
    key(key_backspace, false);
    key(key_home, true);
    key(key_home, false);
    key('z', true);
    key('z', false);
    key(key_enter, true);
    key(key_enter, false);
    // Traced: backspace drops c, home moves the cursor to 0, z is inserted in front.
    EXPECT_STREQ(textarea_text(ta), "zab");
    // Enter raised the ready event once.
    EXPECT_EQ(ready, 1);
    group_delete(g);
}
