/*
 * Tests timers, async calls and animations against the fixture's fake clock. advance moves
 * guitest::fake_ms forward and runs whatever falls due, while process runs what is due now. The
 * note and exec callbacks record the time or value of each run, so each test compares those
 * records with the expected schedule. Callbacks that remove timers, including their own, check
 * that the timer list survives changes made while it is being walked.
 */
#include <vector>

#include "tests/gui/fixture.h"

using namespace gui;
using guitest::GuiTest;

namespace {
std::vector<uint32_t> runs;
// Records the fake time of each run.
void note(timer *) { runs.push_back(guitest::fake_ms); }
} // namespace

TEST_F(GuiTest, TimerPeriodRepeatPauseResumeReady)
{
    runs.clear();
    uint32_t t0 = guitest::fake_ms;
    timer *t = timer_add(note, 100, nullptr);
    advance(250);
    // With a period of 100 from t0, the timer runs at t0+100 and t0+200 within 250 ms; the third
    // run would fall at t0+300.
    EXPECT_EQ(runs, (std::vector<uint32_t> {t0 + 100, t0 + 200}));
    timer_pause(t);
    advance(300);
    // While paused, the timer does not run at all over 300 ms.
    EXPECT_EQ(runs.size(), 2u);
    timer_resume(t);
    advance(1);
    EXPECT_EQ(runs.size(), 3u); // overdue: runs at once
    // timer_make_ready lets the timer run at the next pass without waiting out its period.
    timer_make_ready(t);
    process();
    EXPECT_EQ(runs.size(), 4u);
    timer_remove(t);
    advance(300);
    EXPECT_EQ(runs.size(), 4u);

    runs.clear();
    timer *r = timer_add(note, 10, nullptr);
    // The timer runs three times, at 10, 20 and 30 ms, then removes itself, so 100 ms gives just
    // three runs.
    timer_set_repeat(r, 3);
    advance(100);
    EXPECT_EQ(runs.size(), 3u); // deleted itself after three runs
}

TEST_F(GuiTest, TimerDeletingItselfAndAnotherInsideCallback)
{
    static timer *other;
    static int count;
    count = 0;
    // other has a 10 ms period against 5 ms for the second timer, which runs first and removes
    // other before it can fire. count therefore ends at 1, not 101.
    other = timer_add([](timer *) { count += 100; }, 10, nullptr);
    timer_add(
        [](timer *self) {
            count++;
            // Removing another timer and then itself inside the callback must leave the timer walk
            // intact.
            timer_remove(other);
            timer_remove(self);
        },
        5, nullptr);
    advance(50);
    EXPECT_EQ(count, 1);
}

TEST_F(GuiTest, AsyncCallRunsOnceOnTheNextPassAndCanBeCancelled)
{
    static int n;
    n = 0;
    auto fn = [](void *p) { n += *(int *)p; };
    int one = 1, ten = 10;
    async_call(fn, &one);
    async_call(fn, &ten);
    // async_cancel finds a queued call by function and argument, and returns true when it removed
    // one.
    EXPECT_TRUE(async_cancel(fn, &ten));
    EXPECT_EQ(n, 0);
    process();
    // Only the call with one runs; the second pass runs nothing, since each call runs only once.
    EXPECT_EQ(n, 1);
    process();
    EXPECT_EQ(n, 1);
}

namespace {
std::vector<int32_t> values;
int ready_count;
void exec_cb(void *, int32_t v) { values.push_back(v); }
void ready_cb(anim *) { ready_count++; }
} // namespace

TEST_F(GuiTest, AnimationRunsFromStartToEndAndCallsReady)
{
    values.clear();
    ready_count = 0;
    anim a;
    anim_init(&a);
    // var and exec together identify the animation; anim_cancel and replacement both match on this
    // pair.
    a.var = &values;
    a.exec = exec_cb;
    a.ready = ready_cb;
    a.from = 3400;
    a.to = 3600;
    a.duration = 500;
    anim_run(&a);
    ASSERT_FALSE(values.empty());
    // anim_run applies the start value at once.
    EXPECT_EQ(values.front(), 3400);
    advance(250);
    // Halfway through the 500 ms, the value is near the midpoint, 3500.
    EXPECT_NEAR(values.back(), 3500, 10);
    EXPECT_EQ(ready_count, 0);
    advance(300);
    EXPECT_EQ(values.back(), 3600);
    EXPECT_EQ(ready_count, 1);
    // A finished animation leaves the list.
    EXPECT_EQ(anim_count(), 0u);
    for (size_t i = 1; i < values.size(); i++)
        EXPECT_GE(values[i], values[i - 1]);

    // A new animation of the same variable replaces the running one; cancel skips ready.
    anim_run(&a);
    a.from = 0;
    a.to = 10;
    // Running again with the same var and exec replaces the first run, so the count stays at 1.
    anim_run(&a);
    EXPECT_EQ(anim_count(), 1u);
    EXPECT_TRUE(anim_cancel(&values, exec_cb));
    advance(600);
    // The cancelled run never calls ready, so the count stays at 1.
    EXPECT_EQ(ready_count, 1);
}

TEST_F(GuiTest, AnimationPathsDelayRepeatAndPlayback)
{
    anim a;
    anim_init(&a);
    a.from = 0;
    a.to = 1000;
    a.duration = 100;
    a.elapsed = 50;
    // At 50 of 100 ms, linear gives half of 1000; ease-in lags behind it and ease-out runs ahead.
    EXPECT_EQ(path_linear(&a), 500);
    EXPECT_LT(path_ease_in(&a), 500);
    EXPECT_GT(path_ease_out(&a), 500);
    // path_step still returns from at the halfway point.
    EXPECT_EQ(path_step(&a), 0);
    a.elapsed = 100;
    // At elapsed == duration, ease-in-out and bounce both land exactly on to.
    EXPECT_EQ(path_ease_in_out(&a), 1000);
    EXPECT_EQ(path_bounce(&a), 1000);

    values.clear();
    ready_count = 0;
    anim_init(&a);
    a.var = &values;
    a.exec = exec_cb;
    a.ready = ready_cb;
    a.from = 0;
    a.to = 100;
    a.duration = 100;
    // Starts after 50 ms, plays 0 to 100 in 100 ms, plays back to 0 in 100 ms, and does this
    // twice.
    a.delay = 50;
    a.playback_duration = 100;
    a.repeat_count = 2;
    anim_run(&a);
    EXPECT_TRUE(values.empty()); // still delayed
    advance(40);
    EXPECT_TRUE(values.empty());
    advance(40); // the animation timer runs every 16 ms
    // By 80 ms the 50 ms delay is over and an animation pass has run.
    EXPECT_FALSE(values.empty());
    advance(500);
    EXPECT_EQ(ready_count, 1);
    EXPECT_EQ(values.back(), 0); // back at the start after playing back
    int peaks = 0;
    for (int32_t v : values)
        peaks += v == 100;
    // Two repeats, each touching 100 once at the top before playing back.
    EXPECT_EQ(peaks, 2);
}
