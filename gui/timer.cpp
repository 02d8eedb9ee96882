/*
 * Runs a single-threaded scheduler that is driven by calls to process(). Timers live in a vector
 * in creation order, and one-shot async calls wait in a queue. While a pass runs, the in_process
 * flag makes removal only mark timers, and the sweep at the end of the pass deletes them, so the
 * loop's indices and pointers stay valid. Time is a 32-bit millisecond count that wraps around,
 * and every elapsed time is computed as an unsigned difference, now - last_run, so it stays
 * correct across the wrap.
 */
#include "gui/timer.h"

#include <time.h>

#include <vector>

namespace gui {

namespace {

uint32_t system_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The 64-bit millisecond value is truncated to 32 bits, which is where the wrap comes from.
    return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

uint32_t (*tick_source)() = system_ms;

struct async_item {
    void (*fn)(void *);
    void *user;
};

std::vector<timer *> timers; // in creation order
std::vector<async_item> async_queue;
bool in_process = false;
bool timers_removed = false;

} // namespace

struct timer {
    timer_cb cb;
    void *user_data;
    uint32_t period;
    uint32_t last_run;
    int32_t repeat;
    bool paused;
    bool removed;
};

uint32_t tick_now() { return tick_source(); }
uint32_t tick_since(uint32_t then) { return tick_now() - then; }
void tick_set_source(uint32_t (*source)()) { tick_source = source ? source : system_ms; }

timer *timer_add(timer_cb cb, uint32_t period, void *user_data)
{
    // A new timer's first period starts now, and its repeat count of -1 means it runs until
    // removed.
    timer *t = new timer {cb, user_data, period, tick_now(), -1, false, false};
    timers.push_back(t);
    return t;
}

void timer_remove(timer *t)
{
    if (!t || t->removed)
        return;
    t->removed = true;
    timers_removed = true;
    // Outside a pass the timer is erased and deleted at once. Inside a pass it is only marked, and
    // sweep_timers deletes it at the end of the pass.
    if (!in_process) {
        for (size_t i = 0; i < timers.size(); i++)
            if (timers[i] == t) {
                timers.erase(timers.begin() + (long)i);
                break;
            }
        delete t;
    }
}

void timer_pause(timer *t)
{
    if (t)
        t->paused = true;
}
void timer_resume(timer *t)
{
    if (t)
        t->paused = false;
}
void timer_make_ready(timer *t)
{
    // Puts last_run period+1 ms in the past so the next due check passes. For example, with period
    // 100 and now 5000, last_run becomes 4899 and the elapsed time is 101, which is at least 100.
    if (t)
        t->last_run = tick_now() - t->period - 1;
}
void timer_restart(timer *t)
{
    if (t)
        t->last_run = tick_now();
}
void timer_set_period(timer *t, uint32_t period)
{
    if (t)
        t->period = period;
}
void timer_set_repeat(timer *t, int32_t count)
{
    if (t)
        t->repeat = count;
}
void timer_set_cb(timer *t, timer_cb cb)
{
    if (t)
        t->cb = cb;
}
void *timer_user_data(const timer *t) { return t ? t->user_data : nullptr; }
bool timer_paused(const timer *t) { return t && t->paused; }

void async_call(void (*fn)(void *), void *user_data)
{
    if (fn)
        async_queue.push_back(async_item {fn, user_data});
}

bool async_cancel(void (*fn)(void *), void *user_data)
{
    bool found = false;
    for (auto &a : async_queue)
        if (a.fn == fn && a.user == user_data) {
            // Clears fn instead of erasing the entry, and process skips entries with a null fn.
            a.fn = nullptr;
            found = true;
        }
    return found;
}

static void sweep_timers()
{
    if (!timers_removed)
        return;
    timers_removed = false;
    // Compacts the vector in place and keeps the order of the surviving timers.
    size_t w = 0;
    for (size_t i = 0; i < timers.size(); i++) {
        if (timers[i]->removed)
            delete timers[i];
        else
            timers[w++] = timers[i];
    }
    timers.resize(w);
}

uint32_t process()
{
    // A nested call does nothing and returns 1.
    if (in_process)
        return 1;
    in_process = true;
    // Async calls queued before this pass run first; calls they queue wait for the next pass.
    if (!async_queue.empty()) {
        std::vector<async_item> now;
        now.swap(async_queue);
        for (auto &a : now)
            if (a.fn)
                a.fn(a.user);
    }
    // Timers created during the pass are looked at too, once they are due.
    for (size_t i = 0; i < timers.size(); i++) {
        timer *t = timers[i];
        if (t->removed || t->paused)
            continue;
        uint32_t now = tick_now();
        if (now - t->last_run < t->period)
            continue;
        t->last_run = now;
        if (t->repeat > 0)
            t->repeat--;
        if (t->cb)
            t->cb(t);
        // When the repeat count drops to 0 the timer is marked for removal. For example, a timer
        // with repeat 3 runs three times and is swept after its third run.
        if (t->repeat == 0 && !t->removed) {
            t->removed = true;
            timers_removed = true;
        }
    }
    sweep_timers();
    // The wait returned is at most 500 ms. Paused timers are ignored, and an overdue timer gives
    // 0.
    uint32_t next = 500;
    uint32_t now = tick_now();
    for (timer *t : timers) {
        if (t->paused)
            continue;
        uint32_t el = now - t->last_run;
        uint32_t left = el >= t->period ? 0 : t->period - el;
        if (left < next)
            next = left;
    }
    // Pending async calls need the next pass at once.
    if (!async_queue.empty())
        next = 0;
    in_process = false;
    return next;
}

} // namespace gui
