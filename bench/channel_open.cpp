// Opening a channel page: from the tap (the page switch and the page's opening
// with its announcements) to the fully drawn frame and its read requests handed
// to the link. Then, on the open input page, an EQ handle drag from the pointer
// event to the redrawn page (the writes, the selector box and the curve), and a
// character typed into the name's text entry to the frame that shows it. The
// whole page tree in the headless display, the store at its defaults, a link
// that only counts bytes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/home.h"
#include "app/pages/placeholders.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/eq_graph.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/indev.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/resdisk.h"

#include "page_bench.h"
#include "platform/text_edit.h"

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

void open_page(benchmark::State &state, unsigned kind, page_id id)
{
    setup();
    unsigned index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        navigate_to(g_shell.root, PAGE_BRIEF);
        gui::display_refresh(disp);
        sync_queues_init();
        index = (index + 1) % (kind == CH_INPUT ? INPUT_COUNT : OUTPUT_COUNT);
        state.ResumeTiming();

        {
            chan_return_scope scope(ORIGIN_BRIEF, 0);
            navigate_to(g_shell.root, id);
            page_select(g_shell.root, int(kind), int(index), true);
        }
        gui::display_refresh(disp);
        now_ms += SYNC_PERIOD_MS;
        sync_loop_pass(now_ms);
        for (int i = 0; i < 4 && !queue_empty(&read_pending); i++) {
            now_ms += SYNC_PERIOD_MS;
            sync_loop_pass(now_ms);
        }
    }
    state.counters["bytes_sent"] =
        benchmark::Counter(double(sent_bytes), benchmark::Counter::kAvgIterations);
}

// Input 3 shown, drawn, its reads gone.
chan_page *input_page_open()
{
    setup();
    {
        chan_return_scope scope(ORIGIN_BRIEF, 0);
        navigate_to(g_shell.root, PAGE_INPUT);
        page_select(g_shell.root, CH_INPUT, 2, true);
    }
    now_ms += 200;
    gui::process();
    gui::display_refresh(disp);
    sync_queues_init();
    return input_page_state;
}

void BM_eq_drag_on_input_page(benchmark::State &state)
{
    chan_page *p = input_page_open();
    eq_band *b = eq_graph_get_band(p->graph, 1);
    int32_t x, y;
    eq_graph_handle_centre(p->graph, b, &x, &y);
    gui::indev *ptr = gui::headless_pointer(disp);
    gui::headless_touch(disp, x, y, true);
    gui::indev_read(ptr);
    int k = 0;
    for (auto _ : state) {
        gui::coord d = (k++ % 40) - 20;
        gui::headless_touch(disp, x + 2 * d, y + d, true);
        gui::indev_read(ptr);
        eq_graph_update_now(p->graph);
        gui::display_refresh(disp);
    }
    gui::headless_touch(disp, x, y, false);
    gui::indev_read(ptr);
    gui::display_refresh(disp);
    sync_queues_init();
}

void BM_type_character(benchmark::State &state)
{
    chan_page *p = input_page_open();
    gui::obj *bar = strip_part_obj(p->strip, STRIP_PART_NAME);
    gui::layout_update(disp);
    gui::point at {(bar->coords.x1 + bar->coords.x2) / 2, (bar->coords.y1 + bar->coords.y2) / 2};
    gui::indev *ptr = gui::headless_pointer(disp);
    gui::headless_touch(disp, at.x, at.y, true);
    gui::indev_read(ptr);
    gui::headless_touch(disp, at.x, at.y, false);
    gui::indev_read(ptr);
    gui::display_refresh(disp);
    if (!text_edit_active()) {
        state.SkipWithError("the name's text entry did not open");
        return;
    }
    text_edit_control(8); // the selected name goes
    gui::display_refresh(disp);
    int typed = 0;
    for (auto _ : state) {
        if (typed == 24) {
            state.PauseTiming();
            for (; typed > 0; typed--)
                text_edit_control(8);
            gui::display_refresh(disp);
            state.ResumeTiming();
        }
        text_edit_type(typed % 2 ? "a" : "W");
        typed++;
        gui::display_refresh(disp);
    }
    text_edit_cancel();
    gui::display_refresh(disp);
}

void BM_open_input_page(benchmark::State &state) { open_page(state, CH_INPUT, PAGE_INPUT); }
void BM_open_output_page(benchmark::State &state) { open_page(state, CH_OUTPUT, PAGE_OUTPUT); }

} // namespace

BENCHMARK(BM_open_input_page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open_output_page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_eq_drag_on_input_page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_type_character)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
