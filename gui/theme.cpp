/*
 * Builds one shared set of default styles the first time the default theme is applied, then
 * attaches them to each new object by its exact class: screens get the white screen style, plain
 * base objects a card look with a scrollbar that turns opaque while scrolled, and buttons a
 * primary fill with pressed, checked and disabled variants. theme_apply finds the theme of the
 * object's display, or of the default display, and runs its apply callback. The styles are
 * file-level statics, so every styled object references the same style instances.
 */
#include "gui/theme.h"

#include "gui/button.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/style.h"

namespace gui {

namespace {

struct default_styles {
    bool ready;
    style screen, card, scrollbar, scrollbar_scrolled, button, button_pressed, button_checked,
        disabled;
};
default_styles st;

// Runs only once. The button colours are copied from t->primary and t->secondary at that moment,
// so changing the theme colours later does not reach styles that are already built.
void build(theme *t)
{
    if (st.ready)
        return;
    st.ready = true;
    style_init(&st.screen);
    set_bg_color(&st.screen, color_white);
    set_bg_opa(&st.screen, opa_cover);
    set_text_color(&st.screen, palette_darken(palette::grey, 4));

    style_init(&st.card);
    set_bg_color(&st.card, color_white);
    set_bg_opa(&st.card, opa_cover);
    set_radius(&st.card, 8);
    set_border_width(&st.card, 1);
    set_border_color(&st.card, palette_lighten(palette::grey, 2));
    set_pad_all(&st.card, 12);
    set_pad_gap(&st.card, 8);

    style_init(&st.scrollbar);
    set_bg_color(&st.scrollbar, palette_main(palette::grey));
    set_bg_opa(&st.scrollbar, 102);
    set_radius(&st.scrollbar, radius_circle);
    set_pad_right(&st.scrollbar, 4);
    set_pad_bottom(&st.scrollbar, 4);
    set_width(&st.scrollbar, 4);
    set_height(&st.scrollbar, 4);
    style_init(&st.scrollbar_scrolled);
    set_bg_opa(&st.scrollbar_scrolled, opa_cover);

    style_init(&st.button);
    set_bg_color(&st.button, t->primary);
    set_bg_opa(&st.button, opa_cover);
    set_radius(&st.button, 6);
    set_text_color(&st.button, color_white);
    set_pad_left(&st.button, 16);
    set_pad_right(&st.button, 16);
    set_pad_top(&st.button, 8);
    set_pad_bottom(&st.button, 8);
    style_init(&st.button_pressed);
    set_color_filter(&st.button_pressed, &darken_filter);
    set_color_filter_opa(&st.button_pressed, 50);
    style_init(&st.button_checked);
    set_bg_color(&st.button_checked, t->secondary);
    style_init(&st.disabled);
    set_color_filter(&st.disabled, &darken_filter);
    set_color_filter_opa(&st.disabled, 80);
}

void apply_default(theme *t, obj *o)
{
    build(t);
    if (o->is_screen) {
        obj_add_style(o, &st.screen);
        return;
    }
    // The class is compared for equality, not with obj_is_kind, so subclasses of base_class or
    // button_class get none of these styles here.
    if (o->cls == &base_class) {
        obj_add_style(o, &st.card);
        obj_add_style(o, &st.scrollbar, part_scrollbar);
        // This style is only added for the scrolled state, where it overrides the opacity of the
        // plain scrollbar style.
        obj_add_style(o, &st.scrollbar_scrolled, part_scrollbar | state_scrolled);
    } else if (o->cls == &button_class) {
        obj_add_style(o, &st.button);
        obj_add_style(o, &st.button_pressed, state_pressed);
        obj_add_style(o, &st.button_checked, state_checked);
        obj_add_style(o, &st.disabled, state_disabled);
    }
}

// The primary and secondary colours start as zero and are filled in by theme_default.
theme default_theme = {apply_default, nullptr, nullptr, 0, 0};

} // namespace

theme *theme_default()
{
    // A zero primary colour counts as unset, so the palette colours are filled in on the first
    // call only.
    if (!default_theme.primary) {
        default_theme.primary = palette_main(palette::blue);
        default_theme.secondary = palette_darken(palette::blue, 3);
    }
    return &default_theme;
}

void style_init_field(style *s, coord radius)
{
    style_init(s);
    set_bg_color(s, color_white);
    set_bg_opa(s, opa_cover);
    set_border_color(s, palette_lighten(palette::grey, 1));
    set_border_width(s, 1);
    set_radius(s, radius);
}

// Objects without a display use the default display's theme. Nothing happens when there is no
// theme or it has no apply callback.
void theme_apply(obj *o)
{
    display *d = obj_display(o);
    if (!d)
        d = display_default();
    theme *t = display_theme(d);
    if (t && t->apply)
        t->apply(t, o);
}

} // namespace gui
