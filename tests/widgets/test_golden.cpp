// Golden images of the widgets in their main states.
#include "tests/widgets/fixture.h"

using namespace gui;
using wtest::WidgetTest;

namespace {
// Moves the object and returns it, so creating and placing a widget fits in one expression.
obj *at(obj *o, coord x, coord y)
{
    obj_move_to(o, x, y);
    return o;
}
} // namespace

// Row i shows each widget in one state: row 1 is checked, row 2 pressed, and row 3 checked and
// disabled. The radio buttons are checked on odd rows. Switches follow the checkboxes but sit 30
// px apart instead of 28. The three bars hold 0, 50 and 100.
TEST_F(WidgetTest, GoldenCheckboxesSwitchesBars)
{
    set_bg_color(scr, color_white);
    const char *names[] = {"Off", "On", "Pressed", "Disabled"};
    for (int i = 0; i < 4; i++) {
        obj *cb = at(checkbox_create(scr), 8, 8 + i * 28);
        checkbox_set_text(cb, names[i]);
        checkbox_set_checked(cb, i == 1 || i == 3);
        if (i == 2)
            obj_set_state(cb, state_pressed, true);
        if (i == 3)
            obj_set_state(cb, state_disabled, true);
        obj *r = at(checkbox_create(scr), 120, 8 + i * 28);
        checkbox_set_text(r, "Radio");
        checkbox_set_radio(r, true);
        checkbox_set_checked(r, i & 1);
        obj *sw = at(switch_create(scr), 230, 8 + i * 30);
        switch_set_checked(sw, i == 1 || i == 3);
        if (i == 2)
            obj_set_state(sw, state_pressed, true);
        if (i == 3)
            obj_set_state(sw, state_disabled, true);
    }
    for (int i = 0; i < 3; i++) {
        obj *bar = at(bar_create(scr), 8, 140 + i * 20);
        bar_set_value(bar, i * 50, false);
    }
    obj *vbar = at(bar_create(scr), 230, 140);
    obj_resize(vbar, 12, 80);
    bar_set_value(vbar, 40, false);
    obj *sp = at(spinner_create(scr, 1000, 90), 260, 140);
    obj_resize(sp, 50, 50);
    // The spinner is created and then set not to run before the screenshot.
    spinner_run(sp, false);
    EXPECT_EQ(golden("checks_switches_bars"), "");
}

TEST_F(WidgetTest, GoldenDropdownListTextarea)
{
    // The disabled dropdown sits low at y 190, apart from the open list of the first one.
    set_bg_color(scr, palette_lighten(palette::grey, 4));
    obj *dd = at(dropdown_create(scr), 8, 8);
    dropdown_set_options(dd, "Alpha\nBravo\nCharlie\nDelta");
    dropdown_set_selected(dd, 1);
    obj *dis = at(dropdown_create(scr), 8, 190);
    dropdown_set_options(dis, "Disabled");
    obj_set_state(dis, state_disabled, true);
    obj *list = at(list_create(scr), 170, 8);
    obj_resize(list, 142, 150);
    list_add_text(list, "Section");
    obj *b1 = list_add_button(list, nullptr, "Plain");
    (void)b1;
    obj *b2 = list_add_button(list, nullptr, "Checked");
    obj_set_state(b2, state_checked, true);
    obj *b3 = list_add_button(list, nullptr, "Pressed");
    obj_set_state(b3, state_pressed, true);
    list_add_button(list, nullptr, "More");
    obj *ta = at(textarea_create(scr), 170, 170);
    obj_set_w(ta, 142);
    textarea_set_text(ta, "Text");
    textarea_set_cursor_blink(ta, 0);
    obj_set_state(ta, state_focused, true);
    // The dropdown is opened last, after every other widget exists.
    dropdown_open(dd);
    EXPECT_EQ(golden("dropdown_list_textarea"), "");
}
