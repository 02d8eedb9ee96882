/*
 * Provides the shared parts of a square level-over-level plot: axis tables that are checked and
 * copied, a layout that fits the square between the labels, grid, label, segment and handle
 * drawing, touch helpers and a throttled redraw. The owner calls dyn_plot_axis before
 * dyn_plot_setup and calls dyn_plot_layout on each size change before drawing. Drags are bracketed
 * by dyn_plot_drag_begin and dyn_plot_drag_end. The graph's user data must point at state whose
 * first member is the dyn_plot, because dyn_plot_redraw_cb casts it directly.
 */
#include "app/widgets/dyn_plot.h"

#include <cmath>
#include <cstdlib>

#include "app/palette.h"

namespace {

constexpr gui::color EDGE_GRID = pal_panel_light, INNER_GRID = pal_panel;

// A linear map of a value into pixels: -20 on -80..20 with a span of 200 gives round(200 * 60 /
// 100) = 120.
int32_t axis_pos(double v, double lo, double hi, int span)
{
    return graph_px(std::round(span * (v - lo) / (hi - lo)));
}

void place_axis(std::vector<eq_axis_entry> &axis, double lo, double hi, int span)
{
    for (eq_axis_entry &e : axis)
        e.pos = axis_pos(e.value, lo, hi, span);
    // The last entry is set to the full span, so the far grid line meets the plot edge whatever
    // rounding did.
    if (!axis.empty())
        axis.back().pos = span;
}

} // namespace

void dyn_plot_axis(std::vector<eq_axis_entry> &to, double *lo, double *hi,
                   const eq_axis_entry *from, int count, const eq_axis_entry *def, int def_count)
{
    // Positions divide by the range: a table must span one.
    bool ok = from && count >= 2 && std::isfinite(from[0].value) &&
              std::isfinite(from[count - 1].value) && from[count - 1].value > from[0].value;
    // Only the two end values are checked; entries in between are taken as given.
    if (!ok) {
        from = def;
        count = def_count;
    }
    graph_axis_copy(to, from, count);
    *lo = to.front().value;
    *hi = to.back().value;
}

void dyn_plot_setup(gui::obj *graph, dyn_plot *p, gui::event_cb cb, void *state)
{
    // The user data is set before the listener, so the event callback can find the state.
    gui::obj_set_user_data(graph, state);
    gui::set_pad_all(graph, 0);
    gui::set_bg_color(graph, pal_black);
    gui::set_bg_opa(graph, gui::opa_cover);
    gui::set_border_width(graph, 0);
    gui::set_radius(graph, 3);
    // The indicator colour is the curve colour that dyn_plot_draw_segment reads back.
    gui::set_bg_color(graph, gui::palette_main(gui::palette::light_blue), gui::part_indicator);
    gui::obj_resize(graph, 320, 240);
    gui::obj_listen(graph, cb, gui::ev_all, nullptr);
    // The 100 ms redraw timer starts paused and runs only after dyn_plot_schedule_redraw.
    p->timer = gui::timer_add(dyn_plot_redraw_cb, 100, graph);
    gui::timer_pause(p->timer);
}

