// UDP link to the chosen mixer: one datagram per frame out; a receiver thread
// takes the mixer's datagrams into a byte FIFO that the main loop empties.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fifo.h"
#include "platform/link.h"
#include "platform/link_internal.h"
#include "platform/link_reason.h"
#include "platform/thread.h"

namespace {

struct udp_link {
    int sock = -1;
    uint8_t buffer[1024];
    uint8_t fifo_data[LINK_FIFO_SIZE];
    byte_fifo fifo;
    std::atomic<bool> running {false};
    thread_rec thread {};
    // Datagrams dropped because they did not fit into the FIFO (receiver side),
    // and how many of them the main thread has traced.
    std::atomic<uint32_t> dropped {0};
    uint32_t dropped_traced = 0;
};

udp_link *udp = nullptr;

void receiver(void *arg)
{
    auto *u = (udp_link *)arg;
    while (u->running.load(std::memory_order_acquire)) {
        pollfd p = {u->sock, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
            continue;
        sockaddr_in from {};
        socklen_t from_len = sizeof from;
        ssize_t n = recvfrom(u->sock, u->buffer, sizeof u->buffer, 0, (sockaddr *)&from, &from_len);
        if (n <= 0)
            continue;
        uint32_t target = target_ip.load(std::memory_order_relaxed);
        // Only the chosen mixer is heard; with none chosen everything is dropped.
        if (target == 0 || from.sin_addr.s_addr != target)
            continue;
        // A datagram is a frame: it goes in whole or not at all, so that no frame
        // is cut. Only this thread fills the FIFO, so the room can only grow.
        if ((int)n > u->fifo.size - 1 - fifo_count(&u->fifo)) {
            u->dropped.fetch_add(1, std::memory_order_relaxed);
            link_wake();
            continue;
        }
        fifo_write(&u->fifo, u->buffer, (int)n);
        link_wake();
    }
}

} // namespace

bool udp_open()
{
    udp = new udp_link;
    udp->sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp->sock < 0) {
        link_report(LINK_REASON_SOCKET, "UDP", errno);
        return false;
    }
    fifo_init(&udp->fifo, udp->fifo_data, LINK_FIFO_SIZE);
    udp->running.store(true);
    if (thread_start(&udp->thread, receiver, udp) != 0) {
        udp->running.store(false);
        return false;
    }
    return true;
}

void udp_close()
{
    if (!udp)
        return;
    udp->running.store(false, std::memory_order_release);
    thread_join(udp->thread.id);
    if (udp->sock >= 0)
        close(udp->sock);
    delete udp;
    udp = nullptr;
}

int udp_send(const uint8_t *bytes, int length)
{
    uint32_t target = target_ip.load(std::memory_order_relaxed);
    if (!udp || udp->sock < 0 || target == 0)
        return 0;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_udp_port);
    to.sin_addr.s_addr = target;
    ssize_t n = sendto(udp->sock, bytes, (size_t)length, 0, (const sockaddr *)&to, sizeof to);
    return n > 0 ? (int)n : 0;
}

int udp_receive(stream_ring *ring)
{
    if (!udp || udp->sock < 0)
        return 0;
    uint32_t dropped = udp->dropped.load(std::memory_order_relaxed);
    if (dropped != udp->dropped_traced) {
        link_trace_rx_dropped(dropped - udp->dropped_traced);
        udp->dropped_traced = dropped;
    }
    return link_fifo_to_ring(&udp->fifo, ring);
}

uint32_t udp_dropped() { return udp ? udp->dropped.load(std::memory_order_relaxed) : 0; }
