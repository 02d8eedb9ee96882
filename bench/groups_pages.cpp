// The DCA page opened from the layer page (the tap's show_channel_page to the
// drawn frame, with the refresh of its tiles) and the mute group page shown
// (navigation to the drawn frame, with its names and refresh). The whole page
// tree in the headless 1280 x 800 display, the store at its defaults, a link
// that only counts bytes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/page.h"
#include "app/pages/dca_page.h"
#include "app/pages/home.h"
#include "app/pages/mute_group_page.h"
#include "app/protocol/sync_queues.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/timer.h"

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

// The toolkit's deferred calls (the page's refresh) and the frame.
void settle()
{
    now_ms += 20;
    gui::process();
    gui::display_refresh(disp);
}

void BM_dca_page_open(benchmark::State &state)
{
    setup();
    int d = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select_layer(2);
        settle();
        sync_queues_init();
        state.ResumeTiming();
        d = (d + 1) % 4;
        show_channel_page(CH_DCA, d);
        settle();
    }
    if (!dca_page_tile(0))
        state.SkipWithError("no DCA page");
}

void BM_mute_group_page_show(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        state.PauseTiming();
        select_layer(0);
        settle();
        sync_queues_init();
        state.ResumeTiming();
        navigate_to(g_shell.root, PAGE_SET_MUTE_GROUP);
        settle();
    }
    if (!mute_group_page_select_all())
        state.SkipWithError("no mute group page");
}

} // namespace

BENCHMARK(BM_dca_page_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mute_group_page_show)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
