// Transport choice and dispatch, the link's command-line options, the clock and
// the wake-up hook.
#include "platform/link.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/fifo.h"
#include "platform/link_internal.h"
#include "platform/ring.h"

int link_type = LINK_UDP;
std::atomic<uint32_t> target_ip {0};
bool trace_tx = false;
bool trace_rx = false;

char serial_port_name[SERIAL_PATH_MAX + 1] = "COM8";
int serial_speed = 128000;

uint16_t link_udp_port = 8086;
uint16_t link_probe_port = 1080;
uint32_t link_tcp_addr = htonl(INADDR_LOOPBACK);
uint16_t link_tcp_port = 8087;

static std::atomic<void (*)()> wake_hook {nullptr};
static uint32_t (*clock_hook)() = nullptr;
static bool connect_given = false;
// The type whose transport is open now (link_type may change under it, e.g. to
// stopped), 0 when none.
static int open_type = 0;

void link_set_wakeup(void (*wake)()) { wake_hook.store(wake); }

void link_wake()
{
    if (auto fn = wake_hook.load())
        fn();
}

void link_set_clock(uint32_t (*clock)()) { clock_hook = clock; }

uint32_t link_tick()
{
    if (clock_hook)
        return clock_hook();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

bool link_open()
{
    link_trace_reset();
    link_close();
    bool ok = true;
    switch (link_type) {
    case LINK_SERIAL: ok = serial_open_link(); break;
    case LINK_UDP: ok = udp_open(); break;
    case LINK_TCP: ok = tcp_open(); break;
    default: break; // demonstration and stopped: no transport
    }
    open_type = link_type;
    return ok;
}

void link_close()
{
    switch (open_type) {
    case LINK_SERIAL: serial_close_link(); break;
    case LINK_UDP: udp_close(); break;
    case LINK_TCP: tcp_close(); break;
    default: break;
    }
    open_type = 0;
}

int link_send(const uint8_t *bytes, int length)
{
    if (!bytes || length <= 0 || link_type != open_type)
        return 0;
    int sent = 0;
    switch (link_type) {
    case LINK_SERIAL: sent = serial_send(bytes, length); break;
    case LINK_UDP: sent = udp_send(bytes, length); break;
    case LINK_TCP: sent = tcp_send(bytes, length); break;
    default: return 0;
    }
    if (sent > 0)
        link_trace_tx(bytes, length);
    return sent;
}

int link_receive(stream_ring *ring)
{
    if (!ring || link_type != open_type)
        return 0;
    switch (link_type) {
    case LINK_SERIAL: return serial_receive(ring);
    case LINK_UDP: return udp_receive(ring);
    case LINK_TCP: return tcp_receive(ring);
    default: return 0;
    }
}

void link_stop()
{
    target_ip.store(0);
    link_type = LINK_STOPPED;
}

int link_tcp_state(uint32_t *since) { return tcp_state(since); }

uint32_t link_rx_dropped() { return open_type == LINK_UDP ? udp_dropped() : 0; }

int link_fifo_to_ring(byte_fifo *fifo, stream_ring *ring)
{
    // No more than the ring has room for, so that no byte in the middle of a
    // frame is thrown away; the rest waits in the FIFO for the next pass.
    int n = ring->capacity - ring_used(ring);
    if (n > LINK_CHUNK)
        n = LINK_CHUNK;
    uint8_t chunk[LINK_CHUNK];
    n = fifo_read(fifo, chunk, n);
    if (n <= 0)
        return 0;
    link_trace_rx(chunk, n);
    ring_write(ring, chunk, n);
    // The receiver woke the loop once for bytes that may take several passes to move:
    // the next pass runs at once rather than when the loop's wait runs out.
    if (fifo_count(fifo) > 0)
        link_wake();
    return n;
}

// "a.b.c.d" or "a.b.c.d:port"; false for anything else.
static bool parse_addr_port(const char *text, uint32_t *addr, uint16_t *port, bool *has_port)
{
    char host[64];
    const char *colon = strchr(text, ':');
    size_t len = colon ? (size_t)(colon - text) : strlen(text);
    if (len == 0 || len >= sizeof host)
        return false;
    memcpy(host, text, len);
    host[len] = 0;
    in_addr a;
    if (inet_pton(AF_INET, host, &a) != 1)
        return false;
    *has_port = false;
    if (colon) {
        char *end = nullptr;
        long p = strtol(colon + 1, &end, 10);
        if (!colon[1] || *end || p < 1 || p > 65535)
            return false;
        *port = (uint16_t)p;
        *has_port = true;
    }
    *addr = a.s_addr;
    return true;
}

bool link_parse_address(const char *text, uint32_t *addr, uint16_t *port)
{
    bool has_port = false;
    *port = 0;
    return text && parse_addr_port(text, addr, port, &has_port) && *addr != 0;
}

bool link_serial_name(const char *value)
{
    return value && (strncmp(value, "COM", 3) == 0 || value[0] == '/');
}

int link_option(const char *opt, const char *value)
{
    if (!opt)
        return 0;
    if (strcmp(opt, "-link") == 0) {
        static const struct {
            const char *name;
            int type;
        } kinds[] = {
            {"udp", LINK_UDP}, {"tcp", LINK_TCP}, {"serial", LINK_SERIAL}, {"demo", LINK_DEMO}};
        for (const auto &k : kinds)
            if (value && strcmp(value, k.name) == 0) {
                link_type = k.type;
                return 1;
            }
        return -1;
    }
    if (strcmp(opt, "-connect") == 0) {
        if (!value || !*value)
            return -1;
        if (link_serial_name(value)) {
            // "COMn" keeps the port name's 11 characters; a path may be longer.
            if (strlen(value) > size_t(value[0] == '/' ? SERIAL_PATH_MAX : SERIAL_NAME_MAX))
                return -1;
            strcpy(serial_port_name, value);
            return 1;
        }
        uint32_t addr;
        uint16_t port = 0;
        bool has_port;
        if (!parse_addr_port(value, &addr, &port, &has_port) || addr == 0)
            return -1;
        // One address serves both readings; the transport chosen decides which is used.
        target_ip.store(addr);
        link_tcp_addr = addr;
        if (has_port) {
            link_udp_port = port;
            link_tcp_port = port;
        }
        connect_given = true;
        return 1;
    }
    return 0;
}

bool link_option_name(const char *opt)
{
    return opt && (strcmp(opt, "-link") == 0 || strcmp(opt, "-connect") == 0);
}

const char *link_option_hint(const char *opt)
{
    if (opt && strcmp(opt, "-link") == 0)
        return "udp, tcp, serial or demo";
    return "a.b.c.d[:port], COMn or a device path";
}

bool link_connect_given() { return connect_given && link_type == LINK_UDP; }
