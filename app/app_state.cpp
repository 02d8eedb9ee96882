#include "app/app_state.h"

#include <atomic>
#include <chrono>
#include <semaphore>

#include "gui/timer.h"

bool factory_mode = false;
bool debug_mode = false;
const char *const model_text = "KL57";
uint16_t device_code = 0;
uint8_t device_variant = 0;
bool local_device = false;

bool link_alive = false;
uint32_t last_rx_tick = 0;
bool prev_alive = false;
int reconnect_countdown = 10;

bool heartbeat_enabled = true;
int log_level = 2;
bool app_ready = false;
bool quit_requested = false;

bool disable_online_lock = false;
bool disable_reconnect = false;

// The toolkit's clock, so that tests that replace it control every timer at once.
uint32_t tick_ms() { return gui::tick_now(); }

namespace {

constexpr int WAKEUP_MAX = 65536;
std::counting_semaphore<WAKEUP_MAX> main_wakeup(0);
// Releases not yet taken, counted before the release and after the take, so it
// never falls below the semaphore's own count: releasing past the maximum is
// undefined, so a release that would is dropped (the main loop is awake anyway).
std::atomic<int> wakeups_pending {0};

} // namespace

void request_main_wakeup()
{
    if (wakeups_pending.fetch_add(1) >= WAKEUP_MAX) {
        wakeups_pending.fetch_sub(1);
        return;
    }
    main_wakeup.release();
}

bool main_wakeup_wait(uint32_t ms)
{
    if (!main_wakeup.try_acquire_for(std::chrono::milliseconds(ms)))
        return false;
    wakeups_pending.fetch_sub(1);
    return true;
}
