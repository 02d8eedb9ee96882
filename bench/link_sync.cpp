// The full read over loopback: from the first read request to the read-finished
// step, the whole mirror (5941 words) read from the simulated datacenter over UDP
// and over TCP. The passes are the program's own (main_loop_pass with its wait on
// the loop's semaphore), so what holds the loop back holds this figure back too;
// bench/full_read.sh measures the same from outside the real program. Run inside
// netns-run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <thread>

#include "app/app_state.h"
#include "app/link/link_start.h"
#include "app/main_loop.h"
#include "app/protocol/frame.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/sync_tasks.h"
#include "platform/link.h"
#include "platform/ring.h"
#include "sim/sim.h"

namespace {

void loop_pass() { main_loop_pass(); }

void full_read(benchmark::State &state, int type)
{
    auto *sim = new sim_state;
    sim_options opts;
    opts.udp_port = 0;
    opts.tcp_port = 0;
    opts.tcp = type == LINK_TCP;
    if (!sim_open(sim, opts)) {
        state.SkipWithError("the simulator cannot bind a port");
        delete sim;
        return;
    }
    std::thread server([sim] { sim_run(sim); });
    main_loop_init();
    stream_ring *ring = rx_ring;
    g_store_hooks = {};
    g_store_hooks.now_ms = tick_ms;
    g_store_hooks.wakeup = request_main_wakeup;
    link_set_wakeup(request_main_wakeup);
    app_ready = true;
    link_udp_port = sim->opt.udp_port;
    link_tcp_port = sim->opt.tcp_port;
    link_type = type;
    target_ip.store(htonl(INADDR_LOOPBACK));
    link_start();
    uint32_t start = link_tick();
    while (type == LINK_TCP && link_tcp_state(nullptr) != 2 && link_tick() - start < 5000)
        loop_pass();

    int passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        param_store_init();
        fill_defaults(param_store, PARAM_COUNT);
        ring_clear(ring);
        state.ResumeTiming();

        full_reread();
        start = link_tick();
        passes = 0;
        while (!read_finished_latch && link_tick() - start < 10000) {
            loop_pass();
            passes++;
        }
        if (!read_finished_latch)
            state.SkipWithError("the full read did not finish");
    }
    state.counters["passes"] = passes;

    link_close();
    sim_stop(sim);
    server.join();
    sim_close(sim);
    delete sim;
}

} // namespace

BENCHMARK_CAPTURE(full_read, udp, LINK_UDP)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(full_read, tcp, LINK_TCP)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
