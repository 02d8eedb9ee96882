#include "app/link_status.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/protocol/lang.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "platform/link_reason.h"

namespace {

constexpr uint32_t REFRESH_MS = 250;
// A link quiet for less than this is still being made ("connecting").
constexpr uint32_t CONNECTING_MS = 2000;
// A read of fewer parameters is a heartbeat or a page's refresh, not a full read.
constexpr int SYNC_MIN_ITEMS = 100;

gui::timer *refresh_timer;
bool demo_chosen;
char shown[320];
char text[320];
uint32_t last_target;
uint32_t quiet_since; // tick since which nothing came from the current peer
int sync_total;

int read_items_left()
{
    int n = 0;
    for (int w = 0; w < (read_pending.size + 31) / 32; w++)
        n += __builtin_popcount(read_pending.bits[w]);
    return n;
}

const char *addr_text(uint32_t addr)
{
    static char out[INET_ADDRSTRLEN];
    in_addr a {addr};
    if (!inet_ntop(AF_INET, &a, out, sizeof out))
        out[0] = 0;
    return out;
}

// "no answer from PEER for N s", or "connecting to PEER" in the first seconds.
void no_answer(const char *peer, uint32_t now)
{
    uint32_t s = (now - quiet_since) / 1000;
    if (now - quiet_since < CONNECTING_MS)
        std::snprintf(text, sizeof text, lang_text("正在连接 %s"), peer);
    else
        std::snprintf(text, sizeof text, lang_text("%s 已 %u 秒无应答"), peer, (unsigned)s);
}

void offline_text(uint32_t now)
{
    const link_reason &r = link_last_reason();
    const char *why = r.err ? std::strerror(r.err) : "";
    switch (link_type) {
    case LINK_UDP:
        if (target_ip.load() == 0)
            std::snprintf(text, sizeof text, "%s", lang_text("未选择调音台"));
        else if (r.kind == LINK_REASON_SOCKET)
            std::snprintf(text, sizeof text, lang_text("无法创建套接字: %s"), why);
        else
            no_answer(addr_text(target_ip.load()), now);
        return;
    case LINK_TCP: {
        char peer[48];
        std::snprintf(peer, sizeof peer, "%s:%u", addr_text(link_tcp_addr),
                      (unsigned)link_tcp_port);
        if (r.kind == LINK_REASON_TCP_REFUSED)
            std::snprintf(text, sizeof text, lang_text("%s 拒绝了连接"), peer);
        else if (r.kind == LINK_REASON_TCP_CLOSED)
            std::snprintf(text, sizeof text, lang_text("调音台关闭了连接 (%s)"), peer);
        else if (r.kind == LINK_REASON_TCP_ERROR)
            std::snprintf(text, sizeof text, lang_text("连接 %s 失败: %s"), peer, why);
        else if (r.kind == LINK_REASON_SOCKET)
            std::snprintf(text, sizeof text, lang_text("无法创建套接字: %s"), why);
        else
            no_answer(peer, now);
        return;
    }
    case LINK_SERIAL:
        if (r.kind == LINK_REASON_SERIAL_NAME)
            std::snprintf(text, sizeof text, lang_text("没有串口 %s"), r.detail);
        else if (r.kind == LINK_REASON_SERIAL_OPEN)
            std::snprintf(text, sizeof text, lang_text("无法打开串口 %s: %s"), r.detail, why);
        else if (r.kind == LINK_REASON_SERIAL_GONE)
            std::snprintf(text, sizeof text, lang_text("串口 %s 已断开"), r.detail);
        else
            no_answer(serial_port_name, now);
        return;
    default: std::snprintf(text, sizeof text, "%s", lang_text("离线"));
    }
}

void reason_reported(const link_reason &r)
{
    // The datacenter closed the connection: offline now, not after the watchdog.
    // The supervision timer then sees the link go down and re-opens it.
    if (r.kind == LINK_REASON_TCP_CLOSED && link_alive) {
        link_alive = false;
        shell_set_online(false);
    }
    link_status_refresh();
}

void refresh_cb(gui::timer *) { link_status_refresh(); }

} // namespace

int link_sync_percent()
{
    if (!read_active()) {
        sync_total = 0;
        return -1;
    }
    int left = read_items_left();
    if (left > sync_total)
        sync_total = left;
    if (sync_total < SYNC_MIN_ITEMS)
        return -1;
    return 100 * (sync_total - left) / sync_total;
}

const char *link_status_text()
{
    uint32_t now = tick_ms();
    uint32_t target = link_type == LINK_UDP ? target_ip.load() : 0;
    if (target != last_target) {
        last_target = target;
        quiet_since = now;
        if (target)
            demo_chosen = false;
    }
    // The text follows the state the icon shows, never the watchdog's flag
    // ahead of it.
    bool online = shell_online();
    if (online)
        quiet_since = now;

    int pct = link_sync_percent();
    if (link_type == LINK_STOPPED)
        std::snprintf(text, sizeof text, "%s", lang_text("设备不兼容"));
    else if (link_demo_mode())
        std::snprintf(text, sizeof text, "%s", lang_text("演示"));
    else if (online && pct >= 0)
        std::snprintf(text, sizeof text, lang_text("同步 %d %%"), pct);
    else if (online)
        std::snprintf(text, sizeof text, "%s", lang_text("在线"));
    else
        offline_text(now);
    return text;
}

bool link_demo_mode()
{
    return link_type == LINK_DEMO || (link_type == LINK_UDP && demo_chosen && !target_ip.load());
}

bool link_offline() { return !shell_online() && !link_demo_mode(); }

bool link_connecting()
{
    // Without a mixer chosen there is nothing being connected to.
    if (link_type == LINK_UDP && !target_ip.load())
        return false;
    return !shell_online() && tick_ms() - quiet_since < CONNECTING_MS;
}

void link_status_refresh()
{
    const char *t = link_status_text();
    // The banner follows whatever changed the state (the link, DEMO, a new
    // target); it redraws only when it comes or goes.
    if (g_shell.offline_changed)
        g_shell.offline_changed();
    if (std::strcmp(t, shown) == 0)
        return;
    std::snprintf(shown, sizeof shown, "%s", t);
    if (g_shell.set_link_text)
        g_shell.set_link_text(shown);
}

void link_status_set_demo(bool demo)
{
    demo_chosen = demo;
    link_status_refresh();
}

void link_status_start()
{
    quiet_since = tick_ms();
    last_target = link_type == LINK_UDP ? target_ip.load() : 0;
    shown[0] = 0;
    link_set_reason_hook(reason_reported);
    if (!refresh_timer)
        refresh_timer = gui::timer_add(refresh_cb, REFRESH_MS, nullptr);
    link_status_refresh();
}

void link_status_stop()
{
    link_set_reason_hook(nullptr);
    if (refresh_timer)
        gui::timer_remove(refresh_timer);
    refresh_timer = nullptr;
    demo_chosen = false;
}
