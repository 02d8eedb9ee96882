/*
 * Tests how style values resolve for an object: state values against the default, local values
 * against shared styles, per-part values, and text inheritance from the parent. A value set for a
 * state applies once all its state bits are set on the object, and the value for more bits beats
 * the single-state ones. Among shared styles, the one added later wins, and a local value beats
 * them unless the shared value belongs to a state the object is in. Custom property ids, per-state
 * color filters and the palette and RGB565 helpers are checked as well.
 */
#include "tests/gui/fixture.h"

using namespace gui;
using guitest::GuiTest;

TEST_F(GuiTest, StateSpecificValueBeatsDefaultAndStatesCombine)
{
    obj *o = obj_create(scr);
    set_bg_color(o, 0x1111);
    set_bg_color(o, 0x2222, state_checked);
    set_bg_color(o, 0x3333, state_pressed);
    set_bg_color(o, 0x4444, state_checked | state_pressed);
    EXPECT_EQ(get_bg_color(o), 0x1111);
    obj_set_state(o, state_checked, true);
    EXPECT_EQ(get_bg_color(o), 0x2222);
    obj_set_state(o, state_pressed, true);
    // Both bits are set, so the checked|pressed value beats the single-state values.
    EXPECT_EQ(get_bg_color(o), 0x4444);
    obj_set_state(o, state_checked, false);
    // Only pressed remains, so its value applies.
    EXPECT_EQ(get_bg_color(o), 0x3333);
    obj_set_state(o, state_focused, true); // no value for focused: pressed still wins
    EXPECT_EQ(get_bg_color(o), 0x3333);
}

TEST_F(GuiTest, LocalBeatsSharedAndLaterSharedBeatsEarlier)
{
    style a, b;
    style_init(&a);
    style_init(&b);
    set_radius(&a, 1);
    set_radius(&b, 2);
    obj *o = obj_create(scr);
    obj_remove_all_styles(o);
    obj_add_style(o, &a);
    obj_add_style(o, &b);
    // b was added after a, so its radius of 2 wins.
    EXPECT_EQ(get_radius(o), 2);
    set_radius(o, 7);
    EXPECT_EQ(get_radius(o), 7);
    // A shared style of a matching state beats a local default.
    set_radius(&a, 9);
    obj_remove_style(o, &a);
    // Re-adding a with state_checked ties its value to that state.
    obj_add_style(o, &a, state_checked);
    obj_set_state(o, state_checked, true);
    // The shared value for a matching state (9) beats the local default (7).
    EXPECT_EQ(get_radius(o), 9);
    obj_remove_all_styles(o);
    // obj_remove_all_styles also drops the local 7, leaving 0.
    EXPECT_EQ(get_radius(o), 0);
    style_reset(&a);
    style_reset(&b);
}

TEST_F(GuiTest, PartsAreSeparateAndTextInherits)
{
    obj *parent = obj_create(scr);
    obj *child = label_create(parent);
    set_bg_color(parent, 0x00AA, part_indicator);
    EXPECT_EQ(get_bg_color(parent, part_indicator), 0x00AA);
    // The main part keeps its own value.
    EXPECT_NE(get_bg_color(parent, part_main), 0x00AA);
    set_text_color(parent, 0xABCD);
    // Text color inherits: the label has none of its own, so it reads its parent's.
    EXPECT_EQ(get_text_color(child), 0xABCD);
    set_text_color(child, 0x1234);
    EXPECT_EQ(get_text_color(child), 0x1234);
    // Non-text properties do not inherit.
    set_radius(parent, 5);
    EXPECT_EQ(get_radius(child), 0);
}

TEST_F(GuiTest, CustomPropertyIdRoundTrips)
{
    obj *o = obj_create(scr);
    style_value v {};
    // Nothing has been set for id 4094 yet, so obj_get_local returns false.
    EXPECT_FALSE(obj_get_local(o, 4094, part_main, &v));
    obj_set_local(o, 4094, sv_num(100));
    ASSERT_TRUE(obj_get_local(o, 4094, part_main, &v));
    EXPECT_EQ(v.num, 100);
    obj_set_local(o, 4094, sv_num(101));
    // A second set overwrites the first, and obj_style_value reads the resolved value.
    EXPECT_EQ(obj_style_value(o, part_main, 4094).num, 101);
    uint16_t id = style_register_prop();
    // Registered ids come after 4094, and each call gives a different one.
    EXPECT_GT(id, 4094);
    EXPECT_NE(style_register_prop(), id);
}

TEST_F(GuiTest, ColorFilterAppliesPerState)
{
    obj *o = obj_create(scr);
    set_color_filter(o, &darken_filter, state_pressed);
    set_color_filter_opa(o, 128, state_pressed);
    // The filter and its opacity were set for state_pressed only, so until that state is on, the
    // color passes through unchanged.
    EXPECT_EQ(obj_filter_color(o, part_main, 0xFFFF), 0xFFFF);
    obj_set_state(o, state_pressed, true);
    color c = obj_filter_color(o, part_main, 0xFFFF);
    EXPECT_LT(color_r8(c), 140);
    // At opacity 128 of 255, the red channel of white ends near the middle, between 110 and 140.
    EXPECT_GT(color_r8(c), 110);
}

TEST(GuiColor, PaletteAndMixing)
{
    EXPECT_EQ(palette_main(palette::red), hex(0xF44336));
    EXPECT_EQ(palette_lighten(palette::grey, 2), hex(0xE0E0E0)); // level 2 = shade 300
    EXPECT_EQ(palette_darken(palette::grey, 4), hex(0x212121));
    // Lightening black at full strength gives white, and darkening white at full strength gives
    // black.
    EXPECT_EQ(color_lighten(0x0000, 255), 0xFFFF);
    EXPECT_EQ(color_darken(0xFFFF, 255), 0x0000);
    // A mix ratio of 255 returns the first color, and 0 returns the second.
    EXPECT_EQ(color_mix(0xF800, 0x001F, 255), 0xF800);
    EXPECT_EQ(color_mix(0xF800, 0x001F, 0), 0x001F);
    EXPECT_EQ(rgb(255, 0, 0), 0xF800);
    // Channels are scaled from 565 up to 8 bits: red 31 and green 63 both become 255.
    EXPECT_EQ(color_r8(0xF800), 255);
    EXPECT_EQ(color_g8(0x07E0), 255);
}
