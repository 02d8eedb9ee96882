/*
 * Implements a bar widget. bar_obj extends obj and holds the range, the target value and the shown
 * value that drawing uses. With animate set, bar_set_value runs an animation whose shown_exec
 * callback moves shown toward value and invalidates the object. On its draw-main event the widget
 * fills an indicator rectangle, proportional to shown within the content area, clipped to the
 * bar's own coordinates. The two styles are shared by all bars and built once from the default
 * theme's primary colour.
 */
#include "gui/widgets_bar.h"

#include <algorithm>

#include "gui/anim.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/style.h"
#include "gui/theme.h"

namespace gui {

namespace {

struct bar_obj {
    // The obj must stay the first member so that obj pointers can be cast to bar_obj.
    obj base;
    int32_t min, max, value;
    int32_t shown; // value drawn (follows value through the animation)
};

struct bar_styles {
    bool ready;
    style main, indicator;
};
bar_styles st;

void build()
{
    if (st.ready)
        return;
    st.ready = true;
    style_init(&st.main);
    set_bg_color(&st.main, palette_lighten(palette::grey, 2));
    set_bg_opa(&st.main, opa_cover);
    set_radius(&st.main, radius_circle);
    style_init(&st.indicator);
    set_bg_color(&st.indicator, theme_default()->primary);
    set_bg_opa(&st.indicator, opa_cover);
    set_radius(&st.indicator, radius_circle);
}

void bar_ctor(const obj_class *, obj *o)
{
    bar_obj *b = (bar_obj *)o;
    b->min = 0;
    b->max = 100;
    // A bar takes no scrolling, clicks or click focus.
    obj_set_flag(o, flag_scrollable | flag_clickable | flag_click_focusable, false);
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.indicator, part_indicator);
}

// The animated variable is the bar itself. The bar is redrawn only when the shown value changes.
void shown_exec(void *var, int32_t v)
{
    bar_obj *b = (bar_obj *)var;
    if (b->shown == v)
        return;
    b->shown = v;
    obj_invalidate(&b->base);
}

// Horizontal example: content width 200, range 0..100 and shown 40 give w = 200*40/100 = 80, so x2
// = x1+79. The product is taken in 64 bits. A range of 0 (min == max) returns an empty area with
// x2 = x1-1.
area indicator_of(bar_obj *b)
{
    obj *o = &b->base;
    area a = obj_content_area(o);
    int32_t range = b->max - b->min;
    int32_t v = std::clamp(b->shown, b->min, b->max) - b->min;
    if (range <= 0)
        return area {a.x1, a.y1, a.x1 - 1, a.y2};
    // The direction is chosen from the object's full coordinates, not from the content area. A
    // vertical bar fills upward from the bottom.
    if (area_width(o->coords) >= area_height(o->coords)) {
        coord w = (coord)((int64_t)area_width(a) * v / range);
        a.x2 = a.x1 + w - 1;
    } else {
        coord h = (coord)((int64_t)area_height(a) * v / range);
        a.y1 = a.y2 - h + 1;
    }
    return a;
}

void bar_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    // Only the bar's own events are handled, not ones that bubble up from children.
    if (e->target_deleted || e->target != e->current)
        return;
    bar_obj *b = (bar_obj *)e->current;
    if (e->code == ev_draw_main) {
        area a = indicator_of(b);
        if (!area_valid(a))
            return;
        draw_ctx *ctx = event_draw_ctx(e);
        rect_paint p;
        obj_rect_paint(&b->base, part_indicator, &p);
        // A short fill keeps the background's rounding: clip it to the background shape.
        bool ok;
        // If the clip push fails, nothing is drawn, but the old clip is still restored.
        area old = draw_clip_push(ctx, b->base.coords, &ok);
        if (ok)
            draw_rect(ctx, &p, a);
        draw_clip_pop(ctx, old);
    }
}

} // namespace

const obj_class bar_class = {
    &base_class, bar_ctor, nullptr, bar_event, sizeof(bar_obj), 200, 10, 0, 0, "bar",
};

obj *bar_create(obj *parent)
{
    obj *o = class_new_object(&bar_class, parent);
    class_init_object(o);
    return o;
}

void bar_set_range(obj *o, int32_t min, int32_t max)
{
    // A reversed range is ignored, and an equal min and max is accepted.
    if (!obj_is_kind(o, &bar_class) || max < min)
        return;
    bar_obj *b = (bar_obj *)o;
    b->min = min;
    b->max = max;
    b->value = std::clamp(b->value, min, max);
    // A range change snaps the shown value without animation.
    anim_cancel(b, shown_exec);
    b->shown = b->value;
    obj_invalidate(o);
}

void bar_set_value(obj *o, int32_t value, bool animate)
{
    if (!obj_is_kind(o, &bar_class))
        return;
    bar_obj *b = (bar_obj *)o;
    value = std::clamp(value, b->min, b->max);
    // The call returns early only if the value is unchanged and no animation is running. Otherwise
    // it goes on, so a non-animated set can stop a running animation.
    if (value == b->value && !anim_find(b, shown_exec))
        return;
    b->value = value;
    if (!animate) {
        anim_cancel(b, shown_exec);
        shown_exec(b, value);
        return;
    }
    uint32_t t = get_anim_time(o);
    anim a;
    anim_init(&a);
    a.var = b;
    a.exec = shown_exec;
    a.from = b->shown;
    a.to = value;
    // An animation time of 0 from the style falls back to 200 ms.
    a.duration = t ? t : 200;
    a.path = path_ease_out;
    anim_run(&a);
}

int32_t bar_value(const obj *o)
{
    return obj_is_kind(o, &bar_class) ? ((const bar_obj *)o)->value : 0;
}
int32_t bar_min(const obj *o) { return obj_is_kind(o, &bar_class) ? ((const bar_obj *)o)->min : 0; }
int32_t bar_max(const obj *o) { return obj_is_kind(o, &bar_class) ? ((const bar_obj *)o)->max : 0; }
area bar_indicator_area(obj *o)
{
    // For a non-bar object an empty area is returned.
    if (!obj_is_kind(o, &bar_class))
        return area {0, 0, -1, -1};
    return indicator_of((bar_obj *)o);
}

} // namespace gui
