// Scenes: writing and reading one scene file (JSON text, scramble, every import
// check), and a whole stored scene copied out of the simulated datacenter
// (export: 5941 words, 64 names and the scene name) and written back into it
// (import) over UDP on loopback, on the program's 10 ms transfer steps. Run the
// transfers inside netns-run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/link/link_start.h"
#include "app/overlay.h"
#include "app/protocol/lang.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/xfer.h"
#include "app/scenes/scene_file.h"
#include "app/scenes/scene_xfer.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "platform/resdisk.h"
#include "platform/ring.h"
#include "sim/sim.h"

namespace {

constexpr uint16_t CODE = 0xE002;
constexpr uint8_t VARIANT = 0x3A;

// A scene as a show would hold it: the factory words and named channels.
std::unique_ptr<scene_file_data> show_scene()
{
    static bool ready;
    if (!ready) {
        param_meta_init();
        ready = true;
    }
    auto s = std::make_unique<scene_file_data>();
    s->num = 3;
    std::snprintf(s->name, sizeof s->name, "Matinee");
    fill_defaults(s->words, PARAM_COUNT);
    for (int i = 0; i < SCENE_CHAN_NAMES; i++)
        std::snprintf(s->names[i], sizeof s->names[i], "Channel %d", i + 1);
    return s;
}

// Each iteration prints the scene to freshly allocated text, scrambles it in place and frees it,
// so allocation, printing and scrambling are all timed; file_bytes reports the length of the last
// printed text.
void file_write(benchmark::State &state)
{
    auto scene = show_scene();
    size_t bytes = 0;
    for (auto _ : state) {
        char *text = scene_file_print(*scene, CODE, VARIANT);
        bytes = std::strlen(text);
        scene_scramble(reinterpret_cast<uint8_t *>(text), bytes);
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
    state.counters["file_bytes"] = double(bytes);
}

// The file is printed and scrambled once, outside the timed loop. Each iteration scrambles a fresh
// copy back to text before parsing, because scene_scramble works in place and the stored file must
// stay scrambled for the next iteration.
void file_read(benchmark::State &state)
{
    auto scene = show_scene();
    char *printed = scene_file_print(*scene, CODE, VARIANT);
    std::string file = printed;
    std::free(printed);
    scene_scramble(reinterpret_cast<uint8_t *>(file.data()), file.size());
    // One output buffer is reused by every parse.
    auto out = std::make_unique<scene_file_data>();
    for (auto _ : state) {
        std::string text = file;
        scene_scramble(reinterpret_cast<uint8_t *>(text.data()), text.size());
        if (scene_file_parse(text.data(), text.size(), CODE, VARIANT, out.get()) != SCENE_OK)
            state.SkipWithError("the file does not read back");
    }
    state.counters["file_bytes"] = double(file.size());
}

// ---- the transfers against the simulator

std::counting_semaphore<65536> wakeup(0);
// Wakes loop_pass early; each release lets one wait return at once.
void wake() { wakeup.release(); }

// One pass of the program's loop: wait (at most one transfer step), receive,
// parse and dispatch, the store's tasks, then the toolkit's timers.
void loop_pass(stream_ring *ring)
{
    // Returns as soon as a wake is released, otherwise after 10 ms, so one pass never waits longer
    // than a transfer step.
    wakeup.try_acquire_for(std::chrono::milliseconds(10));
    if (link_receive(ring) > 0)
        store_dispatch_ring(ring);
    sync_loop_pass(link_tick());
    gui::process();
}

struct sim_link {
    sim_state *sim = nullptr;
    std::thread server;
    stream_ring *ring = nullptr;

    // The display, resources, language and fonts are set up once per process; every call resets
    // the store to defaults and the transfer state and starts a new simulator. Returns false if
    // the simulator or link_start fails.
    bool open()
    {
        static bool shown;
        if (!shown) {
            // The overlay and toasts of the transfers need a display and fonts.
            gui::headless_new(1280, 800);
            resdisk_mount();
            lang_register(lang_list);
            lang_select("en");
            fonts_create();
            busy_create();
            shown = true;
        }
        gui::tick_set_source(nullptr);
        device_code = CODE;
        device_variant = VARIANT;
        param_meta_init();
        param_store_init();
        fill_defaults(param_store, PARAM_COUNT);
        xfer_init();

        sim = new sim_state;
        sim_options opts;
        opts.udp_port = 0;
        opts.tcp = false;
        // On failure sim is reset to null so close() neither stops, joins nor deletes it.
        if (!sim_open(sim, opts)) {
            delete sim;
            sim = nullptr;
            return false;
        }
        // The server thread runs until sim_stop in close().
        server = std::thread([s = sim] { sim_run(s); });
        ring = ring_create(1024, false);
        g_store_hooks = {};
        g_store_hooks.now_ms = link_tick;
        g_store_hooks.wakeup = wake;
        link_set_wakeup(wake);
        // Read back after sim_open, because port 0 was asked for and the simulator sets the port
        // it opened.
        link_udp_port = sim->opt.udp_port;
        link_type = LINK_UDP;
        target_ip.store(htonl(INADDR_LOOPBACK));
        return link_start();
    }
    // The simulator must be stopped before the join, or sim_run would not return and join would
    // block.
    void close()
    {
        scene_xfer_reset();
        busy_hide();
        toast_hide();
        link_close();
        // ring is still null when open() failed before creating it.
        if (ring)
            ring_free(ring);
        if (sim) {
            sim_stop(sim);
            server.join();
            sim_close(sim);
            delete sim;
        }
    }
    // Runs loop passes until done() holds or timeout_ms have passed. The unsigned subtraction
    // keeps the elapsed time right across a wrap of link_tick. done() is checked again at the end,
    // so a transfer that finishes on the last pass still counts as finished.
    template <class P> bool run_until(P done, uint32_t timeout_ms)
    {
        uint32_t start = link_tick();
        while (!done() && link_tick() - start < timeout_ms)
            loop_pass(ring);
        return done();
    }
};

// One open link serves every iteration. An export copies scene 3 out; an import writes the printed
// show scene into scene 7. Each waits up to 20 s.
void transfer(benchmark::State &state, bool is_export)
{
    sim_link link;
    if (!link.open()) {
        state.SkipWithError("the simulator or the link cannot start");
        link.close();
        return;
    }
    auto scene = show_scene();
    char *text = scene_file_print(*scene, CODE, VARIANT);
    constexpr int DONE = 4; // the export's words, names and scene name are in
    for (auto _ : state) {
        bool ok;
        if (is_export) {
            ok = scene_export_begin(3) &&
                 link.run_until([] { return scene_export_step() == DONE; }, 20000);
            state.PauseTiming();
            // With the clock paused, the export state is reset so the next iteration starts a new
            // export.
            scene_xfer_reset();
        } else {
            ok = scene_import_text(7, text) &&
                 link.run_until([] { return !scene_import_busy(); }, 20000);
            // Hiding the busy overlay and toasts is left out of the measured time.
            state.PauseTiming();
        }
        busy_hide();
        toast_hide();
        if (!ok)
            state.SkipWithError("the transfer did not finish");
        state.ResumeTiming();
    }
    std::free(text);
    link.close();
}

} // namespace

BENCHMARK(file_write)->Unit(benchmark::kMillisecond);
BENCHMARK(file_read)->Unit(benchmark::kMillisecond);
// Each repetition is one timed transfer over a new simulator and link; only the aggregates of the
// five runs are reported.
BENCHMARK_CAPTURE(transfer, export_udp, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(transfer, import_udp, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
