// The store's background tasks. The main loop runs sync_read_task on every pass
// and sync_periodic_tasks on every pass that starts 20 ms or more after the
// previous periodic run; sync_loop_pass does that whole part of a loop pass.
#pragma once

#include <cstdint>

constexpr int SYNC_BATCH = 60; // items per frame and per pass
constexpr uint32_t SYNC_PERIOD_MS = 20;

// Read requests (code 6), only while reads are queued. `counted`: whether this
// pass counts for the retry countdowns (sync_loop_pass decides; see sync_queues.h).
void sync_read_task(bool counted = true);
// A code 6 answer arrived: one read frame less in flight (the read task keeps a few
// frames in flight and sends more as answers come).
void sync_read_answered();
// True when a code 6 answer arrived less than `within` ms before `now`.
bool sync_answer_heard(uint32_t now, uint32_t within);
// In this order: parameter writes, panel values, scene call, scene save, scene
// name requests, scene name writes, channel name requests, channel name writes.
void sync_periodic_tasks();
// Parameter writes (code 3). Between counted passes (`counted` false) only writes
// never sent go out, and no retry or readback is counted down.
void sync_write_task(bool counted = true);
void sync_panel_task();
void sync_scene_call_task();
void sync_scene_save_task();
void sync_scene_name_task();
void sync_scene_rename_task();
void sync_chan_name_task();
void sync_chan_rename_task();

// The falling edges of the read and send flags: read finished, copy done.
void sync_edge_checks();
// The read-finished step (runs once per full read; needs the read complete).
void sync_read_finished();
// The store's timers (the 100 ms channel-name delivery).
void sync_timers(uint32_t now);
// Edge checks, read task, periodic tasks when due, timers; `now` in ms.
void sync_loop_pass(uint32_t now);

// Scene operations: send code 1 / code 17 up to three times, 101 passes apart.
// A save is refused while another save is pending.
void scene_call_start(int n);
void scene_save_start(int n);

// Forget the edge and period history (start-up).
void sync_tasks_init();

bool read_active();
bool send_active();
