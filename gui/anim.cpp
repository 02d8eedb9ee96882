/*
 * Runs animations from one shared list of heap copies, which a single 16 ms timer advances and
 * which pauses when the list empties. anim_run copies the caller's anim, cancels any running one
 * with the same var and exec, and resumes the timer. Each tick adds the time since the last tick
 * to elapsed, calls start once the delay has passed, asks the path for a value and passes a
 * changed value to exec. At the end of a run the anim plays back, repeats, or is removed and its
 * ready is called. The list_changed flag lets the tick see that a callback added or removed anims
 * under its loop.
 */
#include "gui/anim.h"

#include <cstdlib>
#include <vector>

#include "gui/timer.h"

namespace gui {

namespace {
// Heap copies owned by this module; remove_at deletes an entry when it is taken out, so pointers
// returned by anim_run are only good while the anim runs.
std::vector<anim *> running;
timer *anim_timer = nullptr;
// Set by every add and remove. The tick clears it before a callback and checks it afterwards,
// because a push_back or erase shifts indexes under the loop.
bool list_changed = false;

void anim_tick(timer *);

void ensure_timer()
{
    // The timer is created on first use and afterwards only paused when idle, so later runs resume
    // the same one.
    if (!anim_timer)
        anim_timer = timer_add(anim_tick, 16, nullptr);
    timer_resume(anim_timer);
}

void remove_at(size_t i)
{
    delete running[i];
    running.erase(running.begin() + (long)i);
    list_changed = true;
}

void anim_tick(timer *)
{
    uint32_t now = tick_now();
    for (size_t i = 0; i < running.size();) {
        anim *a = running[i];
        // Unsigned subtraction gives the right dt across a wrap of the millisecond counter:
        // last_tick 0xFFFFFFF0 and now 0x10 give dt 32.
        uint32_t dt = now - a->last_tick;
        a->last_tick = now;
        a->elapsed += (int32_t)dt;
        // Still inside delay, playback_delay or repeat_delay, so nothing is applied yet.
        if (a->elapsed < 0) {
            i++;
            continue;
        }
        if (!a->started) {
            a->started = true;
            if (a->start) {
                list_changed = false;
                a->start(a);
                // start changed the list. The scan restarts at 0; anims already advanced this tick
                // have last_tick == now, so they get dt 0 and do not gain time twice.
                if (list_changed) {
                    i = 0;
                    continue;
                }
            }
        }
        // Playback has its own duration. A duration of 0 finishes the part on its first active
        // tick.
        uint32_t dur = a->playing_back ? a->playback_duration : a->duration;
        int32_t step =
            dur == 0
                ? 1024
                : (int32_t)((int64_t)(a->elapsed > (int32_t)dur ? dur : a->elapsed) * 1024 / dur);
        // A null path falls back to linear.
        int32_t v = a->path ? a->path(a) : path_linear(a);
        (void)step;
        // Both branches force a call: anim_run sets current to from - 1 so the first value
        // differs, and elapsed 0 reports a run that begins exactly on this tick.
        if (v != a->current || a->elapsed == 0) {
            a->current = v;
            if (a->exec) {
                list_changed = false;
                a->exec(a->var, v);
                if (list_changed) {
                    // The callback changed the list: find a again and go on after it.
                    size_t k = 0;
                    while (k < running.size() && running[k] != a)
                        k++;
                    // a is no longer in the list, because its own exec cancelled it, so the scan
                    // restarts.
                    if (k == running.size()) {
                        i = 0;
                        continue;
                    }
                    i = k;
                }
            }
        }
        if (a->elapsed >= (int32_t)dur) {
            // The forward part is done and a playback is wanted. Swapping from and to makes the
            // same path run back. Example: 0→100 with playback 200 ms waits playback_delay, then
            // runs 100→0 over 200 ms.
            if (a->playback_duration > 0 && !a->playing_back) {
                a->playing_back = true;
                a->elapsed = -(int32_t)a->playback_delay;
                std::swap(a->from, a->to);
                i++;
                continue;
            }
            // The playback is done. Swap back so a repeat starts forward again.
            if (a->playing_back) {
                std::swap(a->from, a->to);
                a->playing_back = false;
            }
            // -1 repeats forever. A count of 3 goes 3→2→1 across repeats, then falls through to
            // removal.
            if (a->repeat_count > 1 || a->repeat_count < 0) {
                if (a->repeat_count > 0)
                    a->repeat_count--;
                a->elapsed = -(int32_t)a->repeat_delay;
                i++;
                continue;
            }
            // The copy survives remove_at's delete, so ready gets a live anim. Changes that ready
            // makes to it are not kept.
            anim copy = *a;
            remove_at(i);
            if (copy.ready)
                copy.ready(&copy);
            i = 0; // the ready callback may have changed the list; values are idempotent
            // Skip anims already handled in this tick: they have last_tick == now and dt 0.
            continue;
        }
        i++;
    }
    if (running.empty() && anim_timer)
        timer_pause(anim_timer);
}
} // namespace

// Zeroes every field, then sets the defaults.
void anim_init(anim *a)
{
    *a = anim {};
    a->duration = 500;
    a->repeat_count = 1;
    a->path = path_linear;
}

anim *anim_run(const anim *a)
{
    anim_cancel(a->var, a->exec);
    anim *n = new anim(*a);
    // A negative elapsed counts the delay down: a delay of 300 starts elapsed at -300.
    n->elapsed = -(int32_t)a->delay;
    n->last_tick = tick_now();
    n->playing_back = false;
    n->started = false;
    n->current = a->from - 1;
    // A repeat_count of 0 is treated as one run.
    if (n->repeat_count == 0)
        n->repeat_count = 1;
    running.push_back(n);
    // Set so that a tick whose start or exec callback called anim_run notices the new entry.
    list_changed = true;
    ensure_timer();
    // The start value is applied at once when there is no delay, so nothing flickers.
    if (n->delay == 0 && n->exec) {
        n->current = n->from;
        n->started = true;
        if (n->start)
            n->start(n);
        n->exec(n->var, n->from);
    }
    return n;
}

bool anim_cancel(void *var, anim_exec_cb exec)
{
    bool found = false;
    for (size_t i = 0; i < running.size();) {
        // A null exec matches any exec of var. Every match is removed, not only the first.
        if (running[i]->var == var && (exec == nullptr || running[i]->exec == exec)) {
            remove_at(i);
            found = true;
        } else {
            i++;
        }
    }
    return found;
}

anim *anim_find(void *var, anim_exec_cb exec)
{
    // Returns the first match in list order.
    for (anim *a : running)
        if (a->var == var && (exec == nullptr || a->exec == exec))
            return a;
    return nullptr;
}

uint32_t anim_count() { return (uint32_t)running.size(); }

int32_t anim_value_at(const anim *a, int32_t step)
{
    // The 64-bit product keeps large ranges from overflowing: from 0, to 2000000, step 512 gives
    // 1000000.
    return a->from + (int32_t)((int64_t)(a->to - a->from) * step / 1024);
}

// Fraction of the current part in 0..1024, for example elapsed 250 of 500 gives 512. Delays give
// 0, and the end or a zero duration gives 1024.
static int32_t progress(const anim *a)
{
    uint32_t dur = a->playing_back ? a->playback_duration : a->duration;
    if (dur == 0 || a->elapsed >= (int32_t)dur)
        return 1024;
    if (a->elapsed <= 0)
        return 0;
    return (int32_t)((int64_t)a->elapsed * 1024 / dur);
}

// Cubic bezier through (0,0), (x1,y1), (x2,y2), (1,1), all in 1/1024; solved for x by bisection.
static int32_t bezier(int32_t t, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    auto coord_at = [](double u, double p1, double p2) {
        double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double x = t / 1024.0, lo = 0, hi = 1, u = x;
    // Twenty halvings narrow u to about 2^-20, finer than the 1/1024 result. With x1 and x2 in
    // 0..1024, as in every caller here, x grows with u.
    for (int i = 0; i < 20; i++) {
        u = (lo + hi) / 2;
        if (coord_at(u, x1 / 1024.0, x2 / 1024.0) < x)
            lo = u;
        else
            hi = u;
    }
    // Rounded to the nearest 1/1024.
    return (int32_t)(coord_at(u, y1 / 1024.0, y2 / 1024.0) * 1024 + 0.5);
}

int32_t path_linear(const anim *a) { return anim_value_at(a, progress(a)); }
int32_t path_ease_in(const anim *a)
{
    return anim_value_at(a, bezier(progress(a), 430, 0, 1024, 1024));
}
int32_t path_ease_out(const anim *a)
{
    return anim_value_at(a, bezier(progress(a), 0, 0, 594, 1024));
}
int32_t path_ease_in_out(const anim *a)
{
    return anim_value_at(a, bezier(progress(a), 430, 0, 594, 1024));
}
int32_t path_overshoot(const anim *a)
{
    // A y2 above 1024 lets the value pass `to` before it settles back.
    return anim_value_at(a, bezier(progress(a), 0, 0, 594, 1400));
}

int32_t path_bounce(const anim *a)
{
    int32_t t = progress(a);
    // Falls to the end, then two smaller bounces back from it.
    int32_t diff = a->to - a->from;
    int32_t s;
    if (t < 600) {
        s = bezier(t * 1024 / 600, 430, 0, 1024, 1024);
        return a->from + (int32_t)((int64_t)diff * s / 1024);
    }
    // The first bounce rises 160/1024 of the distance back from `to` over t 600..880, and the
    // second rises 40/1024 over 880..1024. Example: t 740 gives u 512 and h 1024, so the value is
    // to - diff*160/1024.
    int32_t amp = t < 880 ? 160 : 40;
    int32_t t0 = t < 880 ? 600 : 880, t1 = t < 880 ? 880 : 1024;
    int32_t u = (t - t0) * 1024 / (t1 - t0);            // 0..1024 over the bounce
    int32_t h = (int32_t)(4LL * u * (1024 - u) / 1024); // parabola, peak 1024
    return a->to - (int32_t)((int64_t)diff * amp * h / (1024 * 1024));
}

int32_t path_step(const anim *a) { return progress(a) >= 1024 ? a->to : a->from; }

// Example: distance 300 at 600 px/s gives 500 ms, then the result is clamped to min..max. Speed 0
// gives max_ms.
uint32_t anim_time_for(uint32_t speed, int32_t from, int32_t to, uint32_t min_ms, uint32_t max_ms)
{
    uint32_t d = (uint32_t)std::abs(to - from);
    uint32_t t = speed ? d * 1000 / speed : max_ms;
    if (t < min_ms)
        t = min_ms;
    if (t > max_ms)
        t = max_ms;
    return t;
}

} // namespace gui
