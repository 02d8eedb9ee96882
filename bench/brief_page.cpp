// The brief page on a 1280 x 800 headless display, the whole page tree at the
// store's defaults with the link taken as up and read:
//   - a full redraw of the screen with the brief page shown;
//   - one meter display tick with every meter changing, and its redraw;
//   - a meter tick with the levels at rest (it must draw nothing);
//   - a page switch from a tap on the top bar to the new page drawn (HOME from
//     the layer page, and LAYER1 from the brief page).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/brief_page.h"
#include "app/pages/home.h"
#include "app/pages/placeholders.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/resdisk.h"

#include "page_bench.h"

namespace {

uint32_t now_ms = 1000;
gui::display *disp;

void setup()
{
    if (disp)
        return;
    disp = page_bench_start([] { return now_ms; }, [](const uint8_t *, int n) { return n; });
    navigate_to(root_view, PAGE_BRIEF);
    link_alive = true;
    status_table[STATUS_READ_COMPLETE] = 1;
    gui::display_refresh(disp);
}

void run(uint32_t ms)
{
    for (uint32_t t = 0; t < ms; t += 5) {
        now_ms += 5;
        gui::process();
    }
}

// Every meter word of the page at one level (dB) for both bytes.
void set_meters(int db)
{
    uint16_t w = uint16_t(uint8_t(int8_t(db)) << 8 | uint8_t(int8_t(db)));
    for (param_id id = 2; id <= 18; id++)
        param_store[id] = w;
    for (param_id id = 2854; id <= 2867; id++)
        param_store[id] = w;
}

void BM_brief_full_redraw(benchmark::State &state)
{
    setup();
    navigate_to(root_view, PAGE_BRIEF);
    gui::display_refresh(disp);
    for (auto _ : state) {
        gui::display_invalidate(disp, nullptr);
        gui::display_refresh(disp);
    }
}

void BM_brief_meter_tick_all_changing(benchmark::State &state)
{
    setup();
    navigate_to(root_view, PAGE_BRIEF);
    gui::display_refresh(disp);
    // Up to -6 dB, then down: each tick every meter moves (up at once, or down 5).
    bool high = false;
    uint64_t areas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        high = !high;
        set_meters(high ? -6 : -60);
        uint32_t before = gui::display_get_stats(disp).areas;
        state.ResumeTiming();
        brief_meter_tick();
        gui::display_refresh(disp);
        state.PauseTiming();
        areas += gui::display_get_stats(disp).areas - before;
        state.ResumeTiming();
    }
    state.counters["areas_per_tick"] =
        benchmark::Counter(double(areas), benchmark::Counter::kAvgIterations);
}

void BM_brief_meter_tick_only(benchmark::State &state)
{
    setup();
    navigate_to(root_view, PAGE_BRIEF);
    gui::display_refresh(disp);
    bool high = false;
    for (auto _ : state) {
        state.PauseTiming();
        high = !high;
        set_meters(high ? -6 : -60);
        state.ResumeTiming();
        brief_meter_tick();
        state.PauseTiming();
        gui::display_refresh(disp);
        state.ResumeTiming();
    }
}

void BM_brief_meter_tick_at_rest(benchmark::State &state)
{
    setup();
    navigate_to(root_view, PAGE_BRIEF);
    set_meters(-20);
    for (int i = 0; i < 40; i++)
        brief_meter_tick();
    gui::display_refresh(disp);
    uint32_t before = gui::display_get_stats(disp).refreshes;
    for (auto _ : state) {
        brief_meter_tick();
        gui::display_refresh(disp);
    }
    state.counters["refreshes_at_rest"] = double(gui::display_get_stats(disp).refreshes - before);
}

// A tap at (x, y) as the pointer reads it, and the frame drawn after it.
void tap(int x, int y)
{
    gui::headless_touch(disp, x, y, true);
    run(30);
    gui::headless_touch(disp, x, y, false);
    run(30);
    gui::display_refresh(disp);
}

void BM_page_switch_tap(benchmark::State &state, bool to_brief)
{
    setup();
    gui::layout_update(disp);
    auto *layer1 = static_cast<gui::obj *>(layer_table[0].button);
    int lx = (layer1->coords.x1 + layer1->coords.x2) / 2,
        ly = (layer1->coords.y1 + layer1->coords.y2) / 2;
    const int hx = 56, hy = 32; // HOME
    for (auto _ : state) {
        state.PauseTiming();
        if (to_brief)
            tap(lx, ly);
        else
            tap(hx, hy);
        state.ResumeTiming();
        if (to_brief)
            tap(hx, hy);
        else
            tap(lx, ly);
    }
}

void BM_page_switch_home_to_brief(benchmark::State &state) { BM_page_switch_tap(state, true); }
void BM_page_switch_layer1(benchmark::State &state) { BM_page_switch_tap(state, false); }

} // namespace

BENCHMARK(BM_brief_full_redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_brief_meter_tick_all_changing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_brief_meter_tick_only)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_brief_meter_tick_at_rest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_page_switch_home_to_brief)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_page_switch_layer1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
