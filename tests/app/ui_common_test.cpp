// The shared UI pieces in the headless display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui_common.h"
#include "app_fixture.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"

namespace {

// Tests for the shared UI helpers on a fresh headless screen. They cover stacks that show one
// child, radio groups, the object tag table, delayed calls with and without an owner object,
// toasts, the input mask and busy overlay, option menus, and the style shorthands. Timed behaviour
// is driven through advance. Each test checks results through the public queries or the callbacks
// declared here. value_changes, radio_calls and chosen are file-wide, so each test resets the ones
// it reads before it counts.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen(); }
};

int value_changes;
// Counts ev_value_changed events on the radio members, which shows when a checked state is gained
// or lost.
void count_changes(gui::event *) { value_changes++; }

std::vector<gui::obj *> radio_calls;
void radio_called(radio_group *, gui::obj *m) { radio_calls.push_back(m); }

} // namespace

TEST_F(UiTest, StackShowsOneChild)
{
    gui::obj *st = stack_create(gui::screen_active());
    // A stack with no children shows nothing and reports −1.
    EXPECT_EQ(stack_visible_index(st), -1);
    gui::obj *c[3];
    for (auto &o : c) {
        o = gui::obj_create(gui::screen_active());
        stack_add(st, o);
        EXPECT_EQ(o->parent, st);
    }
    // The first child added is the one shown.
    EXPECT_EQ(stack_visible(st), c[0]);
    stack_show_index(st, 2);
    EXPECT_EQ(stack_visible_index(st), 2);
    EXPECT_TRUE(gui::obj_has_flag(c[0], gui::flag_hidden));
    // Index 3 is past the three children, so the request is ignored and child 2 stays shown.
    stack_show_index(st, 3); // out of range: nothing changes
    EXPECT_EQ(stack_visible_index(st), 2);
    stack_show(st, c[1]);
    EXPECT_EQ(stack_visible(st), c[1]);
    // Hiding the shown child directly leaves the stack reporting −1, so the index is read from the
    // children's hidden flags.
    gui::obj_show(c[1], false);
    EXPECT_EQ(stack_visible_index(st), -1);
    // A deleted child leaves the list.
    gui::obj_delete(c[0]);
    // After c[0] is deleted, c[1] is at index 0.
    stack_show_index(st, 0);
    EXPECT_EQ(stack_visible(st), c[1]);
}

