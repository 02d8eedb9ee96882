// The effects page and the channel information page on the path a user takes.
// Opening the effects page from the brief page: from the tap (the page switch
// and the page's opening with its announcements) to the fully drawn frame and
// its read requests handed to the link. Switching the shown effect return (1 to
// 2 and back), the same way. The channel information page's 50 ms refresh with
// every card's meter moving (25 cards), from the timer to the redrawn frame;
// and the same tick when nothing changed, which must draw nothing (the
// "flushed_px" counter). The whole page tree in the headless display, the
// store at its defaults, a link that only counts bytes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/chinfo_page.h"
#include "app/pages/home.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/timer.h"
#include "page_bench.h"

namespace {

uint32_t now_ms = 1000;
uint64_t sent_bytes;
gui::display *disp;

void setup()
{
    if (disp)
        return;
    disp = page_bench_start([] { return now_ms; },
                            [](const uint8_t *, int n) {
                                sent_bytes += uint64_t(n);
                                return n;
                            });
    navigate_to(root_view, PAGE_BRIEF);
    gui::display_refresh(disp);
}

// The link's passes until the read requests are gone (as the main loop runs them).
void send_reads()
{
    now_ms += SYNC_PERIOD_MS;
    sync_loop_pass(now_ms);
    for (int i = 0; i < 4 && !queue_empty(&read_pending); i++) {
        now_ms += SYNC_PERIOD_MS;
        sync_loop_pass(now_ms);
    }
}

void show_return(unsigned index)
{
    show_channel_page(CH_FX, int(index));
    gui::display_refresh(disp);
    send_reads();
}

void BM_open_efx_page(benchmark::State &state)
{
    setup();
    unsigned index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        navigate_to(g_shell.root, PAGE_BRIEF);
        gui::display_refresh(disp);
        sync_queues_init();
        index ^= 1;
        state.ResumeTiming();
        chan_return_scope scope(ORIGIN_BRIEF, 0);
        show_return(index);
    }
    state.counters["bytes_sent"] =
        benchmark::Counter(double(sent_bytes), benchmark::Counter::kAvgIterations);
}

void BM_switch_efx_return(benchmark::State &state)
{
    setup();
    {
        chan_return_scope scope(ORIGIN_BRIEF, 0);
        show_return(0);
    }
    unsigned index = 0;
    for (auto _ : state) {
        index ^= 1;
        show_return(index);
    }
}

// The output page's channel information for aux 1 (inputs and effect returns:
// 25 cards), the link up and the full read done, so that the meters run.
gui::obj *info_open()
{
    setup();
    {
        chan_return_scope scope(ORIGIN_BRIEF, 0);
        show_channel_page(CH_OUTPUT, 0);
    }
    gui::obj *view = find_view(g_shell.root, PAGE_OUTPUT);
    gui::obj *host = page_of_view(view)->child_at(view, 0);
    gui::obj_show(host, true);
    gui::obj *info = host_show_page(host, PAGE_CHINFO);
    page_select(info, CH_OUTPUT, 0, true);
    link_alive = true;
    read_finished_latch = true;
    now_ms += 100;
    gui::process();
    gui::display_refresh(disp);
    return info;
}

// One refresh period: the timer's tick and the frame it leads to.
void tick()
{
    now_ms += 50;
    gui::process();
    gui::display_refresh(disp);
    sync_queues_init(); // the meter reads would go out; here they are dropped
}

void BM_chinfo_tick_all_meters_moving(benchmark::State &state)
{
    gui::obj *info = info_open();
    int cards = chinfo_card_count(info);
    uint64_t px0 = gui::headless_flushed_pixels(disp);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every meter word a card reads gets a new level.
        // (Levels in dB below full scale, as the meter bytes are signed.)
        k++;
        auto db = [](int x) { return unsigned(uint8_t(int8_t(-1 - x % 60))); };
        for (param_id id = 2; id <= 52; id++)
            param_store[id] = uint16_t(db(k * 7 + id) | db(k * 3 + id) << 8);
        for (param_id id = 2864; id <= 2867; id++)
            param_store[id] = uint16_t(db(k * 5 + id));
        state.ResumeTiming();
        tick();
    }
    state.counters["cards"] = cards;
    state.counters["flushed_px"] = benchmark::Counter(
        double(gui::headless_flushed_pixels(disp) - px0), benchmark::Counter::kAvgIterations);
    gui::obj_show(info->parent, false);
    link_alive = false;
    read_finished_latch = false;
}

void BM_chinfo_tick_nothing_changed(benchmark::State &state)
{
    gui::obj *info = info_open();
    for (param_id id = 2; id <= 52; id++)
        param_store[id] = 0x8080;
    for (param_id id = 2864; id <= 2867; id++)
        param_store[id] = 0x8080;
    for (int i = 0; i < 40; i++) // the meters fall to rest
        tick();
    uint64_t px0 = gui::headless_flushed_pixels(disp);
    for (auto _ : state)
        tick();
    state.counters["flushed_px"] = benchmark::Counter(
        double(gui::headless_flushed_pixels(disp) - px0), benchmark::Counter::kAvgIterations);
    gui::obj_show(info->parent, false);
    link_alive = false;
    read_finished_latch = false;
}

} // namespace

BENCHMARK(BM_open_efx_page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_switch_efx_return)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chinfo_tick_all_meters_moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chinfo_tick_nothing_changed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
