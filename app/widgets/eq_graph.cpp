// The EQ graph: layout, coalesced recomputation of the filter responses, the
// anti-aliased summed curve written straight into the pixels, handles, info box
// and dragging.
#include "app/widgets/eq_graph.h"
#include "app/protocol/lang.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/palette.h"
#include "app/protocol/value_text.h"
#include "app/widgets/graph_common.h"
#include "gui/gui.h"

namespace {

// Fallback frequency table, used when the caller's table fails the checks in copy_axis. Entries
// with an empty label give only a grid line, since draw_labels skips them. Its ends, 14 and 24000,
// match the fixed f_min and f_max, which copy_axis does not change.
const eq_axis_entry default_freq_axis[] = {
    {14, "", 0},     {20, "20", 0}, {30, "", 0},       {40, "", 0},       {50, "50", 0},
    {60, "", 0},     {70, "", 0},   {80, "", 0},       {90, "", 0},       {100, "100", 0},
    {200, "200", 0}, {300, "", 0},  {400, "", 0},      {500, "500", 0},   {600, "", 0},
    {700, "", 0},    {800, "", 0},  {900, "", 0},      {1000, "1K", 0},   {2000, "2K", 0},
    {3000, "", 0},   {4000, "", 0}, {5000, "5K", 0},   {6000, "", 0},     {7000, "", 0},
    {8000, "", 0},   {9000, "", 0}, {10000, "10K", 0}, {20000, "20K", 0}, {24000, "", 0},
};
// Fallback gain table. eq_graph_create takes its first and last values as g_min and g_max, so a
// caller's gain table also sets the vertical range.
const eq_axis_entry default_gain_axis[] = {
    {-12, "-12", 0}, {-9, "", 0},  {-6, "-6", 0}, {-3, "", 0},    {0, "0", 0},
    {3, "", 0},      {6, "+6", 0}, {9, "", 0},    {12, "+12", 0},
};

constexpr gui::color GRID_COLOR = pal_cell, FRAME_COLOR = 0x738E;
constexpr gui::color LOW_CUT_COLOR = pal_red, HIGH_CUT_COLOR = pal_blue, BAND_COLOR = 0xFB37;
constexpr gui::color SELECTED_COLOR = pal_green, OWN_CURVE_COLOR = pal_cell;
constexpr int INFO_WIDTH = 64;
// The line reaches this far beyond the rows a column's curve spans, in both directions, so a flat
// curve is about 1.6 pixels thick.
constexpr float LINE_HALF_WIDTH = 0.8f;

// Per-graph state, kept as the object's user data. It is created in eq_graph_create and deleted on
// ev_delete together with every filter it holds.
struct eq_state {
    eq_graph_cb cb = nullptr;
    void *user = nullptr;
    // Pre-incremented by eq_graph_add_band, so peak bands are numbered from 1 in the order they
    // are added.
    uint16_t band_ids = 0;
    // fill_opa is out of 255.
    uint8_t line_on = 1, fill_on = 1, fill_opa = 102;
    gui::color curve_color = 0;
    int margin_l = 2, margin_t = 2, margin_r = 2, margin_b = 2;
    int label_w = 0, label_h = 0, label_gap = 4;
    // Plot geometry relative to the graph: x0 and y0 are the plot's top-left offset, n is the plot
    // width with one column per pixel, and height is in pixels.
    int x0 = 0, y0 = 0, n = 0, height = 0;
    // Pixels above the plot bottom where 0 dB lies; the fill is drawn toward this row.
    int zero_row = 0;
    double f_min = 14, f_max = 24000;
    double g_min = -12, g_max = 12;
    // Logs of f_max and f_min, set once at creation; handle_at places handles with them.
    double ln_max = 0, ln_min = 0;
    // One entry per column from eq_column_table; the responses and dragging read each column's
    // frequency from it.
    std::vector<eq_column> cols;
    std::vector<eq_axis_entry> freq_axis, gain_axis;
    // Owned by the graph and freed on ev_delete.
    eq_band *low_cut = nullptr, *high_cut = nullptr;
    std::vector<eq_band *> bands;
    std::vector<int32_t> sum;     // 0.01 dB per column
    std::vector<int16_t> curve;   // pixels above the plot bottom per column
    std::vector<float> rows;      // drawing scratch: screen row per column
    // Starting at -1 forces a layout on the first draw.
    int laid_w = -1, laid_h = -1; // graph size of the last layout
    // Set while the update timer is resumed, so any number of change events before it fires
    // collapse into a single recompute.
    uint8_t update_pending = 0;
    gui::timer *timer = nullptr;
    eq_band *selected = nullptr;
    uint8_t handle_pressed = 0;
    gui::point press_point {0, 0};
    uint8_t dragging = 0;
    uint32_t saved_scroll_flags = 0; // what a drag switched off
};

// Registered by the first eq_graph_create and shared by every graph; notify sends it.
uint16_t change_event_id;

eq_state *state_of(gui::obj *graph)
{
    return graph ? (eq_state *)gui::obj_user_data(graph) : nullptr;
}

bool is_num(double v) { return std::isfinite(v); }

double limit(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Changes are compared in these units. For example, 1000.004 becomes 100000, the same as 1000.00.
int hundredths(double v) { return int(std::lround(v * 100)); }

// Order: low cut, high cut, then bands in insertion order. on_pressed takes the first hit in this
// order, and draw_handles paints later filters on top.
template <class F> void each_filter(eq_state *s, F f)
{
    if (s->low_cut)
        f(s->low_cut);
    if (s->high_cut)
        f(s->high_cut);
    for (eq_band *b : s->bands)
        f(b);
}

// Reallocates a zero-filled buffer of n values and marks the filter dirty. With n <= 0, count
// becomes 0 and there is no buffer.
void size_response(eq_band *b, int n)
{
    delete[] b->response;
    b->response = n > 0 ? new int16_t[n]() : nullptr;
    b->count = n > 0 ? n : 0;
    b->dirty = 1;
}

// A buffer whose size does not match the current column count is left uncomputed.
void compute_response(eq_state *s, eq_band *b)
{
    if (b->count != s->n || b->count <= 0)
        return;
    if (b->kind == EQ_PEAK)
        eq_peak_response(b->response, s->cols.data(), s->n, b->freq, b->gain, b->q);
    else
        eq_cut_response(b->response, s->cols.data(), s->n, b->kind, b->freq, b->type);
}

// Height above the plot bottom of a value in 0.01 dB (not rounded).
double height_of(const eq_state *s, double hundredths_db)
{
    // With g_min -12, g_max 12 and height 100, a value of 600 (6 dB) gives (6 + 12) * 100 / 24 =
    // 75.
    return (hundredths_db / 100 - s->g_min) * s->height / (s->g_max - s->g_min);
}

// Sums the responses column by column in 0.01 dB. Filters whose count differs from n are left out.
// The pixel curve is clamped to the int16 range.
void rebuild_sum(eq_state *s)
{
    for (int i = 0; i < s->n; i++) {
        int32_t v = 0;
        each_filter(s, [&](eq_band *b) {
            if (b->count == s->n)
                v += b->response[i];
        });
        s->sum[i] = v;
        s->curve[i] = int16_t(limit(std::round(height_of(s, v)), -32767, 32767));
    }
}

// Only dirty filters are recomputed. Their dirty flag is cleared even when compute_response
// skipped them.
void recompute(gui::obj *graph, eq_state *s)
{
    each_filter(s, [&](eq_band *b) {
        if (b->dirty)
            compute_response(s, b);
        b->dirty = 0;
    });
    rebuild_sum(s);
    gui::obj_invalidate(graph);
}

// Pausing after each run makes the timer fire once per resume, so redraws from changes come at
// most every 100 ms.
void update_timer_cb(gui::timer *t)
{
    gui::obj *graph = (gui::obj *)gui::timer_user_data(t);
    eq_state *s = state_of(graph);
    recompute(graph, s);
    s->update_pending = 0;
    gui::timer_pause(t);
}

// Marks the filter for recomputation. The event sent here goes to graph_event, which resumes the
// update timer.
void notify(eq_band *b)
{
    b->dirty = 1;
    gui::obj_send(b->graph, change_event_id);
}

// Maps each value to a pixel offset along span, using a log scale for frequency. A non-positive
// value lands at the start. For span 200 on 14..24000, 1000 gives 200 * ln(1000/14) / ln(24000/14)
// ≈ 114.6 before graph_px.
void axis_positions(std::vector<eq_axis_entry> &axis, int span, double lo, double hi, bool log)
{
    double l0 = log ? std::log(lo) : lo, range = (log ? std::log(hi) : hi) - l0;
    for (eq_axis_entry &e : axis) {
        double v = log ? (e.value > 0 ? std::log(e.value) : l0) : e.value;
        e.pos = graph_px(span * (v - l0) / range);
    }
    // The first line moves one pixel out. On a log axis the last line is put span + 1 past it, so
    // the frame lines sit just outside the plot.
    axis.front().pos = axis.front().pos - 1;
    if (log)
        axis.back().pos = axis.front().pos + span + 1;
}

// Derives the plot from the graph size and the size of the label "888". With 304 by 140 and a 24
// by 14 label: x0 = 24 + 4 + 2 = 30, y0 = 2 + 7 = 9, n = 304 - 7 - 2 - 30 = 265, height = 140 - 9
// - 14 - 2 = 115.
void layout(gui::obj *graph, eq_state *s)
{
    int w = gui::obj_width(graph), h = gui::obj_height(graph);
    s->laid_w = w;
    s->laid_h = h;
    gui::point ls = graph_label_size(graph, "888");
    s->label_w = ls.x;
    s->label_h = ls.y;
    s->x0 = s->label_w + s->label_gap + s->margin_l;
    s->y0 = s->margin_t + s->label_h / 2;
    s->n = w - s->label_h / 2 - s->margin_r - s->x0;
    s->height = h - s->y0 - s->label_h - s->margin_b;
    // The width drops to 0, which stops drawing and hit tests. A positive height is kept.
    if (s->n <= 0 || s->height <= 0) { // too small to hold a plot
        s->n = 0;
        s->height = s->height > 0 ? s->height : 0;
    }
    s->zero_row = s->height > 0
                      ? graph_px(std::round((0 - s->g_min) * s->height / (s->g_max - s->g_min)))
                      : 0;
    axis_positions(s->freq_axis, s->n, s->f_min, s->f_max, true);
    axis_positions(s->gain_axis, s->height, s->g_min, s->g_max, false);
    s->cols.resize(size_t(s->n));
    eq_column_table(s->cols.data(), s->n, s->f_min, s->f_max);
    s->sum.assign(size_t(s->n), 0);
    s->curve.assign(size_t(s->n), 0);
    s->rows.resize(size_t(s->n));
    // Every filter gets a buffer of the new width and is marked dirty, then everything is
    // recomputed at once rather than through the timer.
    each_filter(s, [&](eq_band *b) { size_response(b, s->n); });
    recompute(graph, s);
}

// Screen position of a filter's handle.
gui::point handle_at(gui::obj *graph, const eq_state *s, const eq_band *b)
{
    // Cut filters keep gain 0 (dragging sets it to 0), so their handles sit on the 0 dB row.
    double fx = s->n * (std::log(b->freq) - s->ln_min) / (s->ln_max - s->ln_min);
    double hy = std::round((b->gain - s->g_min) * s->height / (s->g_max - s->g_min));
    return gui::point {graph->coords.x1 + s->x0 + graph_px(fx),
                       graph->coords.y1 + s->y0 + s->height - graph_px(hy)};
}

gui::area handle_area(const eq_state *s, gui::point c)
{
    // A square of side 2 * label_h centred on c, the same size draw_handles gives the handle.
    return gui::area_of(c.x - s->label_h, c.y - s->label_h, 2 * s->label_h, 2 * s->label_h);
}

// ---- drawing ----

void draw_grid(gui::draw_ctx *ctx, gui::obj *graph, eq_state *s)
{
    // The first and last entries of each axis are drawn as solid frame lines and the others as
    // dashed lines. Horizontal frame lines reach one pixel past each side.
    gui::coord gx = graph->coords.x1 + s->x0, gy = graph->coords.y1 + s->y0;
    gui::coord bottom = gy + s->height;
    gui::line_paint inner, frame;
    gui::line_paint_init(&inner);
    inner.col = GRID_COLOR;
    inner.dash_width = 4;
    inner.dash_gap = 5;
    gui::line_paint_init(&frame);
    frame.col = FRAME_COLOR;
    int fc = int(s->freq_axis.size()), gc = int(s->gain_axis.size());
    for (int j = 0; j < fc; j++) {
        gui::coord x = gx + s->freq_axis[size_t(j)].pos;
        bool edge = j == 0 || j == fc - 1;
        gui::draw_line(ctx, edge ? &frame : &inner, {x, gy}, {x, bottom});
    }
    for (int j = 0; j < gc; j++) {
        gui::coord y = bottom - s->gain_axis[size_t(j)].pos;
        bool edge = j == 0 || j == gc - 1;
        gui::coord ext = edge ? 1 : 0;
        gui::draw_line(ctx, edge ? &frame : &inner, {gx - ext, y}, {gx + s->n + ext, y});
    }
}

// Coverage of pixel row r (centre r) by the span lo..hi.
inline float row_cover(int r, float lo, float hi)
{
    // Row r covers r - 0.5 to r + 0.5. For example, the span 9.8..12 covers row 10 by 10.5 - 9.8 =
    // 0.7.
    float a = lo > r - 0.5f ? lo : r - 0.5f, b = hi < r + 0.5f ? hi : r + 0.5f;
    return b > a ? b - a : 0;
}

inline void blend_px(gui::draw_ctx *ctx, gui::coord x, gui::coord y, gui::color c, float o)
{
    // Coverage below about 1/255 would not change the pixel. draw_pixel gives null for a pixel it
    // cannot address.
    if (o <= 0.004f)
        return;
    gui::color *p = gui::draw_pixel(ctx, x, y);
    if (p)
        *p = gui::blend(*p, c, gui::opa(o >= 1 ? 255 : o * 255 + 0.5f));
}

// A response curve given as screen rows per column (s->rows), written pixel by
// pixel: the fill from the curve to the zero row, then the line on top, both
// with fractional coverage at their ends so that the curve looks smooth.
void draw_curve(gui::draw_ctx *ctx, gui::obj *graph, eq_state *s, gui::color col, bool line,
                bool fill, gui::opa fill_opa)
{
    gui::area plot =
        gui::area_of(graph->coords.x1 + s->x0, graph->coords.y1 + s->y0, s->n, s->height + 1);
    bool ok = false;
    gui::area keep = gui::draw_clip_push(ctx, plot, &ok);
    if (!ok)
        return;
    const float *ys = s->rows.data();
    float zero = float(plot.y2 - s->zero_row);
    // Only the columns and rows inside the current clip are walked. top and bottom reach one row
    // past the clip so the spans still end with partial coverage.
    int i_from = ctx->clip.x1 - plot.x1, i_to = ctx->clip.x2 - plot.x1;
    float top = float(ctx->clip.y1) - 1, bottom = float(ctx->clip.y2) + 1;
    for (int i = i_from; i <= i_to; i++) {
        gui::coord x = plot.x1 + i;
        float yc = ys[i];
        if (fill && fill_opa) {
            // Above the zero row the fill runs from the curve to zero + 0.5; below it, from zero -
            // 0.5 to the curve. With yc 40.3 and zero 60, row 40 gets 0.2 of fill_opa.
            float lo = yc < zero ? yc : zero - 0.5f, hi = yc < zero ? zero + 0.5f : yc;
            lo = lo < top ? top : lo;
            hi = hi > bottom ? bottom : hi;
            for (int r = int(std::floor(lo + 0.5f)); r <= int(std::ceil(hi - 0.5f)); r++)
                blend_px(ctx, x, r, col, row_cover(r, lo, hi) * fill_opa / 255.0f);
        }
        if (line) {
            // The line spans from the midpoints with both neighbours, so a steep slope becomes an
            // unbroken vertical stroke instead of separate dots.
            float ya = i > 0 ? (ys[i - 1] + yc) / 2 : yc,
                  yb = i + 1 < s->n ? (yc + ys[i + 1]) / 2 : yc;
            float lo = std::fmin(yc, std::fmin(ya, yb)) - LINE_HALF_WIDTH;
            float hi = std::fmax(yc, std::fmax(ya, yb)) + LINE_HALF_WIDTH;
            lo = lo < top ? top : lo;
            hi = hi > bottom ? bottom : hi;
            for (int r = int(std::floor(lo + 0.5f)); r <= int(std::ceil(hi - 0.5f)); r++)
                blend_px(ctx, x, r, col, row_cover(r, lo, hi));
        }
    }
    gui::draw_clip_pop(ctx, keep);
}

// Turns either the summed curve (sum non-null) or one filter's response into fractional screen
// rows. The clamp keeps extreme values within float range for the drawing loops.
void rows_from(gui::obj *graph, eq_state *s, const int32_t *sum, const int16_t *single)
{
    float bottom = float(graph->coords.y1 + s->y0 + s->height);
    for (int i = 0; i < s->n; i++) {
        double v = sum ? sum[i] : single[i];
        s->rows[size_t(i)] = float(limit(bottom - height_of(s, v), -1e5, 1e5));
    }
}

void draw_labels(gui::draw_ctx *ctx, gui::obj *graph, eq_state *s)
{
    gui::coord gx = graph->coords.x1, gy = graph->coords.y1;
    gui::coord bottom = gy + s->y0 + s->height;
    for (const eq_axis_entry &e : s->gain_axis) {
        if (!e.label[0])
            continue;
        gui::coord y = bottom - e.pos;
        // The box reaches label_h above and below the line, so the text centres on it.
        gui::area box {gx + s->margin_l, y - s->label_h, gx + s->margin_l + s->label_w - 1,
                       y + s->label_h};
        graph_draw_label(ctx, graph, box, gui::text_align::right, e.label);
    }
    for (const eq_axis_entry &e : s->freq_axis) {
        if (!e.label[0])
            continue;
        gui::coord x = gx + s->x0 + e.pos;
        // The box is 2 * label_w wide, centred on the line, and starts two pixels below the plot.
        gui::area box {x - s->label_w, bottom + 2, x + s->label_w, bottom + 1 + s->label_h};
        gui::text_paint t;
        gui::text_paint_init(&t);
        t.fnt = graph_label_font(graph);
        t.col = gui::color_white;
        t.align = gui::text_align::center;
        t.flags = gui::text_flag_expand;
        gui::draw_text(ctx, &t, box, e.label);
    }
}

void draw_handles(gui::draw_ctx *ctx, gui::obj *graph, eq_state *s)
{
    gui::area plot =
        gui::area_of(graph->coords.x1 + s->x0, graph->coords.y1 + s->y0, s->n, s->height + 1);
    bool ok = false;
    gui::area keep = gui::draw_clip_push(ctx, plot, &ok);
    if (!ok)
        return;
    each_filter(s, [&](eq_band *b) {
        gui::point c = handle_at(graph, s, b);
        char letter[8];
        gui::color col = BAND_COLOR;
        gui::opa o = 153;
        // Peak bands show their id; cuts show H for the low cut and L for the high cut, in their
        // own colour. Cuts are fully opaque unless selected, and selection overrides the colour.
        if (b->kind == EQ_PEAK) {
            std::snprintf(letter, sizeof letter, "%u", unsigned(b->id));
        } else {
            std::strcpy(letter, b->kind == EQ_LOW_CUT ? "H" : "L");
            col = b->kind == EQ_LOW_CUT ? LOW_CUT_COLOR : HIGH_CUT_COLOR;
            o = b == s->selected ? 153 : 255;
        }
        if (b == s->selected)
            col = SELECTED_COLOR;
        graph_draw_handle(ctx, graph, c.x, c.y, 2 * s->label_h, col, o, 0, 0, letter);
    });
    gui::draw_clip_pop(ctx, keep);
}

void draw_info(gui::draw_ctx *ctx, gui::obj *graph, eq_state *s)
{
    eq_band *b = s->selected;
    gui::area h = handle_area(s, handle_at(graph, s, b));
    int lh = s->label_h;
    // The box opens to the right of the handle area and a little below its top. If it passes the
    // plot's right edge it flips to the left of the handle; if it passes the bottom it moves up by
    // its own height.
    gui::area box = gui::area_of(h.x2 + lh / 2, h.y1 + lh / 2, INFO_WIDTH, 3 * lh);
    gui::coord plot_right = graph->coords.x1 + s->x0 + s->n - 1;
    gui::coord plot_bottom = graph->coords.y1 + s->y0 + s->height;
    if (box.x2 > plot_right)
        gui::area_move(&box, (h.x1 - 2 - lh / 2) - box.x2, 0);
    if (box.y2 > plot_bottom)
        gui::area_move(&box, 0, -gui::area_height(box));
    gui::rect_paint r;
    gui::rect_paint_init(&r);
    r.radius = 3;
    r.bg_color = BAND_COLOR;
    r.bg_opa = 76;
    gui::draw_rect(ctx, &r, box);
    char text[48];
    eq_band_info_text(b, text, sizeof text);
    gui::area inner {box.x1 + 4, box.y1, box.x2 - 4, box.y2};
    graph_draw_label(ctx, graph, inner, gui::text_align::left, text);
}

void draw(gui::event *e, gui::obj *graph, eq_state *s)
{
    gui::draw_ctx *ctx = gui::event_draw_ctx(e);
    // A size change since the last layout is applied before anything is drawn.
    if (s->laid_w != gui::obj_width(graph) || s->laid_h != gui::obj_height(graph))
        layout(graph, s);
    if (s->n <= 0)
        return;
    draw_grid(ctx, graph, s);
    rows_from(graph, s, s->sum.data(), nullptr);
    draw_curve(ctx, graph, s, s->curve_color, s->line_on, s->fill_on, s->fill_opa);
    // While a handle is held, the selected filter's own response is drawn over the sum, as long as
    // its buffer matches the current width.
    if (s->handle_pressed && s->selected && s->selected->count == s->n) {
        rows_from(graph, s, nullptr, s->selected->response);
        draw_curve(ctx, graph, s, OWN_CURVE_COLOR, true, true, 127);
    }
    draw_labels(ctx, graph, s);
    draw_handles(ctx, graph, s);
    if (s->handle_pressed && s->selected)
        draw_info(ctx, graph, s);
}

// ---- touch ----

void stop_drag(gui::obj *graph, eq_state *s)
{
    // Scroll flags are restored only after a press that saved them. Clearing the selection removes
    // the info box and the single-filter curve on the next redraw.
    if (s->dragging || s->handle_pressed)
        gui::obj_set_flag(graph, s->saved_scroll_flags, true);
    s->saved_scroll_flags = 0;
    s->selected = nullptr;
    s->handle_pressed = 0;
    s->dragging = 0;
    gui::obj_invalidate(graph);
}

void call_back(gui::obj *graph, eq_state *s, int code, eq_band *b)
{
    if (!s->cb)
        return;
    eq_graph_event ev {code, b};
    s->cb(graph, &ev, s->user);
}

void on_pressed(gui::obj *graph, eq_state *s, gui::point p)
{
    eq_band *hit = nullptr;
    // The hit area is the handle square grown by one pixel on each side. Filters are only tested
    // when a plot exists.
    if (s->n > 0)
        each_filter(s, [&](eq_band *b) {
            gui::area a = handle_area(s, handle_at(graph, s, b));
            a = gui::area {a.x1 - 1, a.y1 - 1, a.x2 + 1, a.y2 + 1};
            if (!hit && gui::area_has_point(a, p))
                hit = b;
        });
    if (!hit) {
        s->dragging = 0;
        s->selected = nullptr;
        return;
    }
    s->selected = hit;
    s->handle_pressed = 1;
    s->dragging = 1;
    s->press_point = p;
    // The page must not scroll while a handle follows the finger.
    s->saved_scroll_flags = graph->flags & (gui::flag_scrollable | gui::flag_scroll_chain);
    gui::obj_set_flag(graph, s->saved_scroll_flags, false);
    call_back(graph, s, EQ_EVENT_PRESSED, hit);
    gui::obj_invalidate(graph);
}

// Defined further down; dragging uses the same setters as the public API.
bool set_freq(eq_band *b, double f);
bool set_gain(eq_band *b, double g);

void on_pressing(gui::obj *graph, eq_state *s, gui::point p)
{
    eq_band *b = s->selected;
    if (!s->dragging || !b || s->n <= 0)
        return;
    // Nothing changes until the pointer leaves the point where it was pressed.
    if (p.x == s->press_point.x && p.y == s->press_point.y)
        return;
    // x becomes a column, so the frequency snaps to that column's table entry. y is the height
    // above the plot bottom: with g_min -12, g_max 12 and height 100, y 75 gives -12 + 24 * 75 /
    // 100 = 6 dB.
    int x = int(limit(p.x + 1 - s->x0 - graph->coords.x1, 0, s->n - 1));
    int y = int(limit(graph->coords.y1 + s->height + s->y0 - p.y, 0, s->height));
    double f = s->cols[size_t(x)].freq, g = 0;
    if (b->kind == EQ_PEAK) {
        g = s->height > 0 ? s->g_min + (s->g_max - s->g_min) * y / s->height : 0;
        f = limit(f, 19.7, 20000);
    } else if (b->kind == EQ_LOW_CUT) {
        f = limit(f, EQ_LOW_CUT_OFF, 20000);
    } else {
        f = limit(f, 19.7, EQ_HIGH_CUT_OFF);
    }
    bool changed = set_freq(b, f);
    // set_gain is called first so it runs even when the frequency already changed.
    changed = set_gain(b, g) || changed;
    if (changed) {
        gui::obj_invalidate(graph); // the handle follows at once, the curve within 100 ms
        call_back(graph, s, EQ_EVENT_CHANGED, b);
    }
}

void free_band(eq_band *b)
{
    delete[] b->response;
    delete b;
}

// A change event only resumes the update timer, and only once until it fires. On delete, the
// timer, every filter and the state are freed, and the user data is cleared so later API calls
// find no state.
void graph_event(gui::event *e)
{
    gui::obj *graph = e->current;
    eq_state *s = state_of(graph);
    if (!s)
        return;
    uint16_t code = e->code;
    if (code == change_event_id) {
        if (!s->update_pending) {
            s->update_pending = 1;
            gui::timer_resume(s->timer);
        }
        return;
    }
    switch (code) {
    case gui::ev_size_changed: layout(graph, s); break;
    case gui::ev_draw_post_end: draw(e, graph, s); break;
    case gui::ev_pressed: on_pressed(graph, s, gui::indev_point(gui::event_indev(e))); break;
    case gui::ev_pressing: on_pressing(graph, s, gui::indev_point(gui::event_indev(e))); break;
    case gui::ev_released:
    case gui::ev_press_lost: stop_drag(graph, s); break;
    case gui::ev_delete:
        gui::timer_remove(s->timer);
        each_filter(s, free_band);
        delete s;
        gui::obj_set_user_data(graph, nullptr);
        break;
    default: break;
    }
}

// q and q100 start in step at 1. The response buffer is sized to the current width.
eq_band *new_filter(gui::obj *graph, eq_state *s, int kind, uint16_t id)
{
    eq_band *b = new eq_band {};
    b->id = id;
    b->graph = graph;
    b->kind = kind;
    b->q = 1;
    b->q100 = 100;
    size_response(b, s->n);
    return b;
}

// positive is for the log axis, whose values need a logarithm. The result says whether the
// caller's table was used.
bool copy_axis(std::vector<eq_axis_entry> &to, const eq_axis_entry *from, int count,
               const eq_axis_entry *def, int def_count, bool positive)
{
    // A table needs two entries that span a range, or nothing could be placed on it.
    bool ok = from && count >= 2 && is_num(from[0].value) && is_num(from[count - 1].value) &&
              from[count - 1].value > from[0].value && (!positive || from[0].value > 0);
    if (!ok) {
        from = def;
        count = def_count;
    }
    graph_axis_copy(to, from, count);
    return ok;
}

} // namespace

// ---- setters shared with dragging ----

namespace {
// Non-finite input is ignored. A value that matches the stored one to 0.01 is no change: it
// returns false and sends no notification.
bool set_freq(eq_band *b, double f)
{
    if (!is_num(f))
        return false;
    f = limit(f, EQ_FREQ_MIN, EQ_FREQ_MAX);
    if (hundredths(f) == b->freq100)
        return false;
    b->freq = f;
    b->freq100 = hundredths(f);
    notify(b);
    return true;
}

bool set_gain(eq_band *b, double g)
{
    if (!is_num(g))
        return false;
    g = limit(g, -EQ_GAIN_LIMIT, EQ_GAIN_LIMIT);
    if (hundredths(g) == b->gain100)
        return false;
    b->gain = g;
    b->gain100 = hundredths(g);
    notify(b);
    return true;
}
} // namespace

// The update timer starts running with update_pending set, so its first run computes and then
// pauses it. Layout waits for a size change or the first draw.
gui::obj *eq_graph_create(gui::obj *parent, const eq_axis_entry *freq_axis, int freq_count,
                          const eq_axis_entry *gain_axis, int gain_count)
{
    gui::obj *graph = gui::obj_create(parent);
    eq_state *s = new eq_state;
    gui::obj_set_user_data(graph, s);
    s->curve_color = gui::palette_main(gui::palette::red);
    s->ln_max = std::log(s->f_max);
    s->ln_min = std::log(s->f_min);
    copy_axis(s->freq_axis, freq_axis, freq_count, default_freq_axis,
              int(std::size(default_freq_axis)), true);
    copy_axis(s->gain_axis, gain_axis, gain_count, default_gain_axis,
              int(std::size(default_gain_axis)), false);
    s->g_min = s->gain_axis.front().value;
    s->g_max = s->gain_axis.back().value;
    gui::set_pad_all(graph, 0);
    gui::set_bg_color(graph, pal_black);
    gui::set_bg_opa(graph, gui::opa_cover);
    gui::set_border_width(graph, 0);
    gui::set_radius(graph, 3);
    gui::obj_resize(graph, 304, 140);
    if (!change_event_id)
        change_event_id = gui::event_register_id();
    gui::obj_listen(graph, graph_event, gui::ev_all, nullptr);
    // Paused by its first run; every change resumes it.
    s->timer = gui::timer_add(update_timer_cb, 100, graph);
    s->update_pending = 1;
    return graph;
}

void eq_graph_set_change_cb(gui::obj *graph, eq_graph_cb cb, void *user_data)
{
    eq_state *s = state_of(graph);
    if (!s)
        return;
    s->cb = cb;
    s->user = user_data;
}

void eq_graph_set_curve_color(gui::obj *graph, gui::color c)
{
    eq_state *s = state_of(graph);
    if (!s)
        return;
    s->curve_color = c;
    gui::obj_invalidate(graph);
}

// Returns -1 without state or when that cut already exists. The low cut gets id 0 and the high cut
// id 1. An unknown type becomes 0 and a non-finite frequency becomes the off value.
static int add_cut(gui::obj *graph, int kind, double freq, int type)
{
    eq_state *s = state_of(graph);
    if (!s)
        return -1;
    eq_band *&slot = kind == EQ_LOW_CUT ? s->low_cut : s->high_cut;
    if (slot)
        return -1;
    slot = new_filter(graph, s, kind, kind == EQ_LOW_CUT ? 0 : 1);
    slot->type = eq_cut_code_known(type) ? type : 0;
    set_freq(slot, is_num(freq) ? freq : (kind == EQ_LOW_CUT ? EQ_LOW_CUT_OFF : EQ_HIGH_CUT_OFF));
    // Called again so the new filter is marked dirty even when set_freq found no change.
    notify(slot);
    return 0;
}

int eq_graph_add_low_cut(gui::obj *graph, double freq, int type)
{
    return add_cut(graph, EQ_LOW_CUT, freq, type);
}

int eq_graph_add_high_cut(gui::obj *graph, double freq, int type)
{
    return add_cut(graph, EQ_HIGH_CUT, freq, type);
}

// Returns the new band's id. A non-finite frequency becomes 1000, and a non-finite gain or q
// leaves the defaults of 0 and 1.
int eq_graph_add_band(gui::obj *graph, double freq, double gain, double q)
{
    eq_state *s = state_of(graph);
    if (!s)
        return -1;
    eq_band *b = new_filter(graph, s, EQ_PEAK, ++s->band_ids);
    s->bands.push_back(b);
    set_freq(b, is_num(freq) ? freq : 1000);
    set_gain(b, gain);
    eq_band_set_q(b, q);
    notify(b);
    return b->id;
}

eq_band *eq_graph_get_low_cut(gui::obj *graph)
{
    eq_state *s = state_of(graph);
    return s ? s->low_cut : nullptr;
}

eq_band *eq_graph_get_high_cut(gui::obj *graph)
{
    eq_state *s = state_of(graph);
    return s ? s->high_cut : nullptr;
}

// Index in insertion order; out of range gives null.
eq_band *eq_graph_get_band(gui::obj *graph, int index)
{
    eq_state *s = state_of(graph);
    if (!s || index < 0 || index >= int(s->bands.size()))
        return nullptr;
    return s->bands[size_t(index)];
}

int eq_graph_get_band_count(gui::obj *graph)
{
    eq_state *s = state_of(graph);
    return s ? int(s->bands.size()) : 0;
}

void eq_band_set_freq(eq_band *band, double freq)
{
    if (band)
        set_freq(band, freq);
}

void eq_band_set_gain(eq_band *band, double gain)
{
    if (band)
        set_gain(band, gain);
}

void eq_band_set_q(eq_band *band, double q)
{
    if (!band || !is_num(q))
        return;
    q = limit(q, EQ_Q_MIN, EQ_Q_MAX);
    if (hundredths(q) == band->q100)
        return;
    band->q = q;
    band->q100 = hundredths(q);
    notify(band);
}

// Does nothing for the current code or for a code eq_cut_code_known rejects.
void eq_band_set_type(eq_band *band, int code)
{
    if (!band || code == band->type || !eq_cut_code_known(code))
        return;
    band->type = code;
    notify(band);
}

double eq_band_get_freq(const eq_band *band) { return band ? band->freq : 0; }
double eq_band_get_gain(const eq_band *band) { return band ? band->gain : 0; }

// Runs the pending recompute at once. It also pauses the timer, so nothing runs again until the
// next change.
void eq_graph_update_now(gui::obj *graph)
{
    eq_state *s = state_of(graph);
    if (s && s->update_pending)
        update_timer_cb(s->timer);
}

eq_graph_plot eq_graph_get_plot(gui::obj *graph)
{
    eq_state *s = state_of(graph);
    if (!s)
        return eq_graph_plot {};
    return eq_graph_plot {s->x0, s->y0, s->n, s->height, s->zero_row};
}

void eq_graph_handle_centre(gui::obj *graph, const eq_band *band, int32_t *x, int32_t *y)
{
    eq_state *s = state_of(graph);
    gui::point c {0, 0};
    // Without state or band both outputs are 0; x and y are always written.
    if (s && band)
        c = handle_at(graph, s, band);
    *x = c.x;
    *y = c.y;
}

// The summed response at one column, in 0.01 dB; 0 outside the plot.
int eq_graph_sum_at(gui::obj *graph, int column)
{
    eq_state *s = state_of(graph);
    if (!s || column < 0 || column >= s->n)
        return 0;
    return s->sum[size_t(column)];
}

eq_band *eq_graph_get_selected(gui::obj *graph)
{
    eq_state *s = state_of(graph);
    return s ? s->selected : nullptr;
}

// Writes nothing when size <= 0. A peak at 1000 Hz with gain -0.04 rounds to 0 and shows G:0.0.
void eq_band_info_text(const eq_band *band, char *buf, int size)
{
    if (!band || size <= 0)
        return;
    // The frequency reads as its value box does; "OFF" only for a cut filter that is off.
    bool off = band->kind != EQ_PEAK && eq_cut_is_off(band->kind, band->freq);
    const char *f = off ? lang_text("关") : format_freq_hz(band->freq);
    double gain = std::round(band->gain * 10) / 10;
    if (gain == 0)
        gain = 0; // a gain that rounds to zero reads 0.0, not -0.0
    if (band->kind == EQ_PEAK)
        std::snprintf(buf, size_t(size), "F:%s\nG:%.1f\nQ:%.2f", f, gain, band->q);
    else if (off)
        std::snprintf(buf, size_t(size), "%s", f);
    else
        std::snprintf(buf, size_t(size), "F:%s", f);
}
