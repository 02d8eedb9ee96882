// The widget classes' creation pattern and the three button widgets.
#include "app/widgets/buttons.h"
#include "app/widgets/widget_base.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::MixerWidgetTest;

TEST_F(MixerWidgetTest, BaseThemeOnlyForTheWidgetClassesAndRestored)
{
    // The theme's apply function is saved so the test can check that creating the three widget
    // classes leaves the display theme untouched.
    auto before = display_theme(disp)->apply;
    obj *g = grad_button_create(scr);
    obj *f = flat_button_create(scr);
    obj *c = channel_button_create(scr);
    EXPECT_EQ(display_theme(disp)->apply, before);
    obj *plain = obj_create(scr);
    // Row gap: the base theme's 11 dp = 9 px on the widgets, the display theme's 8 on the plain object.
    for (obj *w : {g, f})
        EXPECT_EQ(get_pad_row(w), 9) << w->cls->name;
    EXPECT_EQ(get_pad_row(c), 0); // the channel button's own gap
    EXPECT_EQ(get_line_width(c), 1);
    EXPECT_EQ(get_pad_row(plain), 8);
    EXPECT_EQ(get_border_post(g), true);
    EXPECT_EQ(get_border_post(plain), false);
    // Sizes are still zero right after creation. After `layout_update`, the gradient button is 80
    // px wide and the channel button 60 px tall.
    EXPECT_EQ(obj_width(g), 0); // sizes arrive with the layout
    layout_update(disp);
    EXPECT_EQ(obj_width(g), 80);
    EXPECT_EQ(obj_height(c), 60);
}

TEST_F(MixerWidgetTest, DisplayPixelsAndTag)
{
    // Each pair is checked exactly, including the uneven conversions 4 → 3, 6 → 5 and 10 → 8.
    struct {
        int dp, px;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {6, 5}, {10, 8}, {11, 9}, {20, 16}};
    for (auto c : cases)
        EXPECT_EQ(widget_dpx(c.dp), c.px) << c.dp;
    obj *o = obj_create(scr);
    EXPECT_EQ(widget_tag_get(o), 0);
    widget_tag_set(o, WIDGET_TAG_OPTION_BOX);
    // A new object carries tag 0, and setting `WIDGET_TAG_OPTION_BOX` reads back as 101.
    EXPECT_EQ(widget_tag_get(o), 101);
}

TEST_F(MixerWidgetTest, FlatButtonTextMakesShowsAndHidesTheLabel)
{
    // Flat and gradient buttons share the text calls, so both are checked in the same way.
    for (obj *b : {flat_button_create(scr), grad_button_create(scr)}) {
        flat_button_set_text(b, "");
        EXPECT_EQ(flat_button_label(b), nullptr);
        flat_button_set_text(b, "OK");
        obj *l = flat_button_label(b);
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(label_text(l), "OK");
        EXPECT_EQ(get_text_color(l), color_white);
        // Clearing the text hides the existing label instead of removing it. The formatted setter
        // then reuses that same label and shows it again.
        flat_button_set_text(b, "");
        EXPECT_TRUE(obj_has_flag(l, flag_hidden));
        flat_button_set_text_fmt(b, "%s %d", "Scene", 12);
        EXPECT_EQ(flat_button_label(b), l);
        EXPECT_STREQ(label_text(l), "Scene 12");
        EXPECT_FALSE(obj_has_flag(l, flag_hidden));
    }
}

TEST_F(MixerWidgetTest, FlatButtonSchemes)
{
    // Schemes 0 and 99 give the same colours, so out-of-range values share one look. Schemes 1 and
    // 4 use a border that is their background lightened by 76.
    struct {
        int scheme;
        color bg, border;
    } cases[] = {
        {1, 0xE002, color_lighten(0xE002, 76)},
        {4, 0x2567, color_lighten(0x2567, 76)},
        {5, 0x12E3, 0x1E26},
        {7, 0xE505, 0xFEE5},
        {0, 0x34DF, 0x061E},
        {99, 0x34DF, 0x061E},
    };
    obj *b = flat_button_create(scr);
    for (auto c : cases) {
        flat_button_set_scheme(b, c.scheme);
        // The scheme colours are checked in both the pressed and the checked state. The
        // default-state background stays 0x5AEB whatever the scheme.
        for (uint16_t st : {state_pressed, state_checked}) {
            EXPECT_EQ(obj_style_value_in(b, part_main, st, prop_bg_color).num, c.bg) << c.scheme;
            EXPECT_EQ(obj_style_value_in(b, part_main, st, prop_border_color).num, c.border);
            EXPECT_EQ(obj_style_value_in(b, part_main, st, prop_border_opa).num, 255);
        }
        EXPECT_EQ(get_bg_color(b), 0x5AEB);
    }
}

TEST_F(MixerWidgetTest, ChannelButtonFollowsPressAndCheck)
{
    obj *b = channel_button_create(scr);
    obj_move_to(b, 20, 20);
    channel_button_set_title(b, "CH1");
    channel_button_set_name(b, "Vocal");
    obj *title = channel_button_title(b);
    obj *bar = channel_button_name_bar(b);
    // `centre` runs the layout, so `p` lies on the button as it will be drawn.
    point p = centre(b);

    // The title turns black on orange as soon as the finger is down.
    touch(p.x, p.y, true);
    EXPECT_TRUE(obj_has_state(title, state_checked));
    EXPECT_EQ(get_text_color(title), color_black);
    EXPECT_EQ(get_bg_color(bar), 0x146A);
    refresh();
    // Samples 3 px inside the button's top-left corner after a refresh, where the pressed look
    // shows 0xFCC0.
    EXPECT_EQ(headless_pixel(disp, b->coords.x1 + 3, b->coords.y1 + 3), 0xFCC0);
    touch(p.x, p.y, false);
    EXPECT_FALSE(obj_has_state(title, state_checked));

    // A checkable button keeps the look while checked.
    obj_set_flag(b, flag_checkable, true);
    touch(p.x, p.y, true);
    touch(p.x, p.y, false);
    EXPECT_TRUE(obj_has_state(b, state_checked));
    EXPECT_TRUE(obj_has_state(bar, state_checked));
    touch(p.x, p.y, true);
    touch(p.x, p.y, false);
    EXPECT_FALSE(obj_has_state(bar, state_checked));

    // A lost press does not leave the button looking pressed.
    touch(p.x, p.y, true);
    // `ev_press_lost` is sent by hand while the finger is still down. The release that follows
    // leaves the pointer up for later tests.
    obj_send(b, ev_press_lost);
    EXPECT_FALSE(obj_has_state(b, state_pressed));
    EXPECT_FALSE(obj_has_state(title, state_checked));
    touch(p.x, p.y, false);
}

TEST_F(MixerWidgetTest, ChannelButtonEmptyNameKeepsTheBar)
{
    obj *b = channel_button_create(scr);
    obj_move_to(b, 0, 0);
    channel_button_set_name(b, "");
    EXPECT_TRUE(obj_has_flag(channel_button_name(b), flag_hidden));
    refresh();
    obj *bar = channel_button_name_bar(b);
    // Even with the name hidden, the bar keeps a height of at least 16 px and is filled with
    // 0x39E8 at its centre.
    EXPECT_GE(obj_height(bar), 16);
    EXPECT_EQ(headless_pixel(disp, (bar->coords.x1 + bar->coords.x2) / 2,
                             (bar->coords.y1 + bar->coords.y2) / 2),
              0x39E8);
    channel_button_set_name(b, "Kick");
    EXPECT_FALSE(obj_has_flag(channel_button_name(b), flag_hidden));
}
