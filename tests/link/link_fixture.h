// The simulator on its own thread, and a small main loop (receive -> ring ->
// frame parser -> store dispatch -> periodic tasks) for the link tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "sim/sim.h"

struct stream_ring;

// A simulator serving on free ports (or the given ones) until stop().
struct sim_thread {
    sim_state *sim = nullptr;
    std::thread thread;
    bool start(const sim_options &opts);
    void stop();
    ~sim_thread() { stop(); }
    uint16_t udp_port() const { return sim->opt.udp_port; }
    uint16_t tcp_port() const { return sim->opt.tcp_port; }
};

std::vector<uint8_t> make_frame(uint8_t code, const std::vector<uint8_t> &payload);

// Checks pred() about every millisecond until it holds or timeout_ms passed;
// returns pred(). The way tests wait for another thread or the network.
bool wait_until(const std::function<bool()> &pred, int timeout_ms);

// Resets the link's globals and closes any open transport.
void link_reset();

// The program's side in miniature: the store over the real link.
struct ui_loop {
    stream_ring *ring = nullptr;
    int passes = 0;
    // Every frame handed to the link, in order (filled through the send hook).
    std::vector<std::vector<uint8_t>> sent;
    bool record = false;

    ui_loop();
    ~ui_loop();
    // One pass: wait up to wait_ms for the receiver, receive, parse and dispatch,
    // then the store's edge checks and tasks.
    void pass(int wait_ms = 20);
    // Passes until pred() holds or timeout_ms passed; returns pred().
    bool run_until(const std::function<bool()> &pred, int timeout_ms);
    void run_for(int ms);
};
