// The dynamics graph: layout, curve corners, drawing and the two drags.
#include "app/widgets/dyn_graph.h"

#include <cmath>
#include <iterator>

#include "app/widgets/dyn_plot.h"

namespace {

// The fallback table for both axes; the third field is a pixel position that place_axis fills at
// layout.
const eq_axis_entry default_axis[] = {
    {-80, "-80", 0}, {-60, "-60", 0}, {-40, "-40", 0}, {-20, "-20", 0}, {0, "0", 0}, {20, "20", 0},
};

struct dyn_state {
    dyn_plot plot; // first: the redraw timer finds it through the user data
    double threshold = -20, ratio = 2;
    // Threshold in dB, ratio as n:1; the three corners are pixels relative to the graph's
    // top-left.
    gui::point start {0, 0}, knee {0, 0}, end {0, 0};
};

dyn_state *state_of(gui::obj *graph)
{
    // The state lives in the user data, cleared on ev_delete, so later calls on a deleted graph
    // find null.
    return graph ? (dyn_state *)gui::obj_user_data(graph) : nullptr;
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Input level to pixels from the plot's left edge.
double px(const dyn_plot &p, double v) { return (v - p.x_min) / (p.x_max - p.x_min) * p.w; }

// Maps the -10 dB and 0 dB points of both axes to pixels to get slope e of the 1:1 line. It then
// places start and knee on that line and drops the end from the knee by run over ratio. Example
// with the default axes and a 200 px square: l = m = 140, e = 1, start at (0, 0), threshold -20 at
// (120, 120), and ratio 2 puts the end at (200, 160), which is 0 dB out for 20 dB in.
void compute_points(dyn_state *s)
{
    const dyn_plot &p = s->plot;
    // Before a usable layout the previous corners are kept.
    if (!dyn_plot_ok(&p))
        return;
    // The 1:1 line through -10 dB and 0 dB of both axes.
    double l = (-10 - p.y_min) / (p.y_max - p.y_min) * p.h;
    double m = px(p, -10);
    double e = ((0 - p.y_min) / (p.y_max - p.y_min) * p.h - l) / (px(p, 0) - m);
    double xs = px(p, p.x_axis.front().value), ys = (xs - m) * e + l;
    double xt = px(p, s->threshold), yt = (xt - m) * e + l;
    double xe = px(p, p.x_axis.back().value), ye = (xe - xt) / s->ratio + yt;
    auto at = [&](double x, double y) {
        // The plot's y grows upward, so it is flipped into graph coordinates here.
        return gui::point {p.x0 + graph_px(std::round(x)), p.y0 + p.h - graph_px(std::round(y))};
    };
    s->start = at(xs, ys);
    s->knee = at(xt, yt);
    s->end = at(xe, ye);
}

void on_pressed(gui::obj *graph, dyn_state *s, gui::point pt)
{
    int mode = 0;
    // The knee wins when both handles are within reach; a press near neither starts no drag.
    if (dyn_plot_near(&s->plot, pt, s->knee))
        mode = 1;
    else if (dyn_plot_near(&s->plot, pt, s->end))
        mode = 2;
    gui::obj_invalidate(graph);
    if (mode) {
        dyn_plot_drag_begin(graph, &s->plot, mode);
        dyn_plot_schedule_redraw(&s->plot);
    }
}

void on_pressing(gui::obj *graph, dyn_state *s, gui::point pt)
{
    dyn_plot &p = s->plot;
    // The finger is held inside the plot, and y stays at least one pixel below its top.
    int x = int(clamp(pt.x, p.x0, p.x0 + p.w));
    int y = int(clamp(pt.y, p.y0 + 1, p.y0 + p.h));
    bool changed = false;
    if (p.drag == 1) {
        // x back to dB: 120 px of 200 on -80..20 gives -20. Changes below a tenth of a dB are
        // ignored.
        double thr = double(x - p.x0) * (p.x_max - p.x_min) / p.w + p.x_min;
        if (std::trunc(10 * thr) != std::trunc(10 * s->threshold)) {
            s->threshold = thr;
            changed = true;
        }
    } else {
        if (y > s->knee.y - 1)
            y = s->knee.y - 1; // at least one pixel above the knee: never divides by zero
        // run is the pixel width from the knee to the plot's right edge. The ratio is run over the
        // finger's height above the knee, cut to tenths and kept to 1..20. Example: a run of 80
        // with the finger 40 px above the knee gives 2.0.
        double run = p.x0 + px(p, p.x_axis.back().value) - s->knee.x;
        double ratio = clamp(std::trunc(10 * run / (s->knee.y - y)) / 10, 1, 20);
        if (std::trunc(10 * ratio) != std::trunc(10 * s->ratio)) {
            s->ratio = ratio;
            changed = true;
        }
    }
    if (changed) {
        compute_points(s);
        gui::obj_invalidate(graph); // the handle follows the finger at once
    }
    // ev_value_changed goes out on every pressing event, changed or not; if obj_send returns
    // false, no redraw is scheduled.
    if (!gui::obj_send(graph, gui::ev_value_changed))
        return;
    dyn_plot_schedule_redraw(&p);
}

void draw(gui::event *e, gui::obj *graph, dyn_state *s)
{
    if (!dyn_plot_ok(&s->plot))
        return;
    gui::draw_ctx *ctx = gui::event_draw_ctx(e);
    dyn_plot_draw_axes(ctx, graph, &s->plot, true);
    // The two segments go first and the handles after, so the handles sit on top of the curve.
    dyn_plot_draw_segment(ctx, graph, &s->plot, s->start, s->knee);
    dyn_plot_draw_segment(ctx, graph, &s->plot, s->knee, s->end);
    dyn_plot_draw_handle(ctx, graph, &s->plot, s->knee, "T");
    dyn_plot_draw_handle(ctx, graph, &s->plot, s->end, "R");
}

void graph_event(gui::event *e)
{
    gui::obj *graph = e->current;
    dyn_state *s = state_of(graph);
    if (!s)
        return;
    gui::point pt;
    switch (e->code) {
    case gui::ev_size_changed:
        // The "888" sample sizes the label column; the corners move with the new pixel scale.
        dyn_plot_layout(graph, &s->plot, "888", true);
        compute_points(s);
        gui::obj_invalidate(graph);
        break;
    case gui::ev_draw_post_end: draw(e, graph, s); break;
    case gui::ev_pressed:
        if (s->plot.active && dyn_plot_ok(&s->plot) && dyn_plot_event_point(e, graph, &pt))
            on_pressed(graph, s, pt);
        break;
    case gui::ev_pressing:
        if (s->plot.active && s->plot.drag && dyn_plot_ok(&s->plot) &&
            dyn_plot_event_point(e, graph, &pt))
            on_pressing(graph, s, pt);
        break;
    case gui::ev_released:
    // Release or a lost press ends any drag and restores the saved scroll flags.
    case gui::ev_press_lost: dyn_plot_drag_end(graph, &s->plot); break;
    case gui::ev_delete:
        // The timer goes before the state, because its callback reaches the state through the user
        // data.
        gui::timer_remove(s->plot.timer);
        delete s;
        gui::obj_set_user_data(graph, nullptr);
        break;
    default: break;
    }
}

} // namespace

gui::obj *dyn_graph_create(gui::obj *parent, const eq_axis_entry *in_axis, int in_count,
                           const eq_axis_entry *out_axis, int out_count)
{
    gui::obj *graph = gui::obj_create(parent);
    // The graph owns this state; graph_event frees it on ev_delete.
    dyn_state *s = new dyn_state;
    int n = int(std::size(default_axis));
    dyn_plot_axis(s->plot.x_axis, &s->plot.x_min, &s->plot.x_max, in_axis, in_count, default_axis,
                  n);
    dyn_plot_axis(s->plot.y_axis, &s->plot.y_min, &s->plot.y_max, out_axis, out_count, default_axis,
                  n);
    dyn_plot_setup(graph, &s->plot, graph_event, s);
    return graph;
}

void dyn_graph_set_active(gui::obj *graph, uint8_t active)
{
    dyn_state *s = state_of(graph);
    if (!s)
        return;
    s->plot.active = active ? 1 : 0;
    if (!active && s->plot.drag)
        dyn_plot_drag_end(graph, &s->plot);
    gui::obj_invalidate(graph);
}

void dyn_graph_set_threshold(gui::obj *graph, double db)
{
    dyn_state *s = state_of(graph);
    if (!s || !std::isfinite(db))
        return;
    // The threshold is not clamped: only non-finite values are refused.
    s->threshold = db;
    compute_points(s);
    gui::obj_invalidate(graph);
}

void dyn_graph_set_ratio(gui::obj *graph, double ratio)
{
    dyn_state *s = state_of(graph);
    if (!s || !std::isfinite(ratio))
        return;
    s->ratio = clamp(ratio, 1, 20); // also a ratio word of 0
    compute_points(s);
    gui::obj_invalidate(graph);
}

double dyn_graph_get_threshold(gui::obj *graph)
{
    dyn_state *s = state_of(graph);
    return s ? s->threshold : 0;
}

double dyn_graph_get_ratio(gui::obj *graph)
{
    dyn_state *s = state_of(graph);
    return s ? s->ratio : 0;
}

gui::point dyn_graph_get_point(gui::obj *graph, int index)
{
    dyn_state *s = state_of(graph);
    if (!s)
        return {0, 0};
    // Any index other than 0 or 1 gives the end point.
    return index == 0 ? s->start : (index == 1 ? s->knee : s->end);
}
