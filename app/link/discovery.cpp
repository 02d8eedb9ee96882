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
#include <time.h>
#include <unistd.h>

#include "app/protocol/frame.h"
#include "platform/ini.h"
#include "platform/link.h"

found_device device_list[DISCOVERY_MAX];
int device_count = 0;
int device_selected = -1;
void (*device_list_on_connect)() = nullptr;

// The interface limit; empty when every adapter may be used.
static void iface_limit(char *out, int size)
{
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
        if (seen_count < 64)
            snprintf(seen[seen_count++], IF_NAMESIZE + 1, "%s", a->ifa_name);
        uint32_t ip = ((const sockaddr_in *)a->ifa_addr)->sin_addr.s_addr;
        if (!(a->ifa_flags & IFF_UP) || ip == 0 || strstr(a->ifa_name, "VMware") ||
            !iface_allowed(limit, a->ifa_name))
            continue;
        out[count++] = htonl((ntohl(ip) & 0xFFFFFF00u) | 0xFFu);   // the /24 broadcast
    }
    freeifaddrs(list);
    return count;
}

int discover(const discovery_identity &who)
{
    device_count = 0;
    device_selected = -1;
    uint32_t targets[64];
    int target_count = discovery_targets(targets, 64);
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return 0;
    int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    for (int i = 0; i < target_count; i++) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(link_udp_port);
        to.sin_addr.s_addr = targets[i];
        sendto(sock, discovery_request_frame, DISCOVERY_REQUEST_LEN, 0, (const sockaddr *)&to,
               sizeof to);
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &targets[i], text, sizeof text);
        printf("discover %s\n", text);
    }
    timespec pause = {0, 200 * 1000000L};
    nanosleep(&pause, nullptr);
    for (;;) {
        pollfd p = {sock, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            break;
        uint8_t answer[256];
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        ssize_t n = recvfrom(sock, answer, sizeof answer, 0, (sockaddr *)&from, &from_len);
        if (n <= 0 || device_count >= DISCOVERY_MAX)
            continue;
        char name[DEVICE_NAME_MAX + 1];
        if (!discovery_answer(answer, (size_t)n, who, name))
            continue;
        bool known = false;
        for (int i = 0; i < device_count; i++)
            known = known || device_list[i].addr == from.sin_addr.s_addr;
        if (known)
            continue;
        device_list[device_count].addr = from.sin_addr.s_addr;
        memcpy(device_list[device_count].name, name, sizeof name);
        device_count++;
    }
    close(sock);
    return device_count;
}

void device_list_check(int index)
{
    device_selected = (index >= 0 && index < device_count) ? index : -1;
}

bool device_list_connect()
{
    if (device_selected < 0 || device_selected >= device_count)
        return false;
    target_ip.store(device_list[device_selected].addr);
    if (device_list_on_connect)
        device_list_on_connect();
    return true;
}
