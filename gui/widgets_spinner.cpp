/*
 * Draws a busy indicator: a full circular track from the main part, and an arc from the indicator
 * part whose head follows the angle field. An animation from 0 to 3600 tenths, one turn per
 * period, feeds angle through angle_exec, which repaints. spinner_set restarts that animation only
 * while running, and spinner_run stops it with anim_cancel keyed on the object and angle_exec.
 * Styles are static, shared, and built on first construction.
 */
#include "gui/widgets_spinner.h"

#include <algorithm>

#include "gui/anim.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/style.h"
#include "gui/theme.h"

namespace gui {

namespace {

struct spinner_obj {
    obj base;
    // Milliseconds per turn; spinner_set turns 0 into 1000.
    uint32_t period;
    // Arc length in degrees, at most 359 after spinner_set.
    uint16_t arc_len;
    int32_t angle; // 0..3599, tenths of a degree
    bool running;
};

struct sp_styles {
    bool ready;
    style main, indicator;
};
sp_styles st;

void build()
{
    if (st.ready)
        return;
    st.ready = true;
    style_init(&st.main);
    set_arc_color(&st.main, palette_lighten(palette::grey, 2));
    set_arc_width(&st.main, 8);
    set_arc_rounded(&st.main, true);
    style_init(&st.indicator);
    set_arc_color(&st.indicator, theme_default()->primary);
    set_arc_width(&st.indicator, 8);
    set_arc_rounded(&st.indicator, true);
}

void angle_exec(void *var, int32_t v)
{
    spinner_obj *s = (spinner_obj *)var;
    // A repeated value skips the repaint.
    if (s->angle == v)
        return;
    s->angle = v;
    obj_invalidate(&s->base);
}

void start(spinner_obj *s)
{
    anim a;
    anim_init(&a);
    a.var = s;
    a.exec = angle_exec;
    // Always from 0, so each restart puts the head back at 12 o'clock.
    a.from = 0;
    a.to = 3600;
    a.duration = s->period ? s->period : 1000;
    a.repeat_count = -1;
    // Ease in and out: the head runs ahead and the arc seems to chase it.
    a.path = path_ease_in_out;
    anim_run(&a);
}

void sp_ctor(const obj_class *, obj *o)
{
    spinner_obj *s = (spinner_obj *)o;
    s->period = 1000;
    s->arc_len = 60;
    s->running = true;
    obj_set_flag(o, flag_clickable | flag_scrollable | flag_click_focusable, false);
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.indicator, part_indicator);
    // Starts at once; spinner_create then calls spinner_set, which starts it again with its own
    // period.
    start(s);
}

void sp_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    spinner_obj *s = (spinner_obj *)e->current;
    obj *o = e->current;
    if (e->code == ev_draw_main) {
        draw_ctx *ctx = event_draw_ctx(e);
        area c = obj_content_area(o);
        // Half the smaller side, so a non-square object draws a centred circle.
        coord r = std::min(area_width(c), area_height(c)) / 2;
        point ctr {c.x1 + area_width(c) / 2, c.y1 + area_height(c) / 2};
        arc_paint p;
        obj_arc_paint(o, part_main, &p);
        coord w = p.width;
        // An empty content area draws nothing, the track included.
        if (r <= 0)
            return;
        if (p.opacity && w > 0)
            draw_arc(ctx, &p, ctr, r, 0, 360);
        obj_arc_paint(o, part_indicator, &p);
        // With angle 900 (90°) and an arc of 60 the head is 360, and the arc runs from 300 to 0.
        int32_t head = s->angle / 10 + 270; // starts at 12 o'clock
        if (p.opacity && p.width > 0)
            draw_arc(ctx, &p, ctr, r, (head - s->arc_len) % 360, head % 360);
    } else if (e->code == ev_cover_check) {
        ((cover_check_info *)e->param)->result = cover::not_covered;
    }
}

} // namespace

const obj_class spinner_class = {
    &base_class, sp_ctor, nullptr, sp_event, sizeof(spinner_obj), 60, 60, 0, 0, "spinner",
};

obj *spinner_create(obj *parent, uint32_t period_ms, uint16_t arc_deg)
{
    obj *o = class_new_object(&spinner_class, parent);
    class_init_object(o);
    spinner_set(o, period_ms, arc_deg);
    return o;
}

void spinner_set(obj *o, uint32_t period_ms, uint16_t arc_deg)
{
    if (!obj_is_kind(o, &spinner_class))
        return;
    spinner_obj *s = (spinner_obj *)o;
    s->period = period_ms ? period_ms : 1000;
    // Any arc of 360 or more becomes 359.
    s->arc_len = std::min<uint16_t>(arc_deg, 359);
    if (s->running)
        start(s);
    obj_invalidate(o);
}

int32_t spinner_angle(const obj *o)
{
    // Tenths to whole degrees; 3600 at the end of a turn reads 0.
    return obj_is_kind(o, &spinner_class) ? (((const spinner_obj *)o)->angle / 10) % 360 : 0;
}

void spinner_run(obj *o, bool running)
{
    if (!obj_is_kind(o, &spinner_class))
        return;
    spinner_obj *s = (spinner_obj *)o;
    if (s->running == running)
        return;
    s->running = running;
    if (running)
        start(s);
    else
        anim_cancel(s, angle_exec);
}

} // namespace gui