TEST_F(UiTest, RadioGroupMovesTheCheckedState)
{
    gui::obj *m[3];
    value_changes = 0;
    for (auto &o : m) {
        o = gui::obj_create(gui::screen_active());
        gui::obj_listen(o, count_changes, gui::ev_value_changed, nullptr);
    }
    radio_group *g = radio_create(m, 3);
    radio_calls.clear();
    radio_set_callback(g, radio_called);

    // A click selects the member, sets state_checked, calls the group callback once and sends one
    // value-changed event.
    gui::obj_send(m[1], gui::ev_clicked);
    EXPECT_EQ(radio_selected(g), m[1]);
    EXPECT_TRUE(gui::obj_has_state(m[1], gui::state_checked));
    EXPECT_EQ(radio_calls, (std::vector<gui::obj *> {m[1]}));
    EXPECT_EQ(value_changes, 1);

    gui::obj_send(m[2], gui::ev_clicked);
    EXPECT_FALSE(gui::obj_has_state(m[1], gui::state_checked));
    EXPECT_TRUE(gui::obj_has_state(m[2], gui::state_checked));
    // The earlier count was 1; m[1] losing its check and m[2] gaining one add 2 more.
    EXPECT_EQ(value_changes, 3); // the old one lost, the new one gained

    // Selecting from code: no callback; the selected one again does nothing.
    value_changes = 0;
    // Selecting the member that is already selected sends no events.
    radio_select(g, m[2]);
    EXPECT_EQ(value_changes, 0);
    radio_select(g, m[0]);
    EXPECT_EQ(radio_selected(g), m[0]);
    // radio_calls still holds only the two clicks, so selecting from code never calls the
    // callback.
    EXPECT_EQ(radio_calls.size(), 2u);
    // A null selection unchecks every member.
    radio_select(g, nullptr);
    EXPECT_EQ(radio_selected(g), nullptr);
    EXPECT_FALSE(gui::obj_has_state(m[0], gui::state_checked));

    // A deleted member leaves an empty place that new members fill.
    gui::obj_delete(m[1]);
    int n = 0;
    gui::obj *const *mem = radio_members(g, &n);
    // The deleted member's place stays counted but holds null.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(mem[1], nullptr);
    gui::obj *extra = gui::obj_create(gui::screen_active());
    // The new member fills the first empty place rather than being appended, so n stays 3.
    radio_set_members(g, &extra, 1);
    mem = radio_members(g, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(mem[1], extra);
    // An empty list removes every member and its click handler.
    radio_set_members(g, nullptr, 0);
    radio_members(g, &n);
    EXPECT_EQ(n, 0);
    // After the empty list, m[0] no longer has the group's click handler, so clicking it selects
    // nothing.
    gui::obj_send(m[0], gui::ev_clicked);
    EXPECT_EQ(radio_selected(g), nullptr);
    radio_destroy(g);
}

TEST_F(UiTest, TagTableKeepsAtMost1024PairsAndForgetsDeletedObjects)
{
    // Other objects may already be tagged, so the loop fills only the places left. It gives tags i
    // + 1 and stops at the table size.
    int base = tag_count();
    std::vector<gui::obj *> objs;
    for (int i = base; i < TAG_TABLE_SIZE; i++) {
        objs.push_back(gui::obj_create(gui::screen_active()));
        tag_set(objs.back(), i + 1);
    }
    EXPECT_EQ(tag_count(), TAG_TABLE_SIZE);
    gui::obj *one_more = gui::obj_create(gui::screen_active());
    ::testing::internal::CaptureStdout();
    // With the table full, tagging a new object prints the message, stores nothing and leaves the
    // count unchanged.
    tag_set(one_more, 5);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bug: not enough space!\n");
    EXPECT_EQ(tag_get(one_more), 0);
    EXPECT_EQ(tag_count(), TAG_TABLE_SIZE);
    // Updating a known object still works when full, and the asked one moves to the front.
    tag_set(objs[10], 77);
    EXPECT_EQ(tag_get(objs[10]), 77);
    // objs[3] was made when i = base + 3 and tagged i + 1, so it still holds base + 4 after
    // objs[10] moved.
    EXPECT_EQ(tag_get(objs[3]), base + 4);

    // Deleting frees the place; an object made at the same address starts untagged.
    gui::obj *gone = objs[20];
    gui::obj_delete(gone);
    // Deleting a tagged object removes its pair by itself, which frees one place for one_more.
    EXPECT_EQ(tag_count(), TAG_TABLE_SIZE - 1);
    tag_set(one_more, 5);
    EXPECT_EQ(tag_get(one_more), 5);
    for (gui::obj *o : objs)
        if (o != gone)
            gui::obj_delete(o);
    gui::obj_delete(one_more);
    EXPECT_EQ(tag_count(), base);
    gui::obj *fresh = gui::obj_create(gui::screen_active());
    // A new object may reuse a freed address, yet it must not inherit an old tag.
    EXPECT_EQ(tag_get(fresh), 0);
}

namespace {
int later_calls;
void *later_a, *later_b;
void later(void *a, void *b)
{
    later_calls++;
    later_a = a;
    later_b = b;
}
} // namespace

TEST_F(UiTest, CallLaterRunsOnce)
{
    later_calls = 0;
    int x, y;
    // The callback is due 300 ms after this call: not yet at 250 ms, run by 350 ms, and not again
    // after a further second.
    call_later(later, &x, &y, 300);
    advance(250);
    EXPECT_EQ(later_calls, 0);
    advance(100);
    EXPECT_EQ(later_calls, 1);
    EXPECT_EQ(later_a, &x);
    EXPECT_EQ(later_b, &y);
    advance(1000);
    EXPECT_EQ(later_calls, 1);
}

// A call for an object never runs once the object (or a parent of it) is gone;
// calls of live owners still run once, and cancelling leaves no listener behind.
TEST_F(UiTest, CallLaterForDropsCallsOfDeletedOwners)
{
    later_calls = 0;
    gui::obj *label = gui::label_create(gui::screen_active());
    gui::obj *panel = gui::obj_create(gui::screen_active());
    gui::obj *inner = gui::label_create(panel);
    gui::obj *kept = gui::label_create(gui::screen_active());
    // All three calls are due at 300 ms. At 100 ms, label is deleted, and so is panel, which also
    // deletes inner as its child.
    call_later_for(label, later, label, nullptr, 300);
    call_later_for(inner, later, inner, nullptr, 300);
    call_later_for(kept, later, kept, nullptr, 300);
    advance(100);
    gui::obj_delete(label);
    gui::obj_delete(panel);
    advance(400);
    // Only kept's call runs, because a call whose owner or the owner's parent is deleted is
    // dropped.
    EXPECT_EQ(later_calls, 1);
    EXPECT_EQ(later_a, kept);

    // Cancelled calls leave nothing on their owner: deleting it later is harmless,
    // and a fresh call on it still runs.
    call_later_for(kept, later, kept, nullptr, 100);
    // The cancelled call must not run at 100 ms, so the count after the next call is exactly 2.
    call_later_cancel_all();
    call_later_for(kept, later, kept, nullptr, 100);
    advance(200);
    EXPECT_EQ(later_calls, 2);
    // Deleting kept after its call has run must not start any further call.
    gui::obj_delete(kept);
    advance(200);
    EXPECT_EQ(later_calls, 2);
}

TEST_F(UiTest, ToastHidesAfterItsDuration)
{
    // The duration is 500 ms, so the toast is still up at 400 ms and gone by 600 ms.
    toast("取消", 0x07E0, 500, nullptr, true);
    EXPECT_TRUE(toast_visible());
    EXPECT_STREQ(toast_text(), "取消");
    advance(400);
    EXPECT_TRUE(toast_visible());
    advance(200);
    EXPECT_FALSE(toast_visible());
    toast("x", 0xF800, 10000, nullptr, false);
    // toast_hide removes a toast before its 10 s duration ends.
    toast_hide();
    EXPECT_FALSE(toast_visible());
}

TEST_F(UiTest, MaskAndBusyOverlay)
{
    block_input_show();
    // A second show adds no second mask, so the screen keeps one child.
    block_input_show();
    EXPECT_TRUE(block_input_shown());
    uint32_t children = gui::obj_child_count(gui::screen_active());
    EXPECT_EQ(children, 1u);
    block_input_hide();
    EXPECT_FALSE(block_input_shown());
    EXPECT_EQ(gui::obj_child_count(gui::screen_active()), 0u);

    // busy_create makes the overlay hidden; show and hide only toggle that flag.
    busy_create();
    ASSERT_TRUE(busy_overlay && busy_label);
    EXPECT_TRUE(gui::obj_has_flag(busy_overlay, gui::flag_hidden));
    busy_show("导入");
    EXPECT_FALSE(gui::obj_has_flag(busy_overlay, gui::flag_hidden));
    busy_hide();
    EXPECT_TRUE(gui::obj_has_flag(busy_overlay, gui::flag_hidden));
}

namespace {
std::vector<std::string> chosen;
void option_chosen(gui::obj *box, gui::obj *button, void *value)
{
    // Records the clicked button's index among the menu's children, with "v" when the value
    // pointer is non-null. It then closes the menu, as a real handler would.
    chosen.push_back(std::to_string(gui::obj_index(button)) + (value ? "v" : ""));
    option_menu_close(box);
}
} // namespace

TEST_F(UiTest, OptionMenuEndsAtTheFirstEmptyText)
{
    // Options stop at the first empty string, so "never" is not shown, and neither is the null
    // after it.
    const char *opts[] = {"确认", "取消", "", "never", nullptr};
    int v;
    gui::obj *box = option_menu(nullptr, "title", opts, option_chosen, &v);
    ASSERT_TRUE(box);
    EXPECT_EQ(gui::obj_child_count(box), 3u); // title and two buttons
    chosen.clear();
    // Child 0 is the title, so child 2 is the second button, "取消".
    gui::obj_send(gui::obj_child(box, 2), gui::ev_clicked);
    EXPECT_EQ(chosen, (std::vector<std::string> {"2v"}));
    // Closing from the handler removes the whole menu, leaving the screen with no children.
    EXPECT_EQ(gui::obj_child_count(gui::screen_active()), 0u); // closed

    const char *none[] = {"", nullptr};
    gui::obj *host = gui::obj_create(gui::screen_active());
    // With no options before the empty string, the menu has only its title.
    box = option_menu(host, "empty", none, option_chosen, nullptr);
    EXPECT_EQ(gui::obj_child_count(box), 1u);
    // host is not a menu, so closing it leaves the layer that holds the menu in place.
    option_menu_close(host); // not a menu: nothing happens
    EXPECT_EQ(gui::obj_child_count(host), 1u);
    // The menu's parent is the layer that holds it, and closing that layer removes the menu from
    // host.
    option_menu_close(box->parent); // the layer closes it too
    EXPECT_EQ(gui::obj_child_count(host), 0u);
}

TEST_F(UiTest, StyleShorthandsAndCentredLabel)
{
    gui::obj *row = gui::obj_create(gui::screen_active());
    // Judging from the calls below, the first two numbers are width and height, and a width of −1
    // makes a child grow in a flex row.
    set_box_style(row, 600, 100, 0, gui::opa_cover, 0x1234, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 10);
    gui::obj *fixed = gui::obj_create(row);
    set_box_style(fixed, 100, 50, 0, gui::opa_0, 0, -1, 0);
    gui::obj *grow = gui::obj_create(row);
    set_box_style(grow, -1, 50, 0, gui::opa_0, 0, -1, 0);
    gui::layout_update();
    EXPECT_EQ(gui::obj_width(fixed), 100);
    // The grow child takes the rest of the row: 600 − 100 for fixed, less the 10 px column gap,
    // leaves 490.
    EXPECT_EQ(gui::obj_width(grow), 600 - 100 - 10);
    EXPECT_EQ(gui::get_bg_color(row), 0x1234);
    EXPECT_EQ(gui::get_pad_column(row), 10);

    gui::obj *l = gui::label_create(gui::screen_active());
    gui::set_size(l, 200, 100);
    // "\n", "\r\n" and a lone "\r" each end a line, which gives four lines. That is why the
    // expected offset uses 4 × lh.
    gui::label_set_text(l, "a\nb\r\nc\rd");
    label_center_vertically(l);
    gui::layout_update();
    int lh = gui::font_line_height(gui::get_text_font(l));
    EXPECT_EQ(label_center_offset(l), (100 - 4 * lh) / 2);
}
