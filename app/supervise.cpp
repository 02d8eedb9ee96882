/*
 * Watches the device link once a second and keeps the panel-lock mask current. link_keepalive
 * stores each received keepalive in the shared last_rx_tick and link_alive. supervise_tick
 * compares link_alive with prev_alive to find edges: on a rising edge it marks the shell online,
 * asks for identification and text, and schedules a full sync one second later. A timeout or a
 * drop marks the shell offline, and TCP and demo links are then closed and reopened on a
 * countdown.
 */
#include "app/supervise.h"

#include "app/app_state.h"
#include "app/link/link_start.h"
#include "app/page.h"
#include "app/pending.h"
#include "app/protocol/param_store.h"
#include "app/protocol/text_msg.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "gui/timer.h"
#include "platform/link.h"

namespace {

bool synced_once;

bool player_shown_in_home()
{
    const page_desc *d = page_of_view(g_shell.root);
    if (!d || !d->child_at)
        return false;
    return view_page_id(host_current(d->child_at(g_shell.root, 0))) == PAGE_PLAYER;
}

bool reopening_link() { return link_type == LINK_TCP || link_type == LINK_DEMO; }

void link_lost()
{
    shell_set_online(false);
    if (reopening_link()) {
        link_close();
        reconnect_countdown = RECONNECT_SECONDS;
    }
}

void sync_after_link_up(void *, void *)
{
    if (disable_reconnect && synced_once)
        return;
    synced_once = true;
    full_sync();
}

void timer_cb(gui::timer *) { supervise_tick(); }

} // namespace

// The panel module replaces this with a mask that says why the window is locked.
__attribute__((weak)) void lock_mask_update()
{
    // Mode 0 never masks. Mode 1 masks unless the home view shows the player. Any other mode
    // always masks.
    if (lock_mode == 0 || (lock_mode == 1 && player_shown_in_home()))
        block_input_hide();
    else
        block_input_show();
}

void link_keepalive()
{
    last_rx_tick = tick_ms();
    link_alive = true;
}

void supervise_tick()
{
    lock_mask_update();

    if (!disable_online_lock && !local_device && heartbeat_enabled)
        request_read(1);
    if (!device_list_is_open() && heartbeat_enabled) {
        request_read_range(5279, 5292);
        request_read(5280);
    }

    uint32_t now = tick_ms();
    // Unsigned subtraction stays correct across a tick wrap. With the last frame at 10000 and the
    // tick at 15100, the gap is 5100 ms, so the link counts as dead.
    if (link_alive && now - last_rx_tick >= LINK_TIMEOUT_MS) {
        link_alive = false;
        link_lost();
    } else if (link_alive && !prev_alive) {
        shell_set_online(true);
        send_ident_request();
        text_query_link_up();
        call_later(sync_after_link_up, nullptr, nullptr, 1000);
    } else if (!link_alive && prev_alive) {
        link_lost();
    }
    prev_alive = link_alive;

    if (reopening_link() && !link_alive) {
        // Counts down by one per tick from 10 while the link is down. Reaching 0 restarts the
        // link, so retries come about every ten seconds.
        if (reconnect_countdown == 0 || --reconnect_countdown == 0) {
            reconnect_countdown = RECONNECT_SECONDS;
            link_close();
            link_start();
        }
    }
}

namespace {
gui::timer *supervise_timer;
} // namespace

void supervise_start()
{
    if (!supervise_timer)
        supervise_timer = gui::timer_add(timer_cb, SUPERVISE_PERIOD_MS, nullptr);
}

void supervise_stop()
{
    if (supervise_timer)
        gui::timer_remove(supervise_timer);
    supervise_timer = nullptr;
}

void supervise_reset()
{
    synced_once = false;
    link_alive = prev_alive = false;
    last_rx_tick = 0;
    reconnect_countdown = RECONNECT_SECONDS;
}
