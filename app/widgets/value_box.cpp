/*
 * Implements the value box as a plain library object, not its own class. Its state is a calloc'd
 * value_box on user_data, and widget_tag_set marks the object. One listener handles the box's own
 * events. On draw it paints the frame, value area, optional progress bar, separator, icon, title,
 * value and marker from that state and the object's styles; on delete it frees the icon and the
 * state. Setters copy into fixed buffers and invalidate. draw records the value area, which
 * value_box_get_value_area returns until the next draw. state_of checks the tag and user_data, so
 * functions handed any other object do nothing.
 */
#include "app/widgets/value_box.h"

#include <cstdlib>
#include <cstring>

#include "app/palette.h"
#include "app/widgets/widget_base.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/image.h"
#include "gui/style.h"

using gui::obj;

namespace {

// Side state for one box; title and value hold at most VALUE_BOX_TEXT_MAX bytes plus a terminator.
struct value_box {
    gui::color title_colour;
    char title[VALUE_BOX_TEXT_MAX + 1];
    char value[VALUE_BOX_TEXT_MAX + 1];
    // Set at each draw; before the first draw it is all zero from calloc.
    gui::area value_area;
    // marker_shown starts at 0 and becomes 1 with the first value_box_set_marker; nothing here
    // resets it.
    uint8_t marker_on;
    uint8_t marker_shown;
    // -1 hides the bar; otherwise 0..100.
    int progress;
    // Owned copy of the icon path, or null; freed on delete.
    char *icon;
};

void value_box_cb(gui::event *e);

value_box *state_of(const obj *o)
{
    // A null or untagged object, or one whose state is gone, yields null.
    if (!o || !value_box_is(o))
        return nullptr;
    return (value_box *)o->user_data;
}

void draw(obj *o, value_box *s, gui::draw_ctx *ctx)
{
    const gui::area c = o->coords;
    gui::coord bw = gui::get_border_width(o, gui::part_main);

    gui::rect_paint frame;
    gui::rect_paint_init(&frame);
    frame.radius = gui::get_radius(o, gui::part_main);
    frame.bg_color = gui::obj_filter_color(o, gui::part_main, gui::get_bg_color(o, gui::part_main));
    // The frame and value area are painted opaque here from the style colours through
    // obj_filter_color, while value_box_create sets the object's own bg and border opacity to 0.
    frame.bg_opa = gui::opa_cover;
    frame.border_width = bw;
    frame.border_color =
        gui::obj_filter_color(o, gui::part_main, gui::get_border_color(o, gui::part_main));
    frame.border_opa = gui::opa_cover;
    gui::draw_rect(ctx, &frame, c);

    const gui::font *main_font = gui::get_text_font(o, gui::part_main);
    if (!main_font)
        main_font = gui::font_default();
    gui::coord line_h = main_font ? gui::font_line_height(main_font) : 16;
    // The title band is one text line high, but at least 32 px; the value area is everything below
    // it inside the border.
    gui::coord band = line_h > 32 ? line_h : 32;

    gui::area va {c.x1 + bw, c.y1 + bw + band, c.x2 - bw, c.y2 - bw};
    s->value_area = va;
    gui::rect_paint items;
    gui::rect_paint_init(&items);
    items.bg_color =
        gui::obj_filter_color(o, gui::part_items, gui::get_bg_color(o, gui::part_items));
    items.bg_opa = gui::opa_cover;
    items.radius = gui::get_radius(o, gui::part_items);
    items.border_width = gui::get_border_width(o, gui::part_items);
    items.border_color =
        gui::obj_filter_color(o, gui::part_items, gui::get_border_color(o, gui::part_items));
    items.border_opa = gui::opa_cover;
    if (gui::area_valid(va))
        gui::draw_rect(ctx, &items, va);

    // The bar is a 4 px track along the bottom of the value area, 2 px in from its sides: faint
    // green underneath and solid up to the percent. A 100 px track at 25 gives fill.x2 = x1 + 24.
    if (s->progress >= 0) {
        gui::area track {va.x1 + 2, va.y2 - 5, va.x2 - 2, va.y2 - 2};
        gui::rect_paint bar;
        gui::rect_paint_init(&bar);
        bar.bg_color =
            gui::obj_filter_color(o, gui::part_main, gui::palette_main(gui::palette::green));
        bar.bg_opa = 51;
        if (gui::area_valid(track)) {
            gui::draw_rect(ctx, &bar, track);
            if (s->progress > 0) {
                gui::area fill = track;
                fill.x2 = track.x1 + s->progress * gui::area_width(track) / 100 - 1;
                bar.bg_opa = gui::opa_cover;
                if (gui::area_valid(fill))
                    gui::draw_rect(ctx, &bar, fill);
            }
        }
    }

    gui::line_paint sep;
    gui::line_paint_init(&sep);
    sep.col =
        gui::obj_filter_color(o, gui::part_indicator, gui::get_bg_color(o, gui::part_indicator));
    sep.width = 1;
    // The separator sits on the last pixel row of the band.
    gui::coord sep_y = c.y1 + bw + band - 1;
    gui::draw_line(ctx, &sep, {c.x1 + bw, sep_y}, {c.x2 - bw, sep_y});

    if (s->icon) {
        gui::image_header h {};
        // The icon is centred in the value area at its own size, and an image without a readable,
        // non-empty size is skipped. The value text is drawn after it, on top.
        if (gui::image_info(s->icon, &h) && h.w > 0 && h.h > 0) {
            gui::image_paint ip;
            gui::image_paint_init(&ip);
            gui::coord x = va.x1 + (gui::area_width(va) - h.w) / 2;
            gui::coord y = va.y1 + (gui::area_height(va) - h.h) / 2;
            gui::draw_image_file(ctx, &ip, gui::area_of(x, y, h.w, h.h), s->icon);
        }
    }

    gui::text_paint tp;
    gui::text_paint_init(&tp);
    tp.fnt = main_font;
    // The title uses the main font and title_colour, which value_box_create sets to white; it is
    // centred vertically in the band.
    tp.col = s->title_colour;
    tp.align = gui::text_align::center;
    tp.flags = gui::text_flag_expand;
    gui::coord title_top = c.y1 + bw + (band - line_h) / 2;
    gui::draw_text(ctx, &tp, gui::area {c.x1 + bw, title_top, c.x2 - bw, title_top + line_h - 1},
                   s->title);

    gui::text_paint vp;
    // The value's text style comes from the items part, so the checked state's orange text
    // applies.
    gui::obj_text_paint(o, gui::part_items, &vp);
    vp.align = gui::text_align::center;
    vp.flags = gui::text_flag_expand;
    gui::coord vh = vp.fnt ? gui::font_line_height(vp.fnt) : line_h;
    gui::coord vt = va.y1 + (gui::area_height(va) - vh) / 2;
    gui::draw_text(ctx, &vp, gui::area {va.x1, vt, va.x2, vt + vh - 1}, s->value);

    if (s->marker_shown) {
        // A 22 px square at the top left of the value area, red when on and grey when off, with a
        // white P centred in it.
        gui::area m = gui::area_of(c.x1 + 4, va.y1 + 4, 22, 22);
        gui::rect_paint mp;
        gui::rect_paint_init(&mp);
        mp.bg_color = gui::palette_main(s->marker_on ? gui::palette::red : gui::palette::grey);
        mp.bg_opa = gui::opa_cover;
        gui::draw_rect(ctx, &mp, m);
        gui::text_paint pp;
        gui::text_paint_init(&pp);
        pp.fnt = widget_font_marker();
        pp.col = gui::color_white;
        pp.align = gui::text_align::center;
        pp.flags = gui::text_flag_expand;
        gui::coord ph = pp.fnt ? gui::font_line_height(pp.fnt) : 22;
        gui::draw_text(ctx, &pp,
                       gui::area {m.x1, m.y1 + (22 - ph) / 2, m.x2, m.y1 + (22 - ph) / 2 + ph - 1},
                       "P");
    }
}

void value_box_cb(gui::event *e)
{
    obj *o = e->current;
    // Events whose target is another object are ignored.
    if (e->target != o)
        return;
    value_box *s = (value_box *)e->user_data;
    // On delete, the state and icon are freed and user_data cleared, so value_box_is and state_of
    // reject the object afterwards.
    if (e->code == gui::ev_delete) {
        free(s->icon);
        free(s);
        o->user_data = nullptr;
        return;
    }
    if (e->code == gui::ev_draw_main)
        draw(o, s, gui::event_draw_ctx(e));
}

} // namespace

