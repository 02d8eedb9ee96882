/*
 * Implements the pan slider as its own object class, with its state in the object allocation
 * itself: the base gui::obj comes first, and the class record gives the instance size. geometry()
 * works out the triangles, centre and knob from the object's coordinates, padding and border. Both
 * draw() and value_at() go through it, so the drawn knob and the touch mapping stay inverses of
 * each other. A press records the touch point; each later move to another point maps its x to a
 * value and sends ev_value_changed when the value differs. Public functions check the class with
 * as_pan and give neutral results for other objects.
 */
#include "app/widgets/pan_slider.h"

#include <cmath>

#include "app/palette.h"
#include "app/widgets/widget_base.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/indev.h"
#include "gui/style.h"

using gui::obj;

namespace {

// Per-object state laid out after the base object, so a gui::obj pointer of this class can be cast
// to it.
struct pan_slider {
    gui::obj base;
    int min, max;
    int value;
    // Copies of the triangle bounds, taken at each draw.
    int16_t lx, ty, rx, by;
    // Touch point at press; a pressing event at this same point changes nothing, so a press
    // without movement never moves the value.
    gui::point press;
    uint8_t dragging;
};

// Yields the object as a pan slider only when its class is exactly pan_slider_class, else null.
pan_slider *as_pan(const obj *o)
{
    return o && o->cls == &pan_slider_class ? (pan_slider *)o : nullptr;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Offset of the value from the centre in pixels (towards the side it leans to).
gui::coord value_offset(const pan_slider *s, gui::coord half_width)
{
    // k is the centre value and h half the span, both by integer division: -100..100 gives k = 0
    // and h = 100, and 0..5 gives k = 2 and h = 2.
    int k = (s->min + s->max) / 2;
    int h = (s->max - s->min) / 2;
    // A range of one value has no offsets to show.
    if (h <= 0)
        return 0;
    int d = s->value < k ? k - s->value : s->value - k;
    // Scales the distance from the centre to half_width + 1 pixels. With h = 100, half_width = 40
    // and value 50, this is 41 * 50 / 100 = 20.5 before widget_trunc_clamp bounds it to 0..2^20.
    return widget_trunc_clamp(float(half_width + 1) * float(d) / float(h), 0, 1 << 20);
}

pan_geometry geometry(const pan_slider *s)
{
    const obj *o = &s->base;
    gui::coord bw = gui::get_border_opa(o) ? gui::get_border_width(o) : 0;
    pan_geometry g {};
    // The triangles sit 8 pixels inside the padded content on each side, which is half the
    // 16-pixel knob.
    g.lx = o->coords.x1 + bw + gui::get_pad_left(o) + 8;
    g.rx = o->coords.x2 - bw - gui::get_pad_right(o) - 8;
    g.ty = o->coords.y1 + bw + gui::get_pad_top(o);
    g.by = o->coords.y2 - bw - gui::get_pad_bottom(o);
    g.cx = (g.lx + g.rx) / 2;
    g.cy = (g.ty + g.by) / 2 + 1;
    int k = (s->min + s->max) / 2;
    // The knob centre moves away from cx by the value offset, measured over the half width on the
    // side the value leans to.
    gui::coord knob_x =
        s->value < k ? g.cx - value_offset(s, g.cx - g.lx) : g.cx + value_offset(s, g.rx - g.cx);
    gui::coord x1 = knob_x - 8;
    gui::coord content_left = o->coords.x1 + bw + gui::get_pad_left(o);
    // The knob spans x1..x1 + 15 around knob_x. At the far left it is pushed right to stay within
    // the content; the right side has no such limit.
    if (x1 < content_left)
        x1 = content_left;
    g.knob = gui::area {x1, g.ty, x1 + 15, g.by};
    return g;
}

void draw(pan_slider *s, gui::draw_ctx *ctx)
{
    obj *o = &s->base;
    pan_geometry g = geometry(s);
    s->lx = int16_t(g.lx);
    s->ty = int16_t(g.ty);
    s->rx = int16_t(g.rx);
    s->by = int16_t(g.by);

    gui::rect_paint items;
    gui::obj_rect_paint(o, gui::part_items, &items);
    // Each grey triangle has its outer edge as a vertical side, running to by + 1 so the bottom
    // row is covered, and its tip at (cx, cy), so the two tips meet.
    gui::point left[3] = {{g.lx, g.ty}, {g.lx, g.by + 1}, {g.cx, g.cy}};
    gui::point right[3] = {{g.rx, g.ty}, {g.rx, g.by + 1}, {g.cx, g.cy}};
    gui::draw_polygon(ctx, &items, left, 3);
    gui::draw_polygon(ctx, &items, right, 3);

    // The value triangle follows the slope of the grey one on its side.
    int k = (s->min + s->max) / 2;
    bool to_left = s->value < k;
    gui::coord half = to_left ? g.cx - g.lx : g.rx - g.cx;
    gui::coord p = value_offset(s, half);
    // up and down are the value triangle's extents at x, scaled from the full height at the outer
    // edge by p / half; down is negative, so cy - down lies below cy. Example: cy - ty = 15, p =
    // 20 and half = 40 give up = 7.
    gui::coord up = half > 0 ? (g.cy - g.ty) * p / half : 0;
    gui::coord down = half > 0 ? (g.cy - g.by - 1) * p / half : 0;
    gui::coord x = to_left ? g.cx - p : g.cx + p;
    gui::rect_paint ind;
    gui::obj_rect_paint(o, gui::part_indicator, &ind);
    gui::point tri[3] = {{x, g.cy - up}, {x, g.cy - down}, {g.cx + 1, g.cy}};
    // At the centre value p is 0 and no value triangle is drawn.
    if (p > 0)
        gui::draw_polygon(ctx, &ind, tri, 3);

    gui::rect_paint knob;
    gui::obj_rect_paint(o, gui::part_knob, &knob);
    // The knob is painted twice: first the outer rectangle in a fixed colour with the part's
    // border, then the part's own colour (red when checked) 5 pixels inside, without border.
    gui::color own = knob.bg_color;
    knob.bg_color = 0xCE59;
    gui::draw_rect(ctx, &knob, g.knob);
    knob.bg_color = own;
    knob.border_width = 0;
    gui::area inner {g.knob.x1 + 5, g.knob.y1 + 5, g.knob.x2 - 5, g.knob.y2 - 5};
    // area_valid skips the inner rectangle when the knob is too short or narrow for the inset.
    if (gui::area_valid(inner))
        gui::draw_rect(ctx, &knob, inner);
}

int value_at(const pan_slider *s, gui::coord x)
{
    pan_geometry g = geometry(s);
    // A slider narrower than its margins has no travel, so the current value is kept.
    if (g.rx < g.lx)
        return s->value;
    // The first hundredth of the travel snaps to the left end.
    float f = float(x - g.lx) / float(g.rx - g.lx + 1);
    if (f < 0.01f)
        return s->min;
    // The inverse of the drawing: the drawn centre is the centre value, and each side
    // spans half the range over its own half width.
    int k = (s->min + s->max) / 2;
    float h = float((s->max - s->min) / 2);
    float v;
    // Example with -100..100, lx = 10, cx = 50, rx = 90: x = 30 gives 0 - round(100 * 20 / 41) =
    // -49, and x = 70 gives +49.
    if (x < g.cx)
        v = float(k) - std::round(h * float(g.cx - x) / float(g.cx - g.lx + 1));
    else
        v = float(k) + std::round(h * float(x - g.cx) / float(g.rx - g.cx + 1));
    // Clamping to min..max also bounds touches beyond rx.
    return widget_round_clamp(v, s->min, s->max);
}

void pan_ctor(const gui::obj_class *, obj *o)
{
    pan_slider *s = (pan_slider *)o;
    // The default range is -100..100, centred at 0.
    s->min = -100;
    s->max = 100;
    s->value = 0;
}

void pan_event(const gui::obj_class *cls, gui::event *e)
{
    // Base handling runs first; events after deletion or from children are ignored.
    gui::class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    pan_slider *s = (pan_slider *)e->target;
    obj *o = &s->base;
    switch (e->code) {
    case gui::ev_draw_main: draw(s, gui::event_draw_ctx(e)); break;
    case gui::ev_pressed:
        s->press = gui::indev_point(gui::indev_active());
        // dragging gates ev_pressing, so moves count only after a press on this slider.
        s->dragging = 1;
        gui::obj_invalidate(o);
        break;
    case gui::ev_pressing: {
        if (!s->dragging)
            break;
        gui::point p = gui::indev_point(gui::indev_active());
        // A move back to the press point itself is ignored, so the press alone never changes the
        // value.
        if (p.x == s->press.x && p.y == s->press.y)
            break;
        int v = value_at(s, p.x);
        // Only a real change redraws and sends ev_value_changed.
        if (v == s->value)
            break;
        s->value = v;
        gui::obj_invalidate(o);
        gui::obj_send(o, gui::ev_value_changed);
        break;
    }
    // Release and press lost both end the drag.
    case gui::ev_released:
    case gui::ev_press_lost:
        s->dragging = 0;
        gui::obj_invalidate(o);
        break;
    default: break;
    }
}

} // namespace

const gui::obj_class pan_slider_class = {
    &gui::base_class, pan_ctor, nullptr, pan_event, sizeof(pan_slider), 100, 36, 0, 0,
    "pan_slider"};

obj *pan_slider_create(obj *parent)
{
    obj *o = widget_create_themed(&pan_slider_class, parent);
    if (!o)
        return nullptr;
    // Styling: a transparent main part with 2-pixel padding and a shadow only when checked; items
    // for the grey triangles; indicator for the value triangle; a knob with a one-pixel black
    // border and a red fill when checked.
    gui::set_pad_all(o, 2);
    gui::set_radius(o, 0);
    gui::set_border_width(o, 0);
    gui::set_border_opa(o, gui::opa_cover);
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_shadow_color(o, 0x1411, gui::state_checked);
    gui::set_shadow_width(o, 12, gui::state_checked);
    gui::set_shadow_spread(o, 5, gui::state_checked);
    gui::set_shadow_opa(o, gui::opa_cover, gui::state_checked);

    gui::set_bg_opa(o, gui::opa_cover, gui::part_items);
    gui::set_bg_color(o, 0x8410, gui::part_items);
    gui::set_radius(o, 0, gui::part_items);
    gui::set_border_width(o, 0, gui::part_items);

    gui::set_bg_opa(o, gui::opa_cover, gui::part_indicator);
    gui::set_bg_color(o, 0x655F, gui::part_indicator);
    gui::set_radius(o, 0, gui::part_indicator);
    gui::set_border_width(o, 0, gui::part_indicator);

    gui::set_bg_opa(o, gui::opa_cover, gui::part_knob);
    gui::set_bg_color(o, 0x52AA, gui::part_knob);
    gui::set_bg_color(o, pal_red, gui::part_knob | gui::state_checked);
    gui::set_radius(o, 0, gui::part_knob);
    gui::set_border_width(o, 1, gui::part_knob);
    gui::set_border_color(o, 0x0000, gui::part_knob);
    gui::set_border_opa(o, gui::opa_cover, gui::part_knob);

    gui::obj_set_flag(o, gui::flag_scroll_chain, false);
    return o;
}

void pan_slider_set_range(obj *o, int min, int max)
{
    pan_slider *s = as_pan(o);
    // A reversed range has no value inside it to keep.
    if (!s || min > max)
        return;
    s->min = min;
    s->max = max;
    // The kept value is pulled into the new range.
    s->value = clamp(s->value, min, max);
    gui::obj_invalidate(o);
}

void pan_slider_set_value(obj *o, int value)
{
    pan_slider *s = as_pan(o);
    if (!s)
        return;
    // Sends no event; only dragging does.
    s->value = clamp(value, s->min, s->max);
    gui::obj_invalidate(o);
}

int pan_slider_get_value(const obj *o)
{
    pan_slider *s = as_pan(o);
    return s ? s->value : 0;
}

pan_geometry pan_slider_geometry(const obj *o)
{
    pan_slider *s = as_pan(o);
    // Objects of other classes get an all-zero geometry.
    return s ? geometry(s) : pan_geometry {};
}

bool pan_slider_is_dragging(const obj *o)
{
    pan_slider *s = as_pan(o);
    return s && s->dragging;
}

int pan_slider_value_at(const obj *o, gui::coord x)
{
    pan_slider *s = as_pan(o);
    // Uses the same mapping as dragging; other objects give 0.
    return s ? value_at(s, x) : 0;
}
