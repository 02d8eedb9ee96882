/*
 * A meter class whose redraws only copy pixels: on each size change build_images renders an
 * all-unlit image and a lit one with red top, yellow middle and green bottom, blended at the
 * borders. draw then takes unlit rows above the level and lit rows from the level down.
 * meter_set_range only moves the thresholds, so the images keep their old zones until the next
 * size change.
 */
#include "app/widgets/level_meter.h"

#include <algorithm>

#include "app/widgets/widget_base.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/image.h"
#include "gui/style.h"

using gui::obj;

namespace {

constexpr gui::color red_colour = 0xD0A2;
constexpr gui::color yellow_colour = 0xBD20;
constexpr gui::color green_colour = 0x0406;

// base must stay first, because gui objects are cast straight to level_meter. The meter owns both
// images; the zone fields are row counts of the current images and 0 while there are none.
struct level_meter {
    gui::obj base;
    gui::image *unlit;
    gui::image *lit;
    int min, max;
    int value;
    int yellow; // level where the yellow zone begins
    int red;    // level where the red zone begins
    gui::color unlit_colour;
    int zone_g, zone_y, zone_r;
};

level_meter *as_meter(const obj *o)
{
    // Objects of any other class give null, so the public functions do nothing or return 0 for
    // them.
    return o && o->cls == &level_meter_class ? (level_meter *)o : nullptr;
}

void free_images(level_meter *m)
{
    gui::image_free(m->unlit);
    gui::image_free(m->lit);
    m->unlit = m->lit = nullptr;
    m->zone_g = m->zone_y = m->zone_r = 0;
}

void band(gui::draw_ctx *ctx, gui::coord w, gui::coord y1, gui::coord y2, gui::color top,
          gui::color bottom)
{
    gui::rect_paint r;
    gui::rect_paint_init(&r);
    r.bg_opa = gui::opa_cover;
    r.bg_color = top;
    // Equal colours give a solid band; otherwise a vertical gradient from top to bottom.
    if (top != bottom) {
        r.bg_grad = gui::grad_dir::ver;
        r.bg_grad_color = bottom;
    }
    gui::draw_rect(ctx, &r, gui::area {0, y1, w - 1, y2});
}

void build_images(level_meter *m)
{
    free_images(m);
    obj *o = &m->base;
    gui::coord w = gui::area_width(o->coords), h = gui::area_height(o->coords);
    if (w < 1 || h < 1 || m->max <= m->min)
        return;
    int64_t span = int64_t(m->max) - m->min;
    // Zone heights by share of the range, in 64 bits so the product cannot overflow. With 0..120,
    // thresholds 70 and 110 and h 120, green gets 70 rows, yellow 40 and red the remaining 10. A
    // zone under one row leaves the meter without images, and it then draws nothing.
    int g = int((int64_t(m->yellow) - m->min) * h / span);
    int y = int((int64_t(m->red) - m->yellow) * h / span);
    int r = h - g - y;
    if (g < 1 || y < 1 || r < 1)
        return;
    m->unlit = gui::image_new(uint16_t(w), uint16_t(h), gui::color_format::rgb565);
    m->lit = gui::image_new(uint16_t(w), uint16_t(h), gui::color_format::rgb565);
    if (!m->unlit || !m->lit) {
        free_images(m);
        return;
    }
    m->zone_g = g;
    m->zone_y = y;
    m->zone_r = r;

    gui::draw_ctx ctx;
    gui::draw_ctx_for_image(&ctx, m->unlit);
    band(&ctx, w, 0, h - 1, m->unlit_colour, m->unlit_colour);

    gui::draw_ctx_for_image(&ctx, m->lit);
    band(&ctx, w, 0, r - 1, red_colour, red_colour);
    band(&ctx, w, r, r + y - 1, yellow_colour, yellow_colour);
    band(&ctx, w, r + y, h - 1, green_colour, green_colour);
    // Borders are blended after the solid bands, over at most 24 rows and never more than the
    // smaller zone. With red 10 and yellow 40, rows 5 to 16 fade from red to yellow.
    int d1 = std::min({r, y, 24});
    band(&ctx, w, r - d1 / 2, r + d1 / 2 + 1, red_colour, yellow_colour);
    int d2 = std::min({y, g, 24});
    band(&ctx, w, r + y - d2 / 2, r + y + d2 / 2 - 1, yellow_colour, green_colour);
}

void draw(level_meter *m, gui::draw_ctx *ctx)
{
    if (!m->unlit || !m->lit)
        return;
    obj *o = &m->base;
    int h = m->lit->header.h;
    // f counts the unlit rows from the top, from the images' own height: value 60 in 0..120 with h
    // 120 gives 60, so rows 0 to 59 come from the unlit image and 60 to 119 from the lit one. At
    // min only unlit rows show, at max only lit ones.
    int f = h - int((int64_t(m->value) - m->min) * h / (int64_t(m->max) - m->min));
    gui::point at {o->coords.x1 + gui::obj_inset_left(o), o->coords.y1 + gui::obj_inset_top(o)};
    if (f > 0)
        gui::draw_blit(ctx, m->unlit, at, 0, f - 1);
    if (f < h)
        gui::draw_blit(ctx, m->lit, at, f, h - 1);
}

void meter_ctor(const gui::obj_class *, obj *o)
{
    level_meter *m = (level_meter *)o;
    m->min = 0;
    m->max = 120;
    m->value = 0;
    m->yellow = 70;
    m->red = 110;
    // These defaults match meter_set_range's rule for 0..120: 7/12 is 70 and 11/12 is 110.
    m->unlit_colour = 0x0000;
}

void meter_dtor(const gui::obj_class *, obj *o) { free_images((level_meter *)o); }

void meter_event(const gui::obj_class *cls, gui::event *e)
{
    // The base class handles the event first; events bubbling from children or aimed at a deleted
    // object are then ignored.
    gui::class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    level_meter *m = (level_meter *)e->target;
    if (e->code == gui::ev_size_changed) {
        build_images(m);
    } else if (e->code == gui::ev_draw_main) {
        draw(m, gui::event_draw_ctx(e));
    } else if (e->code == gui::ev_cover_check) {
        // The two images fill the whole meter with opaque pixels, so what lies behind it
        // need not be drawn first.
        gui::cover_check_info *info = (gui::cover_check_info *)e->param;
        obj *o = &m->base;
        // Coverage is claimed only when nothing is masked, both images exist, there is no inset so
        // they start at the corner, and the meter is fully opaque.
        if (info->result != gui::cover::masked && m->unlit && m->lit &&
            gui::obj_inset_left(o) == 0 && gui::obj_inset_top(o) == 0 &&
            gui::get_opa(o) == gui::opa_cover && gui::area_inside(info->a, o->coords))
            info->result = gui::cover::covered;
    }
}

} // namespace

