// The hardware panel against the simulated mixer over UDP loopback, through the
// program's real main loop (its waits, the toolkit's timers, the link):
//   key_to_led      a panel key press relayed by the simulator (code 96) until the
//                   LED word with the new state is back at the simulator (code 99)
//   fader_to_write  a panel fader move until the simulator holds the new level
//   layer_change    a layer key until all 14 motor positions of the new layer and
//                   its layer LED are at the simulator
// Times are real milliseconds per event; "passes" counts main-loop passes. The
// program runs headless with --take-over-panel. Run inside netns-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/main_loop.h"
#include "app/protocol/param_id.h"
#include "app/protocol/param_store.h"
#include "app/startup.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "platform/resdisk.h"
#include "sim/sim.h"
#include "sim/sim_panel.h"

namespace {

sim_state *sim;
std::thread server;
bool ready;

using clock_type = std::chrono::steady_clock;

// Runs main-loop passes until done() holds (under the simulator's lock) or 2 s
// passed; the passes it took, -1 on a timeout.
template <typename F> int run_until(F done)
{
    auto end = clock_type::now() + std::chrono::seconds(2);
    for (int passes = 0;; passes++) {
        {
            std::lock_guard<std::mutex> g(sim->lock);
            if (done())
                return passes;
        }
        if (clock_type::now() > end)
            return -1;
        main_loop_pass();
    }
}

void command(const char *cmd, const char *args)
{
    std::string reply;
    bool ok;
    std::lock_guard<std::mutex> g(sim->lock);
    sim_panel_command(sim, cmd, args, &reply, &ok);
}

bool start()
{
    if (ready)
        return true;
    sim = new sim_state;
    sim_options opts;
    opts.udp_port = 0;
    opts.tcp = false;
    if (!sim_open(sim, opts))
        return false;
    server = std::thread([] { sim_run(sim); });
    gui::display *d = gui::headless_new(1280, 800);
    gui::display_set_default(d);
    resdisk_mount();
    std::string where = "127.0.0.1:" + std::to_string(sim->opt.udp_port);
    const char *args[] = {"kl57", "-link", "udp", "-connect", where.c_str(), "--take-over-panel"};
    if (app_init(6, const_cast<char **>(args)) != -1)
        return false;
    // The first full read, then the second one the link-up step starts a second later.
    auto end = clock_type::now() + std::chrono::seconds(60);
    while (clock_type::now() < end && !read_finished_latch)
        main_loop_pass();
    auto settle = clock_type::now() + std::chrono::milliseconds(2500);
    while (clock_type::now() < settle)
        main_loop_pass();
    while (clock_type::now() < end && !read_finished_latch)
        main_loop_pass();
    ready = read_finished_latch;
    return ready;
}

void report(benchmark::State &state, double total_ms, long passes, int events)
{
    state.counters["ms_per_event"] = total_ms / events;
    state.counters["passes_per_event"] = double(passes) / events;
}

// What the events of one benchmark added up to.
struct tally {
    double total_ms = 0;
    long passes = 0;
    int events = 0;
};

// Sends one control command to the simulated panel and runs the program's loop
// until `done`; the time goes to the iteration and the tally. False (and the
// benchmark skipped with `error`) when it did not happen within 2 s.
template <typename F>
bool timed_event(benchmark::State &state, tally &t, const char *cmd, const char *args, F done,
                 const char *error)
{
    auto t0 = clock_type::now();
    command(cmd, args);
    int p = run_until(done);
    double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
    if (p < 0) {
        state.SkipWithError(error);
        return false;
    }
    state.SetIterationTime(ms / 1000);
    t.total_ms += ms;
    t.passes += p;
    t.events++;
    return true;
}

void key_to_led(benchmark::State &state)
{
    if (!start()) {
        state.SkipWithError("the program or the simulator did not start");
        return;
    }
    command("key", "59"); // layer 1: key 16 is input 1's mute
    run_until([] { return sim_panel_led(58); });
    tally t;
    for (auto _ : state) {
        bool lit = sim_panel_led(16);
        if (!timed_event(
                state, t, "key", "16", [lit] { return sim_panel_led(16) != lit; },
                "the LED did not change within 2 s"))
            return;
    }
    report(state, t.total_ms, t.passes, t.events);
}

void fader_to_write(benchmark::State &state)
{
    if (!start()) {
        state.SkipWithError("the program or the simulator did not start");
        return;
    }
    command("key", "59");
    run_until([] { return sim_panel_led(58); });
    const param_id in3_fader = 63 + 72 * 2 + 12;
    tally t;
    uint16_t value = 600;
    for (auto _ : state) {
        value = value == 600 ? 900 : 600;
        if (!timed_event(
                state, t, "fader", ("2 " + std::to_string(value)).c_str(),
                [value, in3_fader] { return sim->words[in3_fader] == value; },
                "the write did not arrive within 2 s"))
            return;
    }
    report(state, t.total_ms, t.passes, t.events);
}

void layer_change(benchmark::State &state)
{
    if (!start()) {
        state.SkipWithError("the program or the simulator did not start");
        return;
    }
    tally t;
    int layer = 0;
    for (auto _ : state) {
        layer = layer == 0 ? 1 : 0;
        // What the motors must show: the new layer's fader words (low 14 bits).
        uint16_t expect[14];
        {
            std::lock_guard<std::mutex> g(sim->lock);
            // Layer 2: inputs 14..20, then the pairs 27, 29 and 33, three empty slots.
            static const int second[13] = {13, 14, 15, 16, 17, 18, 19, 26, 28, 32, -1, -1, -1};
            for (int p = 0; p < 13; p++) {
                int index = layer == 0 ? p : second[p];
                expect[p] = index >= 0 ? uint16_t(sim->words[63 + 72 * index + 12] & 0x3FFF) : 0;
            }
            expect[13] = uint16_t(sim->words[4634] & 0x3FFF);
        }
        auto arrived = [&expect, layer] {
            if (!sim_panel_led(58 + layer) || sim_panel_led(58 + (1 - layer)))
                return false;
            for (int i = 0; i < 14; i++)
                if (sim_panel_position(i) != expect[i])
                    return false;
            return true;
        };
        if (!timed_event(state, t, "key", layer == 0 ? "59" : "60", arrived,
                         "the positions and LEDs did not arrive within 2 s"))
            return;
    }
    report(state, t.total_ms, t.passes, t.events);
}

} // namespace

BENCHMARK(key_to_led)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(fader_to_write)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(layer_change)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sim) {
        sim_stop(sim);
        if (server.joinable())
            server.join();
    }
    return 0;
}
