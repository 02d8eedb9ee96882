// Animations: a value runs from start to end over a duration along a path.
#pragma once
#include <cstdint>

namespace gui {

struct anim;
using anim_exec_cb = void (*)(void *var, int32_t value);
using anim_path_cb = int32_t (*)(const anim *a); // returns the current value
using anim_ready_cb = void (*)(anim *a);

struct anim {
    void *var;
    anim_exec_cb exec;
    anim_path_cb path;   // null: linear
    anim_ready_cb ready; // after the last run
    anim_ready_cb start; // when the delay has passed
    int32_t from, to;
    uint32_t duration;          // ms
    uint32_t delay;             // ms before starting
    uint32_t playback_duration; // > 0: run back to `from` afterwards
    uint32_t playback_delay;
    uint32_t repeat_delay;
    int32_t repeat_count; // 1 = once, -1 = forever
    void *user_data;
    // Running state, managed by the module.
    int32_t elapsed; // ms since the start (negative while delayed)
    int32_t current;
    uint32_t last_tick;
    bool playing_back;
    bool started;
};

// Fills defaults: linear path, 500 ms, once.
void anim_init(anim *a);
// Starts a copy of a (replacing a running animation of the same var and exec); returns the copy.
anim *anim_run(const anim *a);
// Stops animations of var with this exec (null: any); true if one stopped. Ready is not called.
bool anim_cancel(void *var, anim_exec_cb exec);
anim *anim_find(void *var, anim_exec_cb exec);
uint32_t anim_count();
// Value at a fraction 0..1024 of the way, for custom paths.
int32_t anim_value_at(const anim *a, int32_t step_1024);

int32_t path_linear(const anim *a);
int32_t path_ease_in(const anim *a);
int32_t path_ease_out(const anim *a);
int32_t path_ease_in_out(const anim *a);
int32_t path_overshoot(const anim *a);
int32_t path_bounce(const anim *a);
int32_t path_step(const anim *a);

// Time a move of the distance takes at speed px/s, limited to min..max ms.
uint32_t anim_time_for(uint32_t speed, int32_t from, int32_t to, uint32_t min_ms, uint32_t max_ms);

} // namespace gui