bool value_box_is(const obj *o)
{
    // A tagged object counts only while its state is attached.
    return o && widget_tag_get(o) == WIDGET_TAG_VALUE_BOX && o->user_data;
}

obj *value_box_create(obj *parent)
{
    // calloc zeroes the state: no icon, marker hidden and off, and an empty value area until the
    // first draw.
    value_box *s = (value_box *)calloc(1, sizeof(value_box));
    if (!s)
        return nullptr;
    obj *o = gui::obj_create(parent);
    // If the object cannot be made, the state is freed again.
    if (!o) {
        free(s);
        return nullptr;
    }
    s->title_colour = gui::color_white;
    widget_copy_text(s->title, sizeof s->title, "title", VALUE_BOX_TEXT_MAX);
    widget_copy_text(s->value, sizeof s->value, "value", VALUE_BOX_TEXT_MAX);
    s->progress = -1;
    gui::obj_set_user_data(o, s);

    gui::set_pad_all(o, 0);
    // Checkable: a tap toggles the checked state, which switches the frame, border and value text
    // to the checked colours set below.
    gui::obj_set_flag(o, gui::flag_checkable, true);
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_border_opa(o, gui::opa_0);
    gui::set_radius(o, 4);
    gui::set_border_width(o, 2);
    gui::set_bg_color(o, pal_frame);
    gui::set_border_color(o, pal_frame);
    gui::set_bg_color(o, pal_frame, gui::part_indicator);
    gui::set_text_color(o, gui::color_white, gui::part_items);
    gui::set_bg_color(o, pal_control_bg, gui::part_items);
    gui::set_radius(o, 0, gui::part_items);
    gui::set_border_width(o, 0, gui::part_items);
    gui::set_bg_color(o, 0xA965, gui::state_checked);
    gui::set_border_color(o, pal_pressed_orange, gui::state_checked);
    gui::set_text_color(o, pal_pressed_orange, gui::part_items | gui::state_checked);
    // The tag and listener come after the state is attached, since value_box_is needs both the tag
    // and user_data.
    widget_tag_set(o, WIDGET_TAG_VALUE_BOX);
    gui::obj_listen(o, value_box_cb, gui::ev_all, s);
    return o;
}

