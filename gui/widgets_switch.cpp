/*
 * Draws and animates an on/off switch. Its knob position pos runs from 0 to knob_end while sliding
 * and is -1 at rest, when drawing takes the position from state_checked. ev_value_changed starts
 * slide, which moves pos toward the new state; its ready callback sets pos back to -1.
 * switch_set_checked cancels any slide and sets the state directly. While sliding, the indicator's
 * opacity can follow pos, and the knob moves along the track width less its diameter.
 */
#include "gui/widgets_switch.h"

#include <algorithm>

#include "gui/anim.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/group.h"
#include "gui/indev.h"
#include "gui/internal.h"
#include "gui/style.h"
#include "gui/theme.h"

namespace gui {

namespace {

// Full knob travel; pos counts it in 1/256 steps.
constexpr int32_t knob_end = 256;

struct switch_obj {
    obj base;
    // -1 outside a slide.
    int32_t pos; // knob position 0 (off) .. 256 (on) while sliding
};

struct sw_styles {
    bool ready;
    style main, indicator, indicator_on, knob, pressed, disabled;
};
sw_styles st;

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
    set_radius(&st.indicator, radius_circle);
    style_init(&st.indicator_on);
    set_bg_opa(&st.indicator_on, opa_cover);
    style_init(&st.knob);
    set_bg_color(&st.knob, color_white);
    set_bg_opa(&st.knob, opa_cover);
    set_radius(&st.knob, radius_circle);
    // With -3 the knob drawn by draw_switch is 3 px smaller than the track height on each side.
    set_pad_all(&st.knob, -3);
    style_init(&st.pressed);
    set_color_filter(&st.pressed, &darken_filter);
    // Darken filter at 40 of 255 while pressed.
    set_color_filter_opa(&st.pressed, 40);
    style_init(&st.disabled);
    set_opa(&st.disabled, 128);
}

void sw_ctor(const obj_class *, obj *o)
{
    obj_set_flag(o, flag_scrollable, false);
    obj_set_flag(o, flag_checkable | flag_click_focusable | flag_scroll_on_focus, true);
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.indicator, part_indicator);
    obj_add_style(o, &st.indicator_on, part_indicator | state_checked);
    obj_add_style(o, &st.knob, part_knob);
    obj_add_style(o, &st.pressed, part_main | state_pressed);
    obj_add_style(o, &st.disabled, part_main | state_disabled);
    ((switch_obj *)o)->pos = -1;
    group_add_default(o);
}

void pos_exec(void *var, int32_t v)
{
    switch_obj *s = (switch_obj *)var;
    s->pos = v;
    obj_invalidate(&s->base);
}

// Back to rest at the end, so drawing follows state_checked again.
void pos_ready(anim *a) { ((switch_obj *)a->var)->pos = -1; }

void slide(switch_obj *s)
{
    obj *o = &s->base;
    bool on = o->state & state_checked;
    // Mid-slide it starts from where the knob is, so a second quick toggle turns back smoothly; at
    // rest it starts from the far end, e.g. 0 to 256 when turned on.
    int32_t from = s->pos >= 0 ? s->pos : (on ? 0 : knob_end);
    anim a;
    anim_init(&a);
    a.var = s;
    a.exec = pos_exec;
    a.ready = pos_ready;
    a.from = from;
    a.to = on ? knob_end : 0;
    uint32_t t = get_anim_time(o);
    // The style's animation time, or 120 ms when that is 0.
    a.duration = t ? t : 120;
    a.path = path_ease_in_out;
    anim_run(&a);
}

void draw_switch(switch_obj *s, draw_ctx *ctx)
{
    obj *o = &s->base;
    const area &c = o->coords;
    bool on = o->state & state_checked;
    int32_t pos = s->pos >= 0 ? s->pos : (on ? knob_end : 0);
    coord h = area_height(c), w = area_width(c);
    // The indicator fills the track up to the knob's centre while sliding, all of it when on.
    rect_paint ind;
    obj_rect_paint(o, part_indicator, &ind);
    // While sliding, an indicator whose current style has no opacity fades with pos: pos 128 gives
    // 127.
    if (s->pos >= 0 && ind.bg_opa == 0)
        ind.bg_opa = (opa)(pos * 255 / knob_end);
    if (ind.bg_opa)
        draw_rect(ctx, &ind, c);
    // Knob: a circle of the track's height less the knob padding.
    coord pl = get_pad_left(o, part_knob), pr = get_pad_right(o, part_knob);
    coord pt = get_pad_top(o, part_knob), pb = get_pad_bottom(o, part_knob);
    coord kd = h; // knob diameter before padding
    coord travel = w - kd;
    // A 50 x 26 switch has travel 24, so pos 128 puts the knob 12 px in.
    coord kx = c.x1 + (coord)((int64_t)travel * pos / knob_end);
    area k {kx - pl, c.y1 - pt, kx + kd - 1 + pr, c.y2 + pb};
    rect_paint kp;
    obj_rect_paint(o, part_knob, &kp);
    draw_rect(ctx, &kp, k);
}

void sw_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    switch_obj *s = (switch_obj *)e->current;
    obj *o = e->current;
    switch (e->code) {
    case ev_value_changed: slide(s); break;
    case ev_ext_draw_size: {
        // The largest negated knob padding; padding of -3 on each side gives 3.
        coord p = std::max(std::max(-get_pad_left(o, part_knob), -get_pad_right(o, part_knob)),
                           std::max(-get_pad_top(o, part_knob), -get_pad_bottom(o, part_knob)));
        if (p > 0)
            event_raise_ext_draw(e, p);
        break;
    }
    case ev_draw_main: draw_switch(s, event_draw_ctx(e)); break;
    case ev_key: toggle_by_key(o, event_key(e)); break;
    case ev_cover_check: ((cover_check_info *)e->param)->result = cover::not_covered; break;
    default: break;
    }
}

} // namespace

const obj_class switch_class = {
    &base_class, sw_ctor, nullptr, sw_event, sizeof(switch_obj), 50, 26, 0, 1, "switch",
};

obj *switch_create(obj *parent)
{
    obj *o = class_new_object(&switch_class, parent);
    class_init_object(o);
    return o;
}

void switch_set_checked(obj *o, bool checked)
{
    if (!obj_is_kind(o, &switch_class))
        return;
    // pos goes to -1 before the state changes, so the next draw shows the new state with no slide.
    anim_cancel(o, pos_exec);
    ((switch_obj *)o)->pos = -1;
    obj_set_state(o, state_checked, checked);
    obj_invalidate(o);
}

// No class check: any object with state_checked reads true, and null reads false.
bool switch_checked(const obj *o) { return o && (o->state & state_checked); }

} // namespace gui