void dyn_plot_layout(gui::obj *graph, dyn_plot *p, const char *sample, bool bottom_full)
{
    int width = gui::obj_width(graph), height = gui::obj_height(graph);
    gui::point ls = graph_label_size(graph, sample);
    p->label_w = ls.x;
    p->label_h = ls.y;
    // The plot starts right of the label column and gap, and half a label below the top, so the
    // top label centres on the top grid line.
    p->x0 = p->label_w + p->label_gap + p->margin_l;
    p->y0 = p->label_h / 2 + p->margin_t;
    p->w = width - p->label_h / 2 - p->margin_r - p->x0;
    // With bottom_full a whole label height is kept below for the x labels; otherwise half.
    p->h = height - (bottom_full ? p->label_h : p->label_h / 2) - p->margin_b - p->y0;
    p->centre_l = p->centre_t = p->centre_r = p->centre_b = 0;
    // The shorter side sets the square, and the spare is split with the odd pixel going bottom or
    // right. Example: w 260 and h 200 give w 200, 30 px each side, and x0 moved 30 right.
    if (p->w < p->h) {
        int spare = p->h - p->w;
        p->h = p->w;
        p->centre_t = spare / 2;
        p->centre_b = spare - spare / 2;
        p->y0 += p->centre_t;
    } else if (p->h < p->w) {
        int spare = p->w - p->h;
        p->w = p->h;
        p->centre_l = spare / 2;
        p->centre_r = spare - spare / 2;
        p->x0 += p->centre_l;
    }
    // With no room the axes keep their old positions and the size is zero.
    if (p->w <= 0 || p->h <= 0) { // too small to hold a plot
        p->w = p->h = 0;
        return;
    }
    place_axis(p->x_axis, p->x_min, p->x_max, p->w);
    place_axis(p->y_axis, p->y_min, p->y_max, p->h);
}

void dyn_plot_draw_axes(gui::draw_ctx *ctx, gui::obj *graph, const dyn_plot *p, bool bottom_above)
{
    gui::coord gx = graph->coords.x1 + p->x0, gy = graph->coords.y1 + p->y0;
    gui::coord bottom = gy + p->h;
    gui::line_paint lp;
    gui::line_paint_init(&lp);
    int xc = int(p->x_axis.size()), yc = int(p->y_axis.size());
    for (int j = 0; j < xc; j++) {
        gui::coord x = gx + p->x_axis[size_t(j)].pos;
        // The first and last grid lines use the lighter edge colour.
        lp.col = j == 0 || j == xc - 1 ? EDGE_GRID : INNER_GRID;
        gui::draw_line(ctx, &lp, {x, gy}, {x, bottom});
    }
    for (int j = 0; j < yc; j++) {
        gui::coord y = bottom - p->y_axis[size_t(j)].pos;
        lp.col = j == 0 || j == yc - 1 ? EDGE_GRID : INNER_GRID;
        gui::draw_line(ctx, &lp, {gx, y}, {gx + p->w, y});
    }
    int lh = p->label_h;
    gui::coord lx = graph->coords.x1 + p->margin_l;
    for (int j = 0; j < yc; j++) {
        const eq_axis_entry &e = p->y_axis[size_t(j)];
        if (!e.label[0])
            continue;
        gui::coord y = bottom - e.pos;
        gui::area box {lx, y - lh / 2, lx + p->label_w - 1, y - lh / 2 + lh - 1};
        // With bottom_above the lowest y label sits wholly above the bottom line, away from the x
        // labels under it.
        if (j == 0 && bottom_above)
            box = gui::area {lx, y - lh, lx + p->label_w - 1, y - 1};
        graph_draw_label(ctx, graph, box, gui::text_align::right, e.label);
    }
    for (const eq_axis_entry &e : p->x_axis) {
        if (!e.label[0])
            continue;
        gui::coord x = gx + e.pos;
        // Each x label is centred on its grid line in a box twice the label width.
        gui::area box {x - p->label_w, bottom + 1, x + p->label_w, bottom + lh};
        graph_draw_label(ctx, graph, box, gui::text_align::center, e.label);
    }
}

