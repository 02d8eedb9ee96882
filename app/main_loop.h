// The single main loop: one pass waits at most 20 ms for the receivers, runs the
// toolkit, moves received bytes into the stream ring, cuts and dispatches the
// frames, runs the store's tasks and the media scanner step.
#pragma once

#include <cstdint>

struct stream_ring;

constexpr int STREAM_RING_SIZE = 1024;
constexpr uint32_t MAIN_WAIT_MS = 20;

// The ring the parser reads from (created by main_loop_init).
extern stream_ring *rx_ring;

// Creates the stream ring and forgets the task history; false without memory.
bool main_loop_init();
void main_loop_pass();
