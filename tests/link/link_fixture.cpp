/*
 * Support for the link tests: a simulator run on its own thread, a frame builder, a polling wait,
 * a reset of the link globals, and ui_loop, which plays the UI thread's loop. ui_loop sets up a
 * ring, the parameter store and the store hooks, and routes both link and store wakeups to a
 * counting semaphore. Each pass waits on that semaphore, reads the link into the ring, dispatches
 * it to the store and runs one sync step at the current tick. recording_send reaches the most
 * recently built ui_loop through a file-level pointer so it can copy outgoing frames while
 * recording is on.
 */
#include "tests/link/link_fixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <semaphore>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/sync_tasks.h"
#include "platform/link.h"
#include "platform/ring.h"

bool sim_thread::start(const sim_options &opts)
{
    sim = new sim_state;
    // On failure the state is freed and sim stays null, so a later stop does nothing.
    if (!sim_open(sim, opts)) {
        delete sim;
        sim = nullptr;
        return false;
    }
    // The lambda copies the pointer, so the thread never reads the member itself.
    thread = std::thread([s = sim] { sim_run(s); });
    return true;
}

void sim_thread::stop()
{
    if (!sim)
        return;
    sim_stop(sim);
    // sim_stop signals the loop, and join waits for sim_run to return before the state is closed
    // and freed.
    thread.join();
    sim_close(sim);
    delete sim;
    sim = nullptr;
}

std::vector<uint8_t> make_frame(uint8_t code, const std::vector<uint8_t> &payload)
{
    // Sized for the payload plus 5 bytes of framing, then shrunk to the length frame_build
    // reports.
    std::vector<uint8_t> f(payload.size() + 5);
    f.resize(
        (size_t)frame_build(f.data(), (int)f.size(), code, payload.data(), (int)payload.size()));
    return f;
}

bool wait_until(const std::function<bool()> &pred, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        // One last check after the deadline, so a condition met right at the end still counts.
        if (std::chrono::steady_clock::now() > end)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void link_reset()
{
    link_close();
    link_type = LINK_UDP;
    target_ip.store(0);
    trace_tx = trace_rx = false;
    // Defaults: UDP on 8086, TCP to loopback on 8087, no probe port, tracing off, and no clock or
    // wakeup hook.
    link_udp_port = 8086;
    link_probe_port = 0;
    link_tcp_addr = htonl(INADDR_LOOPBACK);
    link_tcp_port = 8087;
    link_set_clock(nullptr);
    link_set_wakeup(nullptr);
}

// Counts wakeups so that a pass waiting in pass() returns early once the link or store signals.
static std::counting_semaphore<65536> wakeup_sem(0);
static void wake() { wakeup_sem.release(); }
static ui_loop *current = nullptr;

static int recording_send(const uint8_t *bytes, int length)
{
    if (current && current->record)
        current->sent.emplace_back(bytes, bytes + length);
    return link_send(bytes, length);
}

ui_loop::ui_loop()
{
    current = this;
    ring = ring_create(1024, false);
    param_store_init();
    fill_defaults(param_store, PARAM_COUNT);
    g_store_hooks = {};
    g_store_hooks.now_ms = link_tick;
    g_store_hooks.wakeup = wake;
    g_store_options = {};
    link_set_wakeup(wake);
    // Drains wakeups left from earlier loops so the first pass does not return early.
    while (wakeup_sem.try_acquire()) {
    }
}

ui_loop::~ui_loop()
{
    link_close();
    g_link = {};
    g_store_hooks = {};
    ring_free(ring);
    current = nullptr;
}

void ui_loop::pass(int wait_ms)
{
    // link_start attaches link_send; the recorder sits in front of it.
    if (g_link.send == link_send)
        g_link.send = recording_send;
    // Waits up to wait_ms, or less if a wakeup arrives.
    wakeup_sem.try_acquire_for(std::chrono::milliseconds(wait_ms));
    passes++;
    // Received bytes pass through the ring to the store dispatch before the sync step runs.
    if (link_receive(ring) > 0)
        store_dispatch_ring(ring);
    sync_loop_pass(link_tick());
}

bool ui_loop::run_until(const std::function<bool()> &pred, int timeout_ms)
{
    uint32_t start = link_tick();
    while (!pred()) {
        // The unsigned subtraction stays correct when link_tick wraps around.
        if (link_tick() - start > (uint32_t)timeout_ms)
            return pred();
        pass();
    }
    return true;
}

void ui_loop::run_for(int ms)
{
    uint32_t start = link_tick();
    while (link_tick() - start < (uint32_t)ms)
        pass();
}
