// LAN discovery of mixers and the data of the device list.
#include "app/link/discovery.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/protocol/frame.h"
#include "platform/ini.h"
#include "platform/link.h"

// Only the first device_count entries are valid; device_selected indexes them or is -1.
found_device device_list[DISCOVERY_MAX];
int device_count = 0;
int device_selected = -1;
void (*device_list_on_connect)() = nullptr;

// The interface limit; empty when every adapter may be used.
static void iface_limit(char *out, int size)
{
    // The environment variable wins over the DISCOVER_IFACES key of the native config file.
    const char *env = getenv("KL57_DISCOVER_IFACES");
    if (env && *env) {
        snprintf(out, (size_t)size, "%s", env);
        return;
    }
    ini_get(native_cfg_path, "app", "DISCOVER_IFACES", "", out, size);
}

static bool iface_allowed(const char *limit, const char *name)
{
    if (!limit[0])
        return true;
    size_t len = strlen(name);
    // The limit holds names split by commas, spaces or tabs, and a name must match a whole token,
    // so "eth" does not allow "eth0".
    for (const char *p = limit; *p;) {
        while (*p == ',' || *p == ' ' || *p == '\t')
            p++;
        const char *start = p;
        while (*p && *p != ',' && *p != ' ' && *p != '\t')
            p++;
        if ((size_t)(p - start) == len && len && strncmp(start, name, len) == 0)
            return true;
    }
    return false;
}

// Fills out with up to max broadcast addresses in network order, one per usable adapter, and
// returns the count; 0 when the adapter list cannot be read.
int discovery_targets(uint32_t *out, int max)
{
    char limit[256];
    iface_limit(limit, sizeof limit);
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    int count = 0;
    char seen[64][IF_NAMESIZE + 1];
    int seen_count = 0;
    for (ifaddrs *a = list; a && count < max; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name)
            continue;
        // Only the first IPv4 address of each adapter counts.
        bool dup = false;
        for (int i = 0; i < seen_count; i++)
            dup = dup || strcmp(seen[i], a->ifa_name) == 0;
        if (dup)
            continue;
        // Past 64 names the seen list stops growing, so later adapters are not checked for
        // repeats.
        if (seen_count < 64)
            snprintf(seen[seen_count++], IF_NAMESIZE + 1, "%s", a->ifa_name);
        uint32_t ip = ((const sockaddr_in *)a->ifa_addr)->sin_addr.s_addr;
        // The adapter is already marked as seen, so when its first address is skipped, its later
        // addresses are skipped too.
        if (!(a->ifa_flags & IFF_UP) || ip == 0 || strstr(a->ifa_name, "VMware") ||
            !iface_allowed(limit, a->ifa_name))
            continue;
        out[count++] = htonl((ntohl(ip) & 0xFFFFFF00u) | 0xFFu); // the /24 broadcast
    }
    freeifaddrs(list);
    return count;
}

namespace {

// The running round: its socket (-1 when none), who we look for, when the
// requests went out and when the last datagram arrived (ms).
struct discovery_round {
    int sock = -1;
    discovery_identity who {};
    uint32_t started = 0;
    uint32_t last_heard = 0;
};
discovery_round round_;

// A reply is dropped when the list is full or discovery_answer rejects it for this round's
// identity.
void take_answer(const uint8_t *answer, size_t n, uint32_t from)
{
    char name[DEVICE_NAME_MAX + 1];
    if (device_count >= DISCOVERY_MAX || !discovery_answer(answer, n, round_.who, name))
        return;
    for (int i = 0; i < device_count; i++) {
        found_device &d = device_list[i];
        if (d.addr != from)
            continue;
        // A remembered entry takes the name its mixer gives now.
        if (!d.answered) {
            d.answered = true;
            memcpy(d.name, name, sizeof name);
        }
        return;
    }
    // A new sender gets port 0, so connecting to it keeps the current link port.
    found_device &d = device_list[device_count++];
    d.addr = from;
    memcpy(d.name, name, sizeof name);
    d.port = 0;
    d.answered = true;
}

void round_end()
{
    if (round_.sock >= 0)
        close(round_.sock);
    round_.sock = -1;
}

} // namespace

bool discovery_start(const discovery_identity &who)
{
    // Any earlier round is closed and the list emptied, offered entries included.
    round_end();
    device_count = 0;
    device_selected = -1;
    round_.who = who;
    round_.started = round_.last_heard = link_tick();
    uint32_t targets[64];
    // With no targets the round still runs its time and just hears nothing.
    int target_count = discovery_targets(targets, 64);
    round_.sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (round_.sock < 0)
        return false;
    int on = 1;
    setsockopt(round_.sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    for (int i = 0; i < target_count; i++) {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(link_udp_port);
        to.sin_addr.s_addr = targets[i];
        sendto(round_.sock, discovery_request_frame, DISCOVERY_REQUEST_LEN, 0,
               (const sockaddr *)&to, sizeof to);
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &targets[i], text, sizeof text);
        printf("discover %s\n", text);
    }
    return true;
}

