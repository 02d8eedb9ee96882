// The mixer widgets at meter and fader refresh rates, on a 1280 x 800 headless display:
//   meter_tick_40   40 meters whose values all changed, updated and drawn (budget 1 ms);
//   fader_change    one fader value change, drawn (budget 0.3 ms);
//   strip_meters    a strip whose four meters change: what is redrawn, and that no layout
//                   pass is asked for.
// Counters: allocations per iteration (malloc, calloc and realloc calls while updating and
// drawing), pixels drawn per iteration, and layout requests.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "gui/gui.h"
#include "platform/resdisk.h"

// Counting allocations: the C library's allocator behind thin wrappers.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
}
static uint64_t g_allocs = 0;
extern "C" void *malloc(size_t n)
{
    g_allocs++;
    return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t s)
{
    g_allocs++;
    return __libc_calloc(n, s);
}
extern "C" void *realloc(void *p, size_t n)
{
    g_allocs++;
    return __libc_realloc(p, n);
}

using namespace gui;

namespace {

display *setup()
{
    static display *d = nullptr;
    if (!d) {
        resdisk_mount();
        d = headless_new(1280, 800);
        display_set_default(d);
        set_text_font(screen_active(d), font_get(16));
    }
    obj *fresh = screen_create(d);
    obj *old = screen_active(d);
    screen_load(fresh);
    if (old)
        obj_delete(old);
    set_bg_color(fresh, 0x2104);
    return d;
}

void BM_meter_tick_40(benchmark::State &st)
{
    display *d = setup();
    obj *meters[40];
    for (int i = 0; i < 40; i++) {
        // The meter column of a strip on the layer page: 8 x 300, two per strip.
        meters[i] = meter_create(screen_active(d));
        obj_move_to(meters[i], 20 + i * 30, 200);
        obj_resize(meters[i], 8, 300);
    }
    display_refresh(d);
    int tick = 0;
    uint64_t allocs = 0, pixels = 0;
    for (auto _ : st) {
        tick++;
        uint64_t a0 = g_allocs, p0 = display_get_stats(d).pixels;
        for (int i = 0; i < 40; i++)
            meter_set_value(meters[i], (tick * 7 + i * 13) % 121);
        display_refresh(d);
        allocs += g_allocs - a0;
        pixels += display_get_stats(d).pixels - p0;
    }
    st.counters["allocs_per_tick"] = benchmark::Counter(double(allocs) / double(st.iterations()));
    st.counters["px_per_tick"] = benchmark::Counter(double(pixels) / double(st.iterations()));
}
BENCHMARK(BM_meter_tick_40)->Unit(benchmark::kMicrosecond);

void BM_fader_change(benchmark::State &st)
{
    display *d = setup();
    // A layer-page sized fader with its tick scale.
    obj *f = fader_create(screen_active(d));
    obj_move_to(f, 100, 100);
    obj_resize(f, 130, 420);
    display_refresh(d);
    int i = 0;
    uint64_t pixels = 0;
    for (auto _ : st) {
        uint64_t p0 = display_get_stats(d).pixels;
        fader_set_value(f, float(i++ % 130) - 120.0f);
        display_refresh(d);
        pixels += display_get_stats(d).pixels - p0;
    }
    st.counters["px_per_change"] = benchmark::Counter(double(pixels) / double(st.iterations()));
}
BENCHMARK(BM_fader_change)->Unit(benchmark::kMicrosecond);

void BM_strip_meters(benchmark::State &st)
{
    display *d = setup();
    obj *holder = obj_create(screen_active(d));
    obj_resize(holder, 130, 780);
    obj *s = strip_create(holder);
    strip_set_meter_layout(s, 2);
    display_refresh(d);
    int tick = 0;
    uint64_t pixels = 0, layouts = 0;
    for (auto _ : st) {
        tick++;
        uint64_t p0 = display_get_stats(d).pixels;
        for (int k = 0; k < STRIP_METERS; k++)
            strip_set_meter_value(s, k, (tick * 11 + k * 29) % 101);
        // A layout pass would be asked for through these marks on the strip's ancestors.
        for (obj *o = s; o; o = o->parent)
            layouts += o->layout_dirty | o->children_dirty;
        display_refresh(d);
        pixels += display_get_stats(d).pixels - p0;
    }
    int64_t meter_px = 0;
    for (int k = 0; k < STRIP_METERS; k++)
        meter_px += area_size(strip_meter(s, k)->coords);
    st.counters["layout_requests"] = benchmark::Counter(double(layouts));
    st.counters["px_per_tick"] = benchmark::Counter(double(pixels) / double(st.iterations()));
    st.counters["meter_px"] = benchmark::Counter(double(meter_px));
}
BENCHMARK(BM_strip_meters)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
