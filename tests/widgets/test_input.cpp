// Keypad and encoder input through focus groups; timing with the test clock.
#include "tests/widgets/fixture.h"

#include <vector>

using namespace gui;
using wtest::WidgetTest;

namespace {
std::vector<uint32_t> keys_seen;
void on_key(event *e) { keys_seen.push_back(event_key(e)); }
void counter(event *e) { ++*(int *)e->user_data; }
} // namespace

TEST_F(WidgetTest, KeypadMovesFocusAndHeldKeysRepeat)
{
    group *g = group_create();
    indev_set_group(keypad, g);
    obj *a = button_create(scr);
    obj *b = button_create(scr);
    obj *c = button_create(scr);
    for (obj *o : {a, b, c})
        group_add(g, o);
    EXPECT_EQ(group_focused(g), a); // the first one added
    obj_set_state(b, state_disabled, true);
    key(key_next, true);
    key(key_next, false);
    EXPECT_EQ(group_focused(g), c); // disabled ones are skipped
    EXPECT_TRUE(obj_has_state(c, state_focused | state_focus_key));
    EXPECT_FALSE(obj_has_state(a, state_focused));
    key(key_next, true);
    key(key_next, false);
    EXPECT_EQ(group_focused(g), a); // wraps
    // Enter clicks the focused object.
    int clicks = 0;
    obj_listen(a, counter, ev_clicked, &clicks);
    key(key_enter, true);
    EXPECT_TRUE(obj_has_state(a, state_pressed));
    key(key_enter, false);
    EXPECT_EQ(clicks, 1);
    // Other keys go to the focused object; held, they repeat after the long-press time.
    keys_seen.clear();
    obj_listen(a, on_key, ev_key, nullptr);
    key(key_up, true);
    advance(399);
    EXPECT_EQ(keys_seen.size(), 1u);
    advance(1);
    advance(16);
    EXPECT_EQ(keys_seen.size(), 2u);
    advance(116); // the next repeat, at the read after 100 ms
    EXPECT_EQ(keys_seen.size(), 3u);
    key(key_up, false);
    advance(300);
    EXPECT_EQ(keys_seen.size(), 3u);
    // A deleted object leaves the group and passes the focus on.
    obj_set_state(b, state_disabled, false);
    obj_delete(a);
    EXPECT_EQ(group_count(g), 2u);
    EXPECT_EQ(group_focused(g), b);
    group_delete(g);
    EXPECT_EQ(obj_group(b), nullptr);
}

TEST_F(WidgetTest, EncoderNavigatesAndEditsEditableWidgets)
{
    group *g = group_create();
    indev_set_group(encoder, g);
    obj *btn = button_create(scr);
    obj *dd = dropdown_create(scr);
    obj_move_to(dd, 100, 10);
    dropdown_set_options(dd, "a\nb\nc");
    group_add(g, btn);
    group_add(g, dd);
    turn(1);
    EXPECT_EQ(group_focused(g), dd);
    turn(-1);
    EXPECT_EQ(group_focused(g), btn);
    turn(1);
    // A click on an editable widget enters editing mode; turns then go to it as keys.
    enc_button(true);
    enc_button(false);
    EXPECT_TRUE(group_editing(g));
    EXPECT_TRUE(obj_has_state(dd, state_edited));
    turn(1); // opens the list
    EXPECT_TRUE(dropdown_is_open(dd));
    turn(1);
    turn(1);
    int changed = 0;
    obj_listen(dd, counter, ev_value_changed, &changed);
    enc_button(true);
    enc_button(false);
    EXPECT_EQ(dropdown_selected(dd), 2u);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(dropdown_is_open(dd));
    // A long press leaves editing mode; turns move the focus again.
    enc_button(true);
    advance(450);
    enc_button(false);
    EXPECT_FALSE(group_editing(g));
    turn(1);
    EXPECT_EQ(group_focused(g), btn);
    // A plain button is clicked by the encoder's button.
    int clicks = 0;
    obj_listen(btn, counter, ev_clicked, &clicks);
    enc_button(true);
    enc_button(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(group_editing(g));
    group_delete(g);
}

TEST_F(WidgetTest, WheelTurnsAHiddenObjectInEditingMode)
{
    // The application binds the mouse wheel this way: one hidden object, alone in a group.
    obj *o = obj_create(scr);
    obj_resize(o, 1, 1);
    obj_set_flag(o, flag_clickable, false);
    obj_show(o, false);
    group *g = group_create();
    group_add(g, o);
    indev_set_group(encoder, g);
    group_focus(o);
    group_set_editing(g, true);
    keys_seen.clear();
    obj_listen(o, on_key, ev_key, nullptr);
    turn(-2);
    turn(1);
    EXPECT_EQ(keys_seen, (std::vector<uint32_t> {key_left, key_left, key_right}));
    group_delete(g);
}

TEST_F(WidgetTest, PressLockedObjectKeepsThePressOffItself)
{
    obj *b = button_create(scr);
    obj_resize(b, 60, 30);
    obj_set_flag(b, flag_scrollable, false);
    int pressing = 0, lost = 0, clicks = 0;
    obj_listen(b, counter, ev_pressing, &pressing);
    obj_listen(b, counter, ev_press_lost, &lost);
    obj_listen(b, counter, ev_clicked, &clicks);
    layout_update(disp);
    // Slid off sideways less than the drag threshold allows for a scroll target: no scroll
    // (nothing can scroll here), the locked button keeps getting ev_pressing, no click.
    touch(10, 10, true);
    touch(200, 10, true);
    touch(250, 10, true);
    touch(250, 10, false);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(pressing, 2);
    EXPECT_EQ(clicks, 0);
    // Unlocked: the press is lost when the pointer leaves.
    obj_set_flag(b, flag_press_lock, false);
    touch(10, 10, true);
    touch(200, 10, true);
    touch(250, 10, true);
    touch(250, 10, false);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetTest, LongPressAndRepeatFollowTheClock)
{
    obj *b = button_create(scr);
    obj_resize(b, 60, 30);
    int longs = 0, repeats = 0, shorts = 0, clicks = 0;
    obj_listen(b, counter, ev_long_pressed, &longs);
    obj_listen(b, counter, ev_long_pressed_repeat, &repeats);
    obj_listen(b, counter, ev_short_clicked, &shorts);
    obj_listen(b, counter, ev_clicked, &clicks);
    indev_config *cfg = indev_settings(headless_pointer(disp));
    cfg->long_press_ms = 300;
    cfg->long_press_repeat_ms = 50;
    // Held time -> long presses, repeats (reads every 16 ms by the read timer).
    struct {
        uint32_t held;
        int longs, repeats, shorts;
    } cases[] = {
        {100, 0, 0, 1},
        {320, 1, 0, 0},
        {420, 1, 2, 0},
    };
    for (auto &c : cases) {
        longs = repeats = shorts = clicks = 0;
        touch(10, 10, true);
        advance(c.held);
        touch(10, 10, false);
        EXPECT_EQ(longs, c.longs) << c.held;
        EXPECT_EQ(repeats, c.repeats) << c.held;
        EXPECT_EQ(shorts, c.shorts) << c.held;
        EXPECT_EQ(clicks, 1) << c.held; // the click comes after a long press too
    }
    cfg->long_press_ms = 400;
    cfg->long_press_repeat_ms = 100;
}