const gui::obj_class level_meter_class = {
    &gui::base_class, meter_ctor, meter_dtor, meter_event, sizeof(level_meter), 8, 100, 0, 0,
    "level_meter"};

obj *meter_create(obj *parent)
{
    obj *o = widget_create_themed(&level_meter_class, parent);
    if (!o)
        return nullptr;
    gui::set_pad_all(o, 0);
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_border_width(o, 0);
    gui::set_radius(o, 0);
    gui::obj_set_flag(o, gui::flag_scrollable | gui::flag_clickable, false);
    return o;
}

void meter_set_range(obj *o, int min, int max)
{
    level_meter *m = as_meter(o);
    if (!m || min >= max)
        return;
    if (m->min == min && m->max == max)
        return;
    m->min = min;
    m->max = max;
    m->value = m->value < min ? min : m->value > max ? max : m->value;
    // Thresholds are levels within the range, so the zones keep their share of the
    // height whatever the minimum is.
    int64_t span = int64_t(max) - min;
    // With -60..0 the thresholds become -25 and -5.
    m->yellow = int(min + span * 7 / 12);
    m->red = int(min + span * 11 / 12);
    // Only a redraw: the images and zone heights stay as built until the next size change.
    gui::obj_invalidate(o);
}

void meter_set_value(obj *o, int value)
{
    level_meter *m = as_meter(o);
    if (!m)
        return;
    value = value < m->min ? m->min : value > m->max ? m->max : value;
    if (value == m->value)
        return;
    m->value = value;
    gui::obj_invalidate(o);
}

int meter_get_value(const obj *o)
{
    level_meter *m = as_meter(o);
    return m ? m->value : 0;
}

int meter_get_yellow_threshold(const obj *o)
{
    level_meter *m = as_meter(o);
    return m ? m->yellow : 0;
}

int meter_get_red_threshold(const obj *o)
{
    level_meter *m = as_meter(o);
    return m ? m->red : 0;
}

void meter_get_zones(const obj *o, int *green, int *yellow, int *red)
{
    level_meter *m = as_meter(o);
    *green = m ? m->zone_g : 0;
    *yellow = m ? m->zone_y : 0;
    *red = m ? m->zone_r : 0;
}

bool meter_has_images(const obj *o)
{
    level_meter *m = as_meter(o);
    return m && m->unlit && m->lit;
}
