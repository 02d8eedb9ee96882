// The mixer graphs on a 1280 x 800 headless display: EQ recomputation after a
// change of every filter, a full EQ redraw, a handle drag from the pointer event
// to the redrawn curve, and the dynamics and gate graph redraws.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/widgets/dyn_graph.h"
#include "app/widgets/eq_graph.h"
#include "app/widgets/gate_graph.h"
#include "gui/gui.h"

using namespace gui;

namespace {

uint32_t now_ms = 1000;
uint32_t clock_fn() { return now_ms; }

struct scene {
    display *disp = nullptr;
    obj *eq = nullptr;
};

// A channel page's EQ graph at a generous size, with every filter active.
scene &eq_scene()
{
    static scene sc;
    if (sc.disp)
        return sc;
    tick_set_source(clock_fn);
    static font *f = font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14);
    if (f)
        font_set_default(f);
    sc.disp = headless_new(1280, 800);
    display_set_default(sc.disp);
    sc.eq = eq_graph_create(screen_active(sc.disp), nullptr, 0, nullptr, 0);
    set_bg_color(sc.eq, 0x2966);
    obj_resize(sc.eq, 1000, 360);
    obj_move_to(sc.eq, 100, 100);
    eq_graph_set_curve_color(sc.eq, 0xFD20);
    eq_graph_add_low_cut(sc.eq, 80, 26);
    eq_graph_add_high_cut(sc.eq, 12000, 27);
    eq_graph_add_band(sc.eq, 120, -4.5, 1.2);
    eq_graph_add_band(sc.eq, 900, 3, 0.7);
    eq_graph_add_band(sc.eq, 3000, -2, 4);
    eq_graph_add_band(sc.eq, 9000, 6, 1.5);
    layout_update(sc.disp);
    now_ms += 200;
    process();
    display_refresh(sc.disp);
    return sc;
}

void BM_eq_recompute(benchmark::State &st)
{
    scene &sc = eq_scene();
    int k = 0;
    for (auto _ : st) {
        double d = (k++ & 1) ? 1.01 : 1.0; // every filter changes
        eq_band_set_freq(eq_graph_get_low_cut(sc.eq), 80 * d);
        eq_band_set_freq(eq_graph_get_high_cut(sc.eq), 12000 * d);
        for (int i = 0; i < eq_graph_get_band_count(sc.eq); i++)
            eq_band_set_freq(eq_graph_get_band(sc.eq, i), 500 * (i + 1) * d);
        eq_graph_update_now(sc.eq);
    }
    display_refresh(sc.disp);
}
BENCHMARK(BM_eq_recompute)->Unit(benchmark::kMillisecond);

void BM_eq_full_redraw(benchmark::State &st)
{
    scene &sc = eq_scene();
    for (auto _ : st) {
        obj_invalidate(sc.eq);
        display_refresh(sc.disp);
    }
}
BENCHMARK(BM_eq_full_redraw)->Unit(benchmark::kMillisecond);

// Pointer event on a held band handle, the recomputation it schedules, and the
// refresh that shows the new curve.
void BM_eq_handle_drag(benchmark::State &st)
{
    scene &sc = eq_scene();
    eq_band *b = eq_graph_get_band(sc.eq, 1);
    int32_t x, y;
    eq_graph_handle_centre(sc.eq, b, &x, &y);
    indev *ptr = headless_pointer(sc.disp);
    headless_touch(sc.disp, x, y, true);
    indev_read(ptr);
    int k = 0;
    for (auto _ : st) {
        coord dx = (k++ % 40) - 20;
        headless_touch(sc.disp, x + dx, y + dx / 2, true);
        indev_read(ptr);
        eq_graph_update_now(sc.eq);
        display_refresh(sc.disp);
    }
    headless_touch(sc.disp, x, y, false);
    indev_read(ptr);
    display_refresh(sc.disp);
}
BENCHMARK(BM_eq_handle_drag)->Unit(benchmark::kMillisecond);

// The input dynamics page's two graphs, larger than the page shows them.
obj *dyn_scene(bool gate)
{
    scene &sc = eq_scene();
    static obj *graphs[2];
    obj *&g = graphs[gate ? 1 : 0];
    if (g)
        return g;
    g = gate ? gate_graph_create(screen_active(sc.disp), nullptr, 0, nullptr, 0)
             : dyn_graph_create(screen_active(sc.disp), nullptr, 0, nullptr, 0);
    obj_resize(g, 320, 320); // below the EQ graph
    obj_move_to(g, gate ? 20 : 460, 470);
    layout_update(sc.disp);
    display_refresh(sc.disp);
    return g;
}

void BM_dyn_redraw(benchmark::State &st)
{
    obj *g = dyn_scene(false);
    scene &sc = eq_scene();
    int k = 0;
    for (auto _ : st) {
        dyn_graph_set_threshold(g, -60 + (k++ % 50));
        display_refresh(sc.disp);
    }
}
BENCHMARK(BM_dyn_redraw)->Unit(benchmark::kMillisecond);

void BM_gate_redraw(benchmark::State &st)
{
    obj *g = dyn_scene(true);
    scene &sc = eq_scene();
    int k = 0;
    for (auto _ : st) {
        gate_graph_set_threshold(g, float(-70 + (k++ % 60)));
        display_refresh(sc.disp);
    }
}
BENCHMARK(BM_gate_redraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
