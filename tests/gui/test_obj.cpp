/*
 * Exercises the object tree: creating, ordering and reparenting children, kind checks, and
 * deletion both at once and deferred. Each delete listener appends its own user_data string to
 * log_lines, so a test can read the order in which ev_delete events arrive. The theme test swaps
 * the apply hook around a single class_init_object call. It checks that the hook runs once per
 * init and that the previous hook is back in force afterwards. The layout test deletes an object
 * from inside a size-change handler while layout_update is running.
 */
#include <string>
#include <vector>

#include "tests/gui/fixture.h"

using namespace gui;

namespace guitest {
// Defined once for all the GUI tests; test_timer.cpp records it as the time at which each timer
// ran.
uint32_t fake_ms = 0;
}
using guitest::GuiTest;

namespace {
std::vector<std::string> log_lines;
// Records which object received ev_delete, using the one-letter string each listener was given as
// user_data.
void log_delete(event *e) { log_lines.push_back((const char *)e->user_data); }
} // namespace

TEST_F(GuiTest, TreeAndDeletionSendDeleteEventsParentFirst)
{
    obj *a = obj_create(scr);
    obj *b = obj_create(a);
    obj *c = obj_create(b);
    obj *d = obj_create(a);
    EXPECT_EQ(obj_child_count(a), 2u);
    EXPECT_EQ(obj_child(a, 0), b);
    // An index of -1 selects the last child, here d.
    EXPECT_EQ(obj_child(a, -1), d);
    EXPECT_EQ(obj_index(d), 1);
    EXPECT_EQ(obj_screen(c), scr);
    log_lines.clear();
    obj_listen(a, log_delete, ev_delete, (void *)"a");
    obj_listen(b, log_delete, ev_delete, (void *)"b");
    obj_listen(c, log_delete, ev_delete, (void *)"c");
    obj_listen(d, log_delete, ev_delete, (void *)"d");
    obj_delete(a);
    // The parent comes first, then its subtree depth-first: b, then b's child c, then a's second
    // child d.
    EXPECT_EQ(log_lines, (std::vector<std::string> {"a", "b", "c", "d"}));
    // Deleting a also removed it from scr's child list.
    EXPECT_EQ(obj_child_count(scr), 0u);
}

namespace {
int plain_applied, base_applied;
void plain_apply(theme *, obj *) { plain_applied++; }
void base_apply(theme *, obj *) { base_applied++; }
} // namespace

TEST_F(GuiTest, ThemeApplyCanBeSwappedForOneInit)
{
    theme t {plain_apply, nullptr, nullptr, 0, 0};
    theme *keep = display_theme(disp);
    display_set_theme(disp, &t);
    plain_applied = base_applied = 0;
    obj_create(scr);
    EXPECT_EQ(plain_applied, 1);
    // A class swaps the hook around its own init only.
    obj *o = class_new_object(&base_class, scr);
    theme *th = display_theme(disp);
    auto saved = th->apply;
    th->apply = base_apply;
    class_init_object(o);
    th->apply = saved;
    obj_create(scr);
    EXPECT_EQ(base_applied, 1);
    EXPECT_EQ(plain_applied, 2);
    display_set_theme(disp, keep);
}

TEST_F(GuiTest, DeletionFromLayoutHandlersAndLaterDeletion)
{
    obj *a = obj_create(scr);
    obj *b = obj_create(scr);
    obj *c = obj_create(scr);
    layout_update();
    // b deletes its sibling c when its size changes during the layout.
    obj_listen(
        b, [](event *e) { obj_delete((obj *)e->user_data); }, ev_size_changed, c);
    // Both b and c change size, so the next layout_update reports a size change for b, whose
    // listener deletes c during that same pass.
    obj_resize(b, 33, 33);
    obj_resize(c, 44, 44);
    layout_update();
    // Only a and b remain, and b still got its new width even though its handler removed a sibling
    // mid-layout.
    EXPECT_EQ(obj_child_count(scr), 2u);
    EXPECT_EQ(obj_width(b), 33);
    obj_delete_later(a);
    // obj_delete_later only queues the removal: a stays in the list until process() runs.
    EXPECT_EQ(obj_child_count(scr), 2u);
    process();
    EXPECT_EQ(obj_child_count(scr), 1u);
    obj_delete_children(scr);
    EXPECT_EQ(obj_child_count(scr), 0u);
}

TEST_F(GuiTest, MoveToIndexReparentAndKinds)
{
    obj *p1 = obj_create(scr);
    obj *p2 = obj_create(scr);
    obj *x = obj_create(p1);
    obj *y = label_create(p1);
    obj *z = button_create(p1);
    // Moving z from index 2 to 0 shifts x and y up by one.
    obj_move_to_index(z, 0);
    EXPECT_EQ(obj_index(z), 0);
    EXPECT_EQ(obj_index(x), 1);
    obj_send_to_back(y);
    EXPECT_EQ(obj_child(p1, 0), y);
    obj_bring_to_front(y);
    EXPECT_EQ(obj_child(p1, -1), y);
    obj_set_parent(x, p2);
    EXPECT_EQ(obj_child_count(p1), 2u);
    // obj_set_parent takes x out of p1's child list and puts it into p2's.
    EXPECT_EQ(x->parent, p2);
    EXPECT_TRUE(obj_is_kind(z, &button_class));
    // obj_is_kind follows the class chain, so a button also counts as base_class.
    EXPECT_TRUE(obj_is_kind(z, &base_class));
    EXPECT_FALSE(obj_is_kind(x, &label_class));
    EXPECT_TRUE(obj_alive(x));
    obj_delete(p2);
    // Deleting p2 deletes its child x as well, and obj_alive reports that the pointer no longer
    // refers to a live object.
    EXPECT_FALSE(obj_alive(x));
}
