#include "app/main_loop.h"

#include "app/app_state.h"
#include "app/pending.h"
#include "app/protocol/frame.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/sync_tasks.h"
#include "gui/display.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "platform/ring.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

stream_ring *rx_ring = nullptr;

bool main_loop_init()
{
    if (!rx_ring)
        rx_ring = ring_create(STREAM_RING_SIZE, false);
    sync_tasks_init();
    return rx_ring != nullptr;
}

namespace {

// With KL57_REPORT_FIRST_FRAME set, the wall-clock time of the first frame shown
// goes to standard output once, for the start-up measurement in bench/.
void report_first_frame()
{
    static int state = -1; // -1 not asked yet, 0 waiting, 1 done
    if (state < 0)
        state = std::getenv("KL57_REPORT_FIRST_FRAME") ? 0 : 1;
    gui::display *d = gui::display_default();
    if (state != 0 || !d || gui::display_get_stats(d).refreshes == 0)
        return;
    state = 1;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::printf("first frame: %lld.%09ld\n", (long long)ts.tv_sec, ts.tv_nsec);
    std::fflush(stdout);
}

} // namespace

void main_loop_pass()
{
    // Window input ends the wait as received bytes do (the window's watcher releases
    // the same semaphore); input already queued means no wait at all.
    main_wakeup_wait(window_input_arm() ? 0 : MAIN_WAIT_MS);
    gui::process();
    report_first_frame();
    if (!app_ready)
        return;
    uint32_t now = tick_ms();
    if (link_receive(rx_ring) > 0)
        store_dispatch_ring(rx_ring);
    // Edge checks, read task every pass, periodic tasks every 20 ms.
    sync_loop_pass(now);
    media_step();
}
