// The layer page: a full redraw of the page, switching from one layer to the
// next (select_layer to the drawn frame, with the panel's announcements), and
// one meter tick with every meter of the shown panel changing. The whole page
// tree in the headless 1280 x 800 display, the store at its defaults, a link
// that only counts bytes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/home.h"
#include "app/pages/layer_page.h"
#include "app/pages/placeholders.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/shell_hooks.h"
#include "app/widgets/channel_strip.h"
#include "gui/display.h"
#include "gui/headless.h"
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
    select_layer(0);
    gui::display_refresh(disp);
}

void BM_layer_full_redraw(benchmark::State &state)
{
    setup();
    select_layer(0);
    gui::display_refresh(disp);
    for (auto _ : state) {
        gui::obj_invalidate(gui::screen_active(disp));
        gui::display_refresh(disp);
    }
}

void BM_layer_switch(benchmark::State &state)
{
    setup();
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % layer_count;
        select_layer(n);
        gui::display_refresh(disp);
        state.PauseTiming();
        sync_queues_init();
        state.ResumeTiming();
    }
}

// Every meter word of the shown panel moves, then one display tick (20 ms of
// the toolkit's timers) and the frame it draws.
void BM_layer_meter_tick(benchmark::State &state)
{
    setup();
    select_layer(0);
    link_alive = true;
    status_table[STATUS_READ_COMPLETE] = 1;
    gui::display_refresh(disp);
    uint8_t level = 0;
    for (auto _ : state) {
        level = uint8_t(level + 37);
        for (param_id id = 2; id <= 18; id++)
            param_store[id] =
                uint16_t(uint8_t(-int(level % 60)) << 8 | uint8_t(-int((level + 20) % 60)));
        now_ms += 20;
        gui::process();
        gui::display_refresh(disp);
        state.PauseTiming();
        sync_queues_init();
        state.ResumeTiming();
    }
    // What the last tick showed on input 1 (0 would mean the meters never ran).
    state.counters["meter_in1"] = strip_get_meter_value(layer_page_strip(0), 0);
    link_alive = false;
    status_table[STATUS_READ_COMPLETE] = 0;
}

} // namespace

BENCHMARK(BM_layer_full_redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_layer_switch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_layer_meter_tick)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
