/*
 * Checks how buttons and other objects turn touch input into events under the headless fixture. It
 * covers the order of press, release and click events, long-press timing against the fake clock,
 * press loss and press lock, checkable toggling and overlap hits, deleting an object from its own
 * handler, custom ids with bubbling and unlisten, and the top layer taking presses before the
 * screen. Listeners that make_button attaches append event names to the shared seen list. Each
 * test clears that list after layout, so only the events it provokes are compared.
 */
#include <string>
#include <vector>

#include "tests/gui/fixture.h"

using namespace gui;
using guitest::GuiTest;

namespace {
// Shared by every test in this file; each test clears it right before its input, so events from
// set-up or earlier tests never reach its expectations.
std::vector<std::string> seen;

const char *name_of(uint16_t code)
{
    switch (code) {
    case ev_pressed: return "pressed";
    case ev_pressing: return "pressing";
    case ev_press_lost: return "press_lost";
    case ev_short_clicked: return "short_clicked";
    case ev_long_pressed: return "long_pressed";
    case ev_long_pressed_repeat: return "long_repeat";
    case ev_clicked: return "clicked";
    case ev_released: return "released";
    case ev_value_changed: return "value_changed";
    // Codes not named here return null and record drops them, so draw, layout and other events
    // never show up in the compared sequences.
    default: return nullptr;
    }
}

void record(event *e)
{
    const char *n = name_of(e->code);
    if (!n)
        return;
    // Collapse runs of pressing.
    if (e->code == ev_pressing && !seen.empty() && seen.back() == "pressing")
        return;
    seen.push_back(std::string(n));
}

obj *make_button(obj *parent, coord x, coord y)
{
    obj *b = button_create(parent);
    obj_resize(b, 60, 30);
    obj_move_to(b, x, y);
    // ev_all sends every code to record, which keeps only the ones name_of names.
    obj_listen(b, record, ev_all, nullptr);
    return b;
}

using list = std::vector<std::string>;
} // namespace

TEST_F(GuiTest, TapGivesPressReleaseClickSequence)
{
    obj *b = make_button(scr, 10, 10);
    // Layout runs before the touch, so the button already sits at 10,10 with its 60 x 30 size when
    // the point is hit-tested.
    layout_update();
    seen.clear();
    touch(20, 20, true);
    EXPECT_TRUE(obj_has_state(b, state_pressed));
    // A second down read at a moved point yields pressing; pressed comes only from the first read
    // of a press.
    touch(22, 21, true);
    touch(22, 21, false);
    EXPECT_FALSE(obj_has_state(b, state_pressed));
    // No long-press event appears because the fake clock never moves between these reads.
    EXPECT_EQ(seen, (list {"pressed", "pressing", "released", "short_clicked", "clicked"}));
}

TEST_F(GuiTest, LongPressAndRepeatFollowTheClock)
{
    make_button(scr, 10, 10);
    layout_update();
    seen.clear();
    touch(20, 20, true);
    // At 399 ms after the press no long_pressed comes yet; the read after the next single
    // millisecond is the first to produce it.
    guitest::fake_ms += 399;
    touch(20, 20, true);
    EXPECT_EQ(seen, (list {"pressed", "pressing"}));
    guitest::fake_ms += 1;
    touch(20, 20, true);
    // The expected list pins which reads produce long_pressed and long_repeat, while record folds
    // consecutive pressing entries into one between them.
    guitest::fake_ms += 100;
    touch(20, 20, true);
    guitest::fake_ms += 50;
    touch(20, 20, true);
    guitest::fake_ms += 50;
    touch(20, 20, true);
    touch(20, 20, false);
    // No short click after a long press; the click still comes.
    EXPECT_EQ(seen, (list {"pressed", "pressing", "long_pressed", "pressing", "long_repeat",
                           "pressing", "long_repeat", "released", "clicked"}));
}

TEST_F(GuiTest, SlidingOffLosesPressUnlessLocked)
{
    obj *b = make_button(scr, 10, 10);
    // With press lock off, moving outside the button ends the press at once, with press_lost.
    obj_set_flag(b, flag_press_lock, false);
    layout_update();
    seen.clear();
    touch(20, 20, true);
    touch(200, 200, true);
    // The release outside adds nothing because the press was already lost.
    touch(200, 200, false);
    EXPECT_EQ(seen, (list {"pressed", "press_lost"}));
    EXPECT_FALSE(obj_has_state(b, state_pressed));

    // Locked: the press stays; releasing outside gives no click.
    obj_set_flag(b, flag_press_lock, true);
    seen.clear();
    touch(20, 20, true);
    // The read outside yields only pressing; with the lock the button stays the pressed object
    // until release.
    touch(200, 200, true);
    EXPECT_TRUE(obj_has_state(b, state_pressed));
    touch(200, 200, false);
    EXPECT_EQ(seen, (list {"pressed", "pressing", "released"}));
}