// Milliseconds until the round is over if nothing more arrives (0: over now).
static uint32_t round_left(uint32_t now)
{
    uint32_t elapsed = now - round_.started;
    if (elapsed >= DISCOVERY_ROUND_MS || device_count >= DISCOVERY_MAX)
        return 0;
    // Silence counts from the end of the first pause at the earliest.
    uint32_t quiet_since = round_.started + DISCOVERY_PAUSE_MS;
    // The signed difference compares times across a tick wrap; with a pause of 300 and a start at
    // 1000, a reply at 1100 leaves quiet_since at 1300, while one at 1500 moves it to 1500.
    if ((int32_t)(round_.last_heard - quiet_since) > 0)
        quiet_since = round_.last_heard;
    uint32_t silence_end = quiet_since + DISCOVERY_SILENCE_MS;
    uint32_t left = DISCOVERY_ROUND_MS - elapsed;
    if ((int32_t)(silence_end - now) <= 0)
        return 0;
    // Returns the smaller of the silence left and the round left.
    return silence_end - now < left ? silence_end - now : left;
}

// Returns true once the round is over or none is running, and false when wait_ms ran out first, so
// callers poll again.
bool discovery_poll(int wait_ms)
{
    if (round_.sock < 0)
        return true;
    uint32_t begin = link_tick();
    for (;;) {
        uint32_t now = link_tick();
        // Drains waiting datagrams while the round lasts; the non-blocking socket gives n < 0 when
        // none is queued.
        while (round_left(now) > 0) {
            uint8_t answer[256];
            sockaddr_in from {};
            socklen_t from_len = sizeof from;
            ssize_t n =
                recvfrom(round_.sock, answer, sizeof answer, 0, (sockaddr *)&from, &from_len);
            if (n < 0)
                break; // nothing more for now
            // Any datagram, even one take_answer rejects, restarts the silence.
            round_.last_heard = now;
            take_answer(answer, (size_t)n, from.sin_addr.s_addr);
            now = link_tick();
        }
        uint32_t left = round_left(now);
        if (left == 0) {
            round_end();
            return true;
        }
        // poll sleeps no longer than the rest of wait_ms or the round, and wakes early when a
        // datagram arrives.
        int allowed = wait_ms - (int)(now - begin);
        if (allowed <= 0)
            return false;
        pollfd p = {round_.sock, POLLIN, 0};
        poll(&p, 1, allowed < (int)left ? allowed : (int)left);
    }
}

void discovery_cancel() { round_end(); }

// Runs a whole round in one blocking call and returns the number of listed devices; 0 when the
// socket cannot be made.
int discover(const discovery_identity &who)
{
    if (!discovery_start(who))
        return 0;
    while (!discovery_poll(DISCOVERY_SILENCE_MS)) {
    }
    return device_count;
}

void device_list_clear()
{
    device_count = 0;
    device_selected = -1;
}

void device_list_check(int index)
{
    device_selected = (index >= 0 && index < device_count) ? index : -1;
}

// Puts a remembered mixer at the front, unanswered, so a later reply from that address only
// renames it; refused for address 0, a full list or an address already listed.
bool device_list_offer(uint32_t addr, uint16_t port, const char *name)
{
    if (addr == 0 || device_count >= DISCOVERY_MAX)
        return false;
    for (int i = 0; i < device_count; i++)
        if (device_list[i].addr == addr)
            return false;
    // The full check above keeps the shifted last entry inside the array.
    memmove(&device_list[1], &device_list[0], sizeof device_list[0] * (size_t)device_count);
    found_device &d = device_list[0];
    d.addr = addr;
    snprintf(d.name, sizeof d.name, "%s", name ? name : "");
    d.port = port;
    d.answered = false;
    device_count++;
    // The selection follows its entry, which moved one place down.
    if (device_selected >= 0)
        device_selected++;
    return true;
}

int device_list_answered()
{
    int n = 0;
    for (int i = 0; i < device_count; i++)
        n += device_list[i].answered;
    return n;
}

bool device_list_connect()
{
    if (device_selected < 0 || device_selected >= device_count)
        return false;
    const found_device &d = device_list[device_selected];
    // Port 0 leaves the shared link_udp_port as it is; a stored port replaces it for later links.
    if (d.port)
        link_udp_port = d.port;
    target_ip.store(d.addr);
    if (device_list_on_connect)
        device_list_on_connect();
    return true;
}
