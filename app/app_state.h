// Process-wide state of the application shell, read and written by the other
// modules under these names. Everything here belongs to the main thread except
// the wake-up semaphore, which receiver threads release.
#pragma once

#include <cstdint>

// Set at start by any factory switch; never changes afterwards.
extern bool factory_mode;
// Set at start from ./nativecfg.ini; never changes afterwards.
extern bool debug_mode;
// The model: window title, default device name, system page.
extern const char *const model_text; // "KL57"
extern uint16_t device_code;
extern uint8_t device_variant;
// A datacenter answered on this computer at start.
extern bool local_device;

// Link watch (supervision timer).
extern bool link_alive;
extern uint32_t last_rx_tick;
extern bool prev_alive;
extern int reconnect_countdown;

extern bool heartbeat_enabled;
extern int log_level;
extern bool app_ready;
extern bool quit_requested;

// Debug options of the start dialog that the store does not keep itself
// (disable_spectrum, take_over_panel and print_friendly_writes live in
// g_store_options).
extern bool disable_online_lock;
extern bool disable_reconnect;

// Monotonic milliseconds (the toolkit's clock).
uint32_t tick_ms();

// The main loop's counting semaphore (at most 65536 pending releases).
void request_main_wakeup();
// Waits until a release or until `ms` passed; true when woken by a release.
bool main_wakeup_wait(uint32_t ms);
