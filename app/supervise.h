// The one-second supervision: panel-lock mask, heartbeat and media polls, and the
// link watch (alive after a code-6 frame, dead 5100 ms after the last one).
#pragma once

#include <cstdint>

constexpr uint32_t SUPERVISE_PERIOD_MS = 1000;
constexpr uint32_t LINK_TIMEOUT_MS = 5100;
constexpr int RECONNECT_SECONDS = 10;

// Creates the timer; supervise_stop removes it.
void supervise_start();
void supervise_stop();
// One run of the timer (tests call it directly).
void supervise_tick();
// A code-6 frame arrived.
void link_keepalive();
// Forget the history (tests).
void supervise_reset();
