// The gate envelope graph: the dynamics graph's plot with an envelope over time.
#include "app/widgets/gate_graph.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/widgets/dyn_plot.h"

namespace {

// Fallback level grid passed to dyn_plot_axis with the caller's level table: nine lines from -80
// to 0 dB, ten apart.
const eq_axis_entry default_level_axis[] = {
    {-80, "-80", 0}, {-70, "-70", 0}, {-60, "-60", 0}, {-50, "-50", 0}, {-40, "-40", 0},
    {-30, "-30", 0}, {-20, "-20", 0}, {-10, "-10", 0}, {0, "0", 0},
};

// Created in gate_graph_create, reached through the graph's user data and deleted on ev_delete.
// attack is kept in tens of time units, so 80 puts the "D" corner at time 800. pts holds the four
// envelope corners in pixels, as computed by compute_points.
struct gate_state {
    dyn_plot plot; // first: the redraw timer finds it through the user data
    double threshold = -40, attack = 80, hold = 1000, release = 1500;
    gui::point pts[4] = {};
};

gate_state *state_of(gui::obj *graph)
{
    return graph ? (gate_state *)gui::obj_user_data(graph) : nullptr;
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Time to pixel column by linear scale over x_min..x_max. With 0..5000 and w 500, time 800 lands
// 80 px right of x0; graph_px keeps the result finite.
int tx(const dyn_plot &p, double t)
{
    return p.x0 + graph_px(p.w * (t - p.x_min) / (p.x_max - p.x_min));
}

// Level to pixel row with y_max at the top: y_min -80, y_max 0 and h 160 put -40 dB at y0 + 80.
int ly(const dyn_plot &p, double v)
{
    return p.y0 + p.h - graph_px(p.h * (v - p.y_min) / (p.y_max - p.y_min));
}

// The time at a column of the graph.
double time_at(const dyn_plot &p, int x)
{
    return double(x - p.x0) * (p.x_max - p.x_min) / p.w + p.x_min;
}

// The corners chain: "D" sits at ten times attack, "T" hold later than the time read back from D's
// column, and the end release later than T's, so each duration starts at the rounded pixel of the
// corner before. The defaults give about 800, 1800 and 3300. Without a usable plot the old corners
// stay.
void compute_points(gate_state *s)
{
    const dyn_plot &p = s->plot;
    if (!dyn_plot_ok(&p))
        return;
    int level = ly(p, s->threshold);
    s->pts[0] = gui::point {p.x0, p.y0 + p.h};
    s->pts[1] = gui::point {tx(p, 10 * s->attack), level};
    s->pts[2] = gui::point {tx(p, time_at(p, s->pts[1].x) + s->hold), level};
    s->pts[3] = gui::point {tx(p, time_at(p, s->pts[2].x) + s->release), p.y0 + p.h};
}

bool has_time_labels(const gate_state *s)
{
    for (const eq_axis_entry &e : s->plot.x_axis)
        if (e.label[0])
            return true;
    return false;
}

void on_pressing(gui::obj *graph, gate_state *s, gui::point pt)
{
    dyn_plot &p = s->plot;
    // The pointer is pinned inside the plot, so a drag past an edge holds the handle at the last
    // column or at the top or bottom row.
    int x = int(clamp(pt.x, p.x0, p.x0 + p.w - 1));
    int y = int(clamp(pt.y, p.y0, p.y0 + p.h));
    // Inverse of ly: the pointer's row becomes the threshold, so either handle drags the level.
    s->threshold = double(p.y0 + p.h - y) * (p.y_max - p.y_min) / p.h + p.y_min;
    // Mode 2 is the "D" handle and sets the attack in tens. Mode 1, the "T" handle, sets the hold
    // as the time from D's column, never below 2.
    if (p.drag == 2)
        s->attack = time_at(p, x) / 10;
    else
        s->hold = std::fmax(time_at(p, x) - time_at(p, s->pts[1].x), 2);
    compute_points(s);
    gui::obj_invalidate(graph); // the handle follows the finger at once
    if (!gui::obj_send(graph, gui::ev_value_changed))
        return;
    dyn_plot_schedule_redraw(&p);
}

void draw(gui::event *e, gui::obj *graph, gate_state *s)
{
    if (!dyn_plot_ok(&s->plot))
        return;
    gui::draw_ctx *ctx = gui::event_draw_ctx(e);
    dyn_plot_draw_axes(ctx, graph, &s->plot, false);
    for (int i = 0; i < 3; i++)
        dyn_plot_draw_segment(ctx, graph, &s->plot, s->pts[i], s->pts[i + 1]);
    dyn_plot_draw_handle(ctx, graph, &s->plot, s->pts[1], "D");
    dyn_plot_draw_handle(ctx, graph, &s->plot, s->pts[2], "T");
}

void graph_event(gui::event *e)
{
    gui::obj *graph = e->current;
    gate_state *s = state_of(graph);
    if (!s)
        return;
    gui::point pt;
    switch (e->code) {
    case gui::ev_size_changed:
        // Layout comes first, because the corners are pixel positions that depend on it.
        dyn_plot_layout(graph, &s->plot, "8888", has_time_labels(s));
        compute_points(s);
        gui::obj_invalidate(graph);
        break;
    case gui::ev_draw_post_end: draw(e, graph, s); break;
    case gui::ev_pressed:
        if (s->plot.active && dyn_plot_ok(&s->plot) && dyn_plot_event_point(e, graph, &pt)) {
            // "T" is tested first, so where the handles overlap a press takes T. A press near
            // neither starts no drag but still schedules the redraw.
            int mode = dyn_plot_near(&s->plot, pt, s->pts[2])
                           ? 1
                           : (dyn_plot_near(&s->plot, pt, s->pts[1]) ? 2 : 0);
            if (mode)
                dyn_plot_drag_begin(graph, &s->plot, mode);
            dyn_plot_schedule_redraw(&s->plot);
        }
        break;
    case gui::ev_pressing:
        if (s->plot.active && s->plot.drag && dyn_plot_ok(&s->plot) &&
            dyn_plot_event_point(e, graph, &pt))
            on_pressing(graph, s, pt);
        break;
    case gui::ev_released:
    case gui::ev_press_lost: dyn_plot_drag_end(graph, &s->plot); break;
    case gui::ev_delete:
        // Clearing the user data afterwards makes state_of return null, so later calls on this
        // object do nothing or return their defaults.
        gui::timer_remove(s->plot.timer);
        delete s;
        gui::obj_set_user_data(graph, nullptr);
        break;
    default: break;
    }
}

// Setters come through here: the corners follow and the graph redraws, but no ev_value_changed is
// sent.
void changed(gui::obj *graph, gate_state *s)
{
    compute_points(s);
    gui::obj_invalidate(graph);
}

} // namespace

gui::obj *gate_graph_create(gui::obj *parent, const eq_axis_entry *time_axis, int time_count,
                            const eq_axis_entry *level_axis, int level_count)
{
    gui::obj *graph = gui::obj_create(parent);
    gate_state *s = new gate_state;
    dyn_plot &p = s->plot;
    dyn_plot_axis(p.y_axis, &p.y_min, &p.y_max, level_axis, level_count, default_level_axis,
                  int(std::size(default_level_axis)));
    // Without a time table: as many unlabelled lines as the level axis has, over 0 .. 5000.
    int n = int(p.y_axis.size());
    std::vector<eq_axis_entry> generated((size_t)n);
    for (int j = 0; j < n; j++)
        generated[size_t(j)] = eq_axis_entry {double(5000 * j / (n - 1)), "", 0};
    dyn_plot_axis(p.x_axis, &p.x_min, &p.x_max, time_axis, time_count, generated.data(), n);
    dyn_plot_setup(graph, &p, graph_event, s);
    return graph;
}

void gate_graph_set_active(gui::obj *graph, uint8_t active)
{
    gate_state *s = state_of(graph);
    if (!s)
        return;
    s->plot.active = active ? 1 : 0;
    // Switching off also ends a drag in progress.
    if (!active && s->plot.drag)
        dyn_plot_drag_end(graph, &s->plot);
    gui::obj_invalidate(graph);
}

void gate_graph_set_threshold(gui::obj *graph, float db)
{
    gate_state *s = state_of(graph);
    if (!s || !std::isfinite(db))
        return;
    // Stored as given, not clamped to the level axis, so ly may place it outside the plot.
    s->threshold = db;
    changed(graph, s);
}

void gate_graph_set_attack(gui::obj *graph, int attack)
{
    gate_state *s = state_of(graph);
    if (!s)
        return;
    s->attack = attack;
    changed(graph, s);
}

void gate_graph_set_hold(gui::obj *graph, int hold)
{
    gate_state *s = state_of(graph);
    if (!s)
        return;
    s->hold = hold;
    changed(graph, s);
}

void gate_graph_set_release(gui::obj *graph, int release)
{
    gate_state *s = state_of(graph);
    if (!s)
        return;
    s->release = release;
    changed(graph, s);
}

float gate_graph_get_threshold(gui::obj *graph)
{
    gate_state *s = state_of(graph);
    return s ? float(s->threshold) : 0;
}

double gate_graph_get_attack(gui::obj *graph)
{
    gate_state *s = state_of(graph);
    return s ? s->attack : 0;
}

double gate_graph_get_hold(gui::obj *graph)
{
    gate_state *s = state_of(graph);
    return s ? s->hold : 0;
}

gui::point gate_graph_get_point(gui::obj *graph, int index)
{
    gate_state *s = state_of(graph);
    if (!s || index < 0 || index > 3)
        return {0, 0};
    return s->pts[index];
}
