/*
 * Shared helpers for the graphs: axis table copying that keeps labels terminated, label font
 * lookup and text sizing, white vertically centred labels, round lettered handles, and a
 * double-to-pixel conversion bounded at one million. graph_draw_handle draws its letter through
 * graph_draw_label, which uses graph_label_font, so labels and handle letters share one font
 * choice.
 */
#include "app/widgets/graph_common.h"

#include <cmath>
#include <cstring>

#include "app/widgets/widget_base.h"

// Labels are rewritten through a scratch buffer with a seven-byte limit, so each ends by its
// eighth byte even when the caller filled all eight.
void graph_axis_copy(std::vector<eq_axis_entry> &to, const eq_axis_entry *from, int count)
{
    to.assign(from, from + count);
    for (eq_axis_entry &e : to) {
        char label[sizeof e.label];
        widget_copy_text(label, sizeof label, e.label, sizeof label - 1);
        memcpy(e.label, label, sizeof label);
    }
}

const gui::font *graph_label_font(const gui::obj *graph)
{
    gui::style_value v;
    if (gui::obj_get_local(graph, gui::prop_text_font, gui::part_custom_first, &v) && v.ptr)
        return (const gui::font *)v.ptr;
    const gui::font *f = gui::get_text_font(graph, gui::part_main);
    return f ? f : gui::font_default();
}

gui::point graph_label_size(const gui::obj *graph, const char *sample)
{
    return gui::text_size(sample, graph_label_font(graph), 0, 0, gui::coord_max,
                          gui::text_flag_expand);
}

void graph_draw_label(gui::draw_ctx *ctx, const gui::obj *graph, const gui::area &box,
                      gui::text_align align, const char *text)
{
    gui::text_paint t;
    gui::text_paint_init(&t);
    t.fnt = graph_label_font(graph);
    t.col = gui::color_white;
    t.align = align;
    t.flags = gui::text_flag_expand;
    gui::point sz = gui::text_size(text, t.fnt, 0, 0, gui::coord_max, gui::text_flag_expand);
    gui::area a = box;
    // Vertical centring by measured height: a 20-row box and 14-row text start 3 rows down.
    a.y1 = box.y1 + (gui::area_height(box) - sz.y) / 2;
    a.y2 = a.y1 + sz.y - 1;
    gui::draw_text(ctx, &t, a, text);
}

void graph_draw_handle(gui::draw_ctx *ctx, const gui::obj *graph, int32_t cx, int32_t cy,
                       int32_t diameter, gui::color fill, gui::opa fill_opa, gui::color border,
                       int32_t border_width, const char *letter)
{
    if (diameter < 2)
        diameter = 2;
    gui::area a = gui::area_of(cx - diameter / 2, cy - diameter / 2, diameter, diameter);
    gui::rect_paint r;
    gui::rect_paint_init(&r);
    r.radius = gui::radius_circle;
    r.bg_color = fill;
    r.bg_opa = fill_opa;
    r.border_width = border_width;
    r.border_color = border;
    r.border_opa = gui::opa_cover;
    gui::draw_rect(ctx, &r, a);
    graph_draw_label(ctx, graph, a, gui::text_align::center, letter);
}

int32_t graph_px(double v)
{
    // Catches NaN as well as values at or below -1e6; NaN then gives 0 because NaN < 0 is false.
    // In-range values truncate toward zero, so 2.7 gives 2 and -2.7 gives -2.
    if (!(v > -1e6)) // also NaN
        return v < 0 ? -1000000 : 0;
    if (v > 1e6)
        return 1000000;
    return int32_t(v);
}