TEST_F(GuiTest, CheckableTogglesAndTopmostChildGetsThePress)
{
    obj *b = make_button(scr, 10, 10);
    obj_set_flag(b, flag_checkable, true);
    obj *over = make_button(scr, 40, 10); // created later: drawn and hit on top
    layout_update();
    seen.clear();
    // 15,15 lies only in b, since over starts at x 40.
    tap(15, 15);
    EXPECT_TRUE(obj_has_state(b, state_checked));
    // A tap is two reads at one point with no movement, so there is no pressing; value_changed,
    // from the checked toggle, falls between short_clicked and clicked.
    EXPECT_EQ(seen, (list {"pressed", "released", "short_clicked", "value_changed", "clicked"}));
    seen.clear();
    tap(15, 15);
    EXPECT_FALSE(obj_has_state(b, state_checked));
    // Overlap: the later sibling wins.
    int hits = 0;
    obj_listen(
        over, [](event *e) { ++*(int *)e->user_data; }, ev_clicked, &hits);
    // 55,20 lies in the overlap of b (x 10 to 69) and over (x 40 to 99).
    tap(55, 20);
    EXPECT_EQ(hits, 1);
    // Hidden or disabled objects are not pressed.
    obj_set_state(over, state_disabled, true);
    // The disabled button takes no press, so hits stays 1.
    tap(55, 20);
    EXPECT_EQ(hits, 1);
}

TEST_F(GuiTest, DeletingTheTargetInsideAHandlerIsSafe)
{
    obj *b = make_button(scr, 10, 10);
    layout_update();
    obj_listen(
        b, [](event *e) { obj_delete(e->target); }, ev_pressed, nullptr);
    int after = 0;
    obj_listen(
        b, [](event *e) { ++*(int *)e->user_data; }, ev_pressed, &after);
    touch(20, 20, true);
    // after stays 0, which shows that dispatch stopped once the target was gone.
    EXPECT_EQ(after, 0);
    // Further reads at the point where the button was must run without touching the deleted
    // object.
    touch(20, 20, true);
    touch(20, 20, false);
    // The u suffix matches the unsigned count that obj_child_count returns.
    EXPECT_EQ(obj_child_count(scr), 0u);
}

TEST_F(GuiTest, BubblingCustomIdsFiltersAndUnlisten)
{
    obj *parent = obj_create(scr);
    obj *child = obj_create(parent);
    uint16_t my = event_register_id();
    EXPECT_GE(my, ev_custom_first);
    int parent_got = 0, child_got = 0;
    auto count = [](event *e) { ++*(int *)e->user_data; };
    obj_listen(parent, count, my, &parent_got);
    obj_listen(child, count, my, &child_got);
    obj_listen(child, count, ev_clicked, &child_got);
    // Without flag_event_bubble the event stays on the child.
    obj_send(child, my);
    EXPECT_EQ(child_got, 1);
    EXPECT_EQ(parent_got, 0);
    obj_set_flag(child, flag_event_bubble, true);
    obj_send(child, my);
    EXPECT_EQ(parent_got, 1);
    // Both child listeners share the callback and &child_got; the call removes one match, the
    // custom-id listener.
    EXPECT_TRUE(obj_unlisten(child, count, &child_got));
    obj_send(child, my);
    // parent_got still rises to 2: the event bubbles even though the child no longer has a
    // listener for it.
    EXPECT_EQ(child_got, 2); // the clicked listener is left; the custom one is gone
    EXPECT_EQ(parent_got, 2);
}

TEST_F(GuiTest, LayersAreHitBeforeTheScreen)
{
    make_button(scr, 10, 10);
    // The veil has no styles and fills the whole display on the top layer, so the tap at 20,20
    // lands on it rather than on the button underneath.
    obj *veil = obj_create(layer_top(disp));
    obj_remove_all_styles(veil);
    obj_resize(veil, pct(100), pct(100));
    int veil_hits = 0;
    obj_listen(
        veil, [](event *e) { ++*(int *)e->user_data; }, ev_clicked, &veil_hits);
    layout_update();
    seen.clear();
    tap(20, 20);
    EXPECT_EQ(veil_hits, 1);
    // seen stays empty because the button got no event at all.
    EXPECT_TRUE(seen.empty());
}