void value_box_set_title(obj *box, const char *text)
{
    if (value_box *s = state_of(box)) {
        widget_copy_text(s->title, sizeof s->title, text, VALUE_BOX_TEXT_MAX);
        gui::obj_invalidate(box);
    }
}

void value_box_set_value(obj *box, const char *text)
{
    if (value_box *s = state_of(box)) {
        widget_copy_text(s->value, sizeof s->value, text, VALUE_BOX_TEXT_MAX);
        gui::obj_invalidate(box);
    }
}

void value_box_set_marker(obj *box, bool on)
{
    if (value_box *s = state_of(box)) {
        s->marker_on = on ? 1 : 0;
        s->marker_shown = 1;
        gui::obj_invalidate(box);
    }
}

void value_box_set_progress(obj *box, int percent)
{
    if (value_box *s = state_of(box)) {
        // A negative value hides the bar; anything above 100 counts as 100.
        s->progress = percent < 0 ? -1 : percent > 100 ? 100 : percent;
        gui::obj_invalidate(box);
    }
}

void value_box_set_icon(obj *box, const char *path)
{
    value_box *s = state_of(box);
    if (!s)
        return;
    // An empty path counts as no icon.
    if (path && !path[0])
        path = nullptr;
    // Either side may be none: compare only when both are paths.
    if (!path && !s->icon)
        return;
    if (path && s->icon && strcmp(path, s->icon) == 0)
        return;
    char *copy = path ? strdup(path) : nullptr;
    // If the copy fails, the old icon stays.
    if (path && !copy)
        return;
    free(s->icon);
    s->icon = copy;
    gui::obj_invalidate(box);
}

gui::area value_box_get_value_area(const obj *box)
{
    value_box *s = state_of(box);
    // Other objects get an empty area (x2 < x1).
    return s ? s->value_area : gui::area {0, 0, -1, -1};
}

const char *value_box_get_title(const obj *box)
{
    value_box *s = state_of(box);
    // For objects that are not value boxes, the getters return an empty string, -1 or null.
    return s ? s->title : "";
}

const char *value_box_get_value(const obj *box)
{
    value_box *s = state_of(box);
    return s ? s->value : "";
}

int value_box_get_progress(const obj *box)
{
    value_box *s = state_of(box);
    return s ? s->progress : -1;
}

const char *value_box_get_icon(const obj *box)
{
    value_box *s = state_of(box);
    return s ? s->icon : nullptr;
}