void dyn_plot_draw_segment(gui::draw_ctx *ctx, gui::obj *graph, const dyn_plot *p, gui::point a,
                           gui::point b)
{
    gui::area plot =
        gui::area_of(graph->coords.x1 + p->x0, graph->coords.y1 + p->y0, p->w + 1, p->h + 1);
    bool ok = false;
    gui::area keep = gui::draw_clip_push(ctx, plot, &ok);
    // An empty clip draws nothing and needs no pop.
    if (!ok)
        return;
    gui::color col = gui::obj_filter_color(graph, gui::part_indicator,
                                           gui::get_bg_color(graph, gui::part_indicator));
    gui::point sa {graph->coords.x1 + a.x, graph->coords.y1 + a.y};
    gui::point sb {graph->coords.x1 + b.x, graph->coords.y1 + b.y};
    // Fills from the segment down to the plot's bottom, stronger when active; a vertical segment
    // has no area and gets no fill. The line on top is drawn only when active.
    if (sa.x != sb.x) {
        gui::rect_paint r;
        gui::rect_paint_init(&r);
        r.bg_color = col;
        r.bg_opa = p->active ? 153 : 76;
        gui::point poly[4] = {sa, sb, {sb.x, plot.y2}, {sa.x, plot.y2}};
        gui::draw_polygon(ctx, &r, poly, 4);
    }
    if (p->active) {
        gui::line_paint lp;
        gui::line_paint_init(&lp);
        lp.col = col;
        lp.width = 2;
        gui::draw_line(ctx, &lp, sa, sb);
    }
    gui::draw_clip_pop(ctx, keep);
}

void dyn_plot_draw_handle(gui::draw_ctx *ctx, gui::obj *graph, const dyn_plot *p, gui::point c,
                          const char *letter)
{
    int half = p->label_h / 2;
    // The clip reaches half a label past the plot, so a handle on an edge is not cut.
    gui::area clip = gui::area_of(graph->coords.x1 + p->x0 - half, graph->coords.y1 + p->y0 - half,
                                  p->w + 1 + 2 * half, p->h + 1 + 2 * half);
    bool ok = false;
    gui::area keep = gui::draw_clip_push(ctx, clip, &ok);
    if (!ok)
        return;
    gui::color rim = gui::palette_main(p->active ? gui::palette::orange : gui::palette::grey);
    // The handle is one label high, with an orange rim when active and grey otherwise.
    graph_draw_handle(ctx, graph, graph->coords.x1 + c.x, graph->coords.y1 + c.y, p->label_h,
                      gui::color_black, gui::opa_cover, rim, 1, letter);
    gui::draw_clip_pop(ctx, keep);
}

bool dyn_plot_event_point(gui::event *e, gui::obj *graph, gui::point *out)
{
    gui::indev *dev = gui::event_indev(e);
    if (!dev)
        return false;
    gui::point pt = gui::indev_point(dev);
    *out = gui::point {pt.x - graph->coords.x1, pt.y - graph->coords.y1};
    return true;
}

bool dyn_plot_near(const dyn_plot *p, gui::point a, gui::point b)
{
    int r = p->label_h / 2;
    // A square hit box of half a label height each way: a 16 px label allows 8 px.
    return std::abs(a.x - b.x) <= r && std::abs(a.y - b.y) <= r;
}

void dyn_plot_schedule_redraw(dyn_plot *p)
{
    // The pending flag folds repeated requests into one timer run.
    if (!p->redraw_pending) {
        p->redraw_pending = 1;
        gui::timer_resume(p->timer);
    }
}

void dyn_plot_drag_begin(gui::obj *graph, dyn_plot *p, int mode)
{
    p->drag = mode;
    // The page must not scroll while a handle follows the finger.
    p->saved_scroll = graph->flags & (gui::flag_scrollable | gui::flag_scroll_chain);
    gui::obj_set_flag(graph, p->saved_scroll, false);
}

void dyn_plot_drag_end(gui::obj *graph, dyn_plot *p)
{
    if (p->saved_scroll)
        gui::obj_set_flag(graph, p->saved_scroll, true);
    p->saved_scroll = 0;
    p->drag = 0;
    gui::obj_invalidate(graph);
}

void dyn_plot_redraw_cb(gui::timer *t)
{
    gui::obj *graph = (gui::obj *)gui::timer_user_data(t);
    dyn_plot *p = (dyn_plot *)gui::obj_user_data(graph); // first member of the state
    gui::obj_invalidate(graph);
    // Clearing the flag and pausing lets the next schedule start the timer again.
    p->redraw_pending = 0;
    gui::timer_pause(t);
}
