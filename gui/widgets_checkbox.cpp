/*
 * Implements a checkbox widget: each object owns a heap copy of its label, and its constructor
 * attaches styles that are shared by all checkboxes and built once on first use. The event handler
 * reports the self size, draws the box and label, and passes keys to toggle_by_key. It also
 * reports that the checkbox never covers what lies behind it. The box is a square whose side is
 * the font's line height, but never less than 12. When checked it shows a tick made of two lines,
 * or a dot when the indicator radius is radius_circle.
 */
#include "gui/widgets_checkbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/group.h"
#include "gui/indev.h"
#include "gui/internal.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/theme.h"

namespace gui {

namespace {

// The casts from obj * rely on base being the first member; text is owned here and freed in
// cb_dtor or when replaced.
struct checkbox_obj {
    obj base;
    char *text;
};

struct cb_styles {
    bool ready;
    style main, box, box_checked, box_pressed, disabled;
};
cb_styles st;

// Only the first call builds the styles, so the primary colour is read from the default theme once
// and kept by every checkbox after that.
void build()
{
    if (st.ready)
        return;
    st.ready = true;
    color primary = theme_default()->primary;
    style_init(&st.main);
    set_pad_column(&st.main, 8);
    style_init(&st.box);
    set_bg_color(&st.box, color_white);
    set_bg_opa(&st.box, opa_cover);
    set_border_color(&st.box, primary);
    set_border_width(&st.box, 2);
    set_radius(&st.box, 4);
    set_text_color(&st.box, color_white);
    style_init(&st.box_checked);
    set_bg_color(&st.box_checked, primary);
    style_init(&st.box_pressed);
    set_color_filter(&st.box_pressed, &darken_filter);
    set_color_filter_opa(&st.box_pressed, 40);
    style_init(&st.disabled);
    set_opa(&st.disabled, 128);
}

// Each style is added under a part|state selector, so box_checked and box_pressed change the
// indicator only while state_checked or state_pressed is set.
void cb_ctor(const obj_class *, obj *o)
{
    checkbox_obj *c = (checkbox_obj *)o;
    c->text = strdup("Check box");
    obj_set_flag(o, flag_scrollable, false);
    obj_set_flag(o, flag_checkable | flag_click_focusable | flag_scroll_on_focus, true);
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.box, part_indicator);
    obj_add_style(o, &st.box_checked, part_indicator | state_checked);
    obj_add_style(o, &st.box_pressed, part_indicator | state_pressed);
    obj_add_style(o, &st.disabled, part_main | state_disabled);
    group_add_default(o);
}

void cb_dtor(const obj_class *, obj *o)
{
    free(((checkbox_obj *)o)->text);
    ((checkbox_obj *)o)->text = nullptr;
}

// A font with a 10 px line height gives a 12 px box; one with a 20 px line height gives 20.
coord box_size(const obj *o)
{
    coord lh = font_line_height(get_text_font(o));
    return std::max<coord>(lh, 12);
}

void draw_box(obj *o, draw_ctx *ctx)
{
    checkbox_obj *c = (checkbox_obj *)o;
    area ca = obj_content_area(o);
    coord s = box_size(o);
    coord lh = font_line_height(get_text_font(o));
    // s is never below lh, so this offset works out to 0 and the box sits at the top of the
    // content area.
    coord y = ca.y1 + (std::max(lh, s) - s) / 2;
    area box = area_of(ca.x1, y, s, s);
    rect_paint p;
    obj_rect_paint(o, part_indicator, &p);
    // checkbox_set_radio sets this radius, but a style that sets radius_circle on the indicator
    // has the same effect.
    bool round = p.radius >= radius_circle;
    draw_rect(ctx, &p, box);
    if (o->state & state_checked) {
        color mark = obj_filter_color(o, part_indicator, get_text_color(o, part_indicator));
        // Scales the indicator's text opacity by the object's opacity: a disabled checkbox (opa
        // 128) with opaque text gives 128 * 255 / 255 = 128.
        opa mo = (opa)((uint32_t)get_opa(o) * get_text_opa(o, part_indicator) / 255);
        if (round) {
            // A dot inside the ring.
            coord inset = std::max<coord>(p.border_width + 2, s / 4);
            // With s = 20 and a 2 px border the inset is max(4, 5) = 5, giving a 10x10 dot.
            rect_paint dot;
            rect_paint_init(&dot);
            dot.radius = radius_circle;
            dot.bg_color = mark;
            dot.bg_opa = mo;
            draw_rect(ctx, &dot,
                      area {box.x1 + inset, box.y1 + inset, box.x2 - inset, box.y2 - inset});
        } else {
            line_paint l;
            line_paint_init(&l);
            l.col = mark;
            l.opacity = mo;
            // The tick's points are percentages of s: with s = 20 they are (4,10), (8,14) and
            // (15,6) from the box's corner, drawn with a 2 px line.
            l.width = std::max<coord>(2, s / 8);
            l.round_start = l.round_end = true;
            point a {box.x1 + s * 22 / 100, box.y1 + s * 52 / 100};
            point b {box.x1 + s * 42 / 100, box.y1 + s * 72 / 100};
            point d {box.x1 + s * 78 / 100, box.y1 + s * 30 / 100};
            draw_line(ctx, &l, a, b);
            draw_line(ctx, &l, b, d);
        }
    }
    if (c->text && c->text[0]) {
        text_paint t;
        obj_text_paint(o, part_main, &t);
        t.flags |= text_flag_expand;
        // The label starts one pixel past the box plus pad_column, which is 8 from the main style.
        area ta {box.x2 + 1 + get_pad_column(o), ca.y1, ca.x2, ca.y2};
        coord th =
            text_size(c->text, t.fnt, t.letter_space, t.line_space, coord_max, text_flag_expand).y;
        // A label shorter than the box is centred against it: s = 20 and th = 14 move it down by
        // 3.
        if (th < s)
            ta.y1 += (s - th) / 2;
        bool ok;
        area old = draw_clip_push(ctx, o->coords, &ok);
        if (ok)
            draw_text(ctx, &t, ta, c->text);
        draw_clip_pop(ctx, old);
    }
}

void cb_event(const obj_class *cls, event *e)
{
    // The base class handles the event first; only events aimed at this object itself are handled
    // below.
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    obj *o = e->current;
    checkbox_obj *c = (checkbox_obj *)o;
    switch (e->code) {
    case ev_get_self_size: {
        coord s = box_size(o);
        point t {0, 0};
        if (c->text && c->text[0])
            t = text_size(c->text, get_text_font(o), get_text_letter_space(o),
                          get_text_line_space(o), coord_max, text_flag_expand);
        // An empty label leaves t at 0,0, so the width is the box alone with no column gap.
        coord w = s + (t.x ? get_pad_column(o) + t.x : 0);
        event_raise_self_size(e, w, std::max(s, t.y));
        break;
    }
    case ev_draw_main: draw_box(o, event_draw_ctx(e)); break;
    case ev_key: toggle_by_key(o, event_key(e)); break;
    // Reports that the checkbox never covers the area behind it, so whatever lies behind is still
    // drawn.
    case ev_cover_check: ((cover_check_info *)e->param)->result = cover::not_covered; break;
    default: break;
    }
}

} // namespace

