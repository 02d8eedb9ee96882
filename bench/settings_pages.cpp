// The settings hub: opening it from the top bar's SYSTEM button (to the drawn
// frame, the system page's request sent), switching between its pages by their
// menu rows, and dragging the network page's hotspot list of 200 names, one
// frame per 16 ms step of the toolkit's clock, with the slowest frame reported.
// The whole page tree in the headless 1280 x 800 display, the store at its
// defaults, a link that only counts bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "app/pages/home.h"
#include "app/pages/settings.h"
#include "app/pending.h"
#include "app/protocol/frame.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/text_msg.h"
#include "app/ui_common.h"
#include "bench/page_bench.h"
#include "gui/event.h"
#include "gui/headless.h"
#include "gui/obj.h"
#include "gui/scroll.h"

namespace {

uint32_t now_ms = 1000;
gui::display *disp;

void setup()
{
    if (disp)
        return;
    disp = page_bench_start([] { return now_ms; }, [](const uint8_t *, int n) { return n; });
    settings_hooks_install();
    select_layer(0);
    gui::display_refresh(disp);
}

void tap(gui::obj *o)
{
    gui::obj_send(o, gui::ev_short_clicked);
    gui::obj_send(o, gui::ev_clicked);
}

void step(uint32_t ms)
{
    now_ms += ms;
    gui::process();
    gui::display_refresh(disp);
}

// From the layer page, SYSTEM: the hub with the scene page, drawn.
void BM_settings_open(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        state.PauseTiming();
        navigate(root_view, PAGE_LAYER, true);
        step(20);
        state.ResumeTiming();
        navigate(root_view, PAGE_SETTING, true);
        gui::display_refresh(disp);
    }
}

// One menu row after the other (system, network, language, mode), each to its
// drawn frame.
void BM_settings_switch(benchmark::State &state)
{
    setup();
    navigate(root_view, PAGE_SETTING, true);
    step(20);
    const int pages[] = {PAGE_SET_SYS, PAGE_NETWORK, PAGE_SET_LANG, PAGE_SET_SCENE};
    int n = 0;
    for (auto _ : state) {
        tap(setting_row(pages[n++ % 4]));
        gui::display_refresh(disp);
        state.PauseTiming();
        sync_queues_init();
        state.ResumeTiming();
    }
}

// 200 names in the hotspot list; a finger drags it up and down, 8 px per 16 ms.
void BM_hotspot_list_drag(benchmark::State &state)
{
    setup();
    navigate(root_view, PAGE_SETTING, true);
    tap(setting_row(PAGE_NETWORK));
    step(20);
    network_show_value("WIFI_MODE", "sta");
    tap(network_part(NET_STATUS));
    std::vector<uint8_t> payload = {25};
    for (int i = 0; i < 25; i++) {
        std::string name = "Hotspot-" + std::to_string(i);
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
    }
    for (int k = 0; k < 8; k++)
        on_wifi_list(payload.data(), int(payload.size()));
    step(20);
    // Wall time per frame and this thread's CPU time per frame: on a shared
    // machine the wall time also holds the waits for a core.
    double slowest = 0, slowest_cpu = 0;
    int frames = 0, over_16 = 0, scrolled = 0;
    auto cpu_ms = [] {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        for (int dir : {-1, 1}) {
            gui::coord y = dir < 0 ? 580 : 280;
            headless_touch(disp, 744, y, true);
            step(16);
            for (int i = 0; i < 36; i++) {
                y = gui::coord(y + 8 * dir);
                auto t0 = std::chrono::steady_clock::now();
                double c0 = cpu_ms();
                headless_touch(disp, 744, y, true);
                step(16);
                double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                slowest = std::max(slowest, ms);
                slowest_cpu = std::max(slowest_cpu, cpu_ms() - c0);
                over_16 += ms > 16.0;
                frames++;
            }
            headless_touch(disp, 744, y, false);
            step(16);
            if (dir < 0) // how far the drag moved the list (0: it never scrolled)
                scrolled = std::max(scrolled, int(gui::obj_scroll_top(network_part(NET_LIST))));
        }
    }
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["slowest_frame_cpu_ms"] = slowest_cpu;
    state.counters["frames_over_16ms"] = over_16;
    state.counters["frames"] = frames;
    state.counters["entries"] = network_list_count();
    state.counters["scrolled_px"] = scrolled;
}

} // namespace

BENCHMARK(BM_settings_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_settings_switch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hotspot_list_drag)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
