// Timers, async calls, the millisecond clock and the main-loop handler.
#pragma once
#include <cstdint>

namespace gui {

// Monotonic milliseconds. Tests replace the source to control time.
uint32_t tick_now();
uint32_t tick_since(uint32_t then);
void tick_set_source(uint32_t (*source)()); // null: back to the system clock

struct timer;
using timer_cb = void (*)(timer *t);

// A timer runs cb every period ms from process(); repeat count -1 = forever, else the timer
// deletes itself after that many runs.
timer *timer_add(timer_cb cb, uint32_t period, void *user_data);
void timer_remove(timer *t);
void timer_pause(timer *t);
void timer_resume(timer *t);
void timer_make_ready(timer *t); // run at the next process()
void timer_restart(timer *t);    // the period starts again now
void timer_set_period(timer *t, uint32_t period);
void timer_set_repeat(timer *t, int32_t count);
void timer_set_cb(timer *t, timer_cb cb);
void *timer_user_data(const timer *t);
bool timer_paused(const timer *t);

// Runs fn(user_data) once at the next process() pass (safe from inside event handlers).
void async_call(void (*fn)(void *), void *user_data);
// Drops pending calls of fn with this user data; true if any.
bool async_cancel(void (*fn)(void *), void *user_data);

// The main-loop handler: runs due timers (input reading, animations, display refresh are
// timers too) and pending async calls. Returns ms until the next timer is due.
uint32_t process();

} // namespace gui
