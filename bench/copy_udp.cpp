// A copy of input 1 to 19 inputs (1368 parameter writes) over UDP to the
// simulated mixer in-process: from the copy to the moment the acknowledgement
// watch holds every pair acknowledged (the page shows "Copy finished!" then,
// when the store's write queue runs empty). The program's loop without the toolkit:
// wait, receive, parse and dispatch, the store's tasks. Run inside netns-run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <semaphore>
#include <thread>

#include "app/link/link_start.h"
#include "app/pages/copy_page.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/write_watch.h"
#include "platform/link.h"
#include "platform/ring.h"
#include "sim/sim.h"

namespace {

std::counting_semaphore<65536> wakeup(0);
void wake() { wakeup.release(); }

void loop_pass(stream_ring *ring)
{
    wakeup.try_acquire_for(std::chrono::milliseconds(20));
    if (link_receive(ring) > 0)
        store_dispatch_ring(ring);
    sync_loop_pass(link_tick());
}

void BM_copy_19_inputs_udp(benchmark::State &state)
{
    auto *sim = new sim_state;
    sim_options opts;
    opts.udp_port = 0;
    opts.tcp = false;
    if (!sim_open(sim, opts)) {
        state.SkipWithError("the simulator cannot bind a port");
        delete sim;
        return;
    }
    std::thread server([sim] { sim_run(sim); });
    stream_ring *ring = ring_create(1024, false);
    g_store_hooks = {};
    g_store_hooks.now_ms = link_tick;
    g_store_hooks.wakeup = wake;
    link_set_wakeup(wake);
    link_udp_port = sim->opt.udp_port;
    link_type = LINK_UDP;
    target_ip.store(htonl(INADDR_LOOPBACK));
    link_start();
    param_store_init();
    fill_defaults(param_store, PARAM_COUNT);

    unsigned targets[19];
    for (unsigned i = 0; i < 19; i++)
        targets[i] = i + 1;
    write_watch_counts c {};
    int passes = 0;
    uint16_t v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Input 1 changes every round, so every pair is a new value.
        v++;
        for (param_code k = 0; k < 72; k++)
            param_store[id_of(CH_INPUT, 0, k)] = uint16_t(v * 100 + k);
        ring_clear(ring);
        state.ResumeTiming();

        uint32_t start = link_tick();
        write_watch_start();
        copy_channels(COPY_INPUTS, 0, targets, 19);
        write_watch_stop_recording();
        passes = 0;
        do {
            loop_pass(ring);
            passes++;
            c = write_watch_count();
        } while (c.waiting > 0 && link_tick() - start < 10000);
        if (c.acked != 1368)
            state.SkipWithError("not every pair was acknowledged");
    }
    state.counters["passes"] = passes;
    state.counters["acked"] = c.acked;

    link_close();
    ring_free(ring);
    sim_stop(sim);
    server.join();
    sim_close(sim);
    delete sim;
}

} // namespace

BENCHMARK(BM_copy_19_inputs_udp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
