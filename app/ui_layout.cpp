/*
 * Layout helpers for the pages: a transparent full-size base layer, a centred dialog panel, and
 * shorthands that set box styles and flex layout in one call. dialog_panel_create builds on
 * set_box_style, so its sizes follow the same rules.
 */
#include "app/ui_layout.h"

#include "app/palette.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"

using gui::obj;

obj *bare_layer(obj *parent)
{
    obj *o = gui::obj_create(parent);
    gui::set_size(o, gui::pct(100), gui::pct(100));
    gui::set_pad_all(o, 0);
    gui::set_border_width(o, 0);
    gui::set_radius(o, 0);
    gui::set_shadow_width(o, 0);
    gui::set_bg_opa(o, gui::opa_0);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

// ---- style shorthands

obj *dialog_panel_create(obj *parent, int width, int height, int padding, int radius)
{
    // Opaque black with no border and a green shadow; negative width or height means flex grow, as
    // in set_box_style.
    obj *panel = gui::obj_create(parent);
    set_box_style(panel, width, height, padding, gui::opa_cover, pal_black, radius, 0);
    gui::set_shadow_width(panel, 20);
    gui::set_shadow_color(panel, pal_green);
    gui::set_shadow_opa(panel, gui::opa_cover);
    gui::obj_set_flag(panel, gui::flag_scrollable, false);
    gui::obj_center(panel);
    return panel;
}

// A negative width or height is a flex-grow factor and not a size: -2 gives grow 2. A negative
// padding or radius leaves that style as it is, while the border width is always set.
void set_box_style(obj *o, int width, int height, int padding, gui::opa bg_opa, uint16_t bg_colour,
                   int radius, int border_width)
{
    if (!o)
        return;
    if (padding >= 0)
        gui::set_pad_all(o, padding);
    gui::set_bg_opa(o, bg_opa);
    gui::set_bg_color(o, bg_colour);
    if (radius >= 0)
        gui::set_radius(o, radius);
    gui::set_border_width(o, border_width);
    if (width < 0)
        gui::set_flex_grow(o, uint8_t(-width));
    else
        gui::set_width(o, width);
    if (height < 0)
        gui::set_flex_grow(o, uint8_t(-height));
    else
        gui::set_height(o, height);
}

void set_flex(obj *o, gui::flex_flow flow, gui::flex_align main_place, gui::flex_align cross_place,
              gui::flex_align track_place, int gap)
{
    if (!o)
        return;
    gui::flex_set(o, flow);
    gui::flex_align_set(o, main_place, cross_place, track_place);
    // Only a gap of zero or more is applied; a negative gap keeps the one already set.
    if (gap >= 0)
        gui::set_pad_gap(o, gap);
}