const obj_class checkbox_class = {
    &base_class,  cb_ctor,      cb_dtor, cb_event, sizeof(checkbox_obj),
    size_content, size_content, 0,       1,        "checkbox",
};

obj *checkbox_create(obj *parent)
{
    obj *o = class_new_object(&checkbox_class, parent);
    class_init_object(o);
    return o;
}

// A null txt is stored as an empty label. If the copy fails, the old text is kept. Layout is
// marked because the self size depends on the text.
void checkbox_set_text(obj *o, const char *txt)
{
    if (!obj_is_kind(o, &checkbox_class))
        return;
    checkbox_obj *c = (checkbox_obj *)o;
    char *n = strdup(txt ? txt : "");
    if (!n)
        return;
    free(c->text);
    c->text = n;
    obj_invalidate(o);
    obj_mark_layout(o);
}

const char *checkbox_text(const obj *o)
{
    // The returned pointer belongs to the object and stays valid only until the next
    // checkbox_set_text or the object's deletion.
    return obj_is_kind(o, &checkbox_class) ? ((const checkbox_obj *)o)->text : "";
}

void checkbox_set_radio(obj *o, bool round)
{
    if (!obj_is_kind(o, &checkbox_class))
        return;
    // Removing the local radius lets the box style's radius of 4 apply again.
    if (round)
        set_radius(o, radius_circle, part_indicator);
    else
        obj_remove_local(o, prop_radius, part_indicator);
    obj_invalidate(o);
}

void checkbox_set_checked(obj *o, bool checked) { obj_set_state(o, state_checked, checked); }
// Returns false for a null object.
bool checkbox_checked(const obj *o) { return o && (o->state & state_checked); }

} // namespace gui
