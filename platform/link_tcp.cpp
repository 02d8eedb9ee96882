// TCP link to a datacenter on this computer, polled from the main loop by a small
// state machine: closed -> connecting after 5 s, connecting -> connected when the
// connection completes (restarted after 2 s without an answer), connected ->
// closed when the peer goes away.
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/link.h"
#include "platform/link_internal.h"
#include "platform/ring.h"

namespace {

enum { TCP_CLOSED = 0, TCP_CONNECTING = 1, TCP_CONNECTED = 2 };

struct tcp_link {
    int state = TCP_CLOSED;
    uint32_t since = 0;
    int sock = -1;
    uint8_t buffer[1024];
    int size = 1024;
};

tcp_link *tcp = nullptr;

void set_state(int state)
{
    tcp->state = state;
    tcp->since = link_tick();
}

void drop_socket()
{
    if (tcp->sock >= 0)
        close(tcp->sock);
    tcp->sock = -1;
    set_state(TCP_CLOSED);
}

void tcp_connect()
{
    drop_socket();
    tcp->sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (tcp->sock < 0) {
        set_state(TCP_CLOSED);
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_tcp_port);
    to.sin_addr.s_addr = link_tcp_addr;
    // Completion (or refusal) is seen by the writability test in tcp_receive.
    connect(tcp->sock, (const sockaddr *)&to, sizeof to);
    set_state(TCP_CONNECTING);
}

bool ready(short events)
{
    pollfd p = {tcp->sock, events, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (events | POLLERR | POLLHUP));
}

} // namespace

bool tcp_open()
{
    tcp = new tcp_link;
    tcp_connect();
    return tcp->sock >= 0;
}

void tcp_close()
{
    if (!tcp)
        return;
    if (tcp->sock >= 0)
        close(tcp->sock);
    delete tcp;
    tcp = nullptr;
}

int tcp_send(const uint8_t *bytes, int length)
{
    if (!tcp || tcp->sock < 0)
        return 0;
    ssize_t n = send(tcp->sock, bytes, (size_t)length, MSG_NOSIGNAL);
    return n > 0 ? (int)n : 0;
}

int tcp_receive(stream_ring *ring)
{
    if (!tcp)
        return 0;
    uint32_t elapsed = link_tick() - tcp->since;
    switch (tcp->state) {
    case TCP_CLOSED:
        if (elapsed > 5000)
            tcp_connect();
        return 0;
    case TCP_CONNECTING: {
        if (elapsed >= 2001) {
            tcp_connect();
            return 0;
        }
        if (!ready(POLLOUT))
            return 0;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(tcp->sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            drop_socket();
        else
            set_state(TCP_CONNECTED);
        return 0;
    }
    default: {
        // Take no more than the ring can hold: bytes refused by the ring would be
        // lost from the middle of the stream, while bytes left in the socket wait.
        int room = ring->capacity - ring_used(ring);
        if (room > tcp->size)
            room = tcp->size;
        if (room <= 0 || !ready(POLLIN))
            return 0;
        ssize_t n = recv(tcp->sock, tcp->buffer, (size_t)room, 0);
        if (n > 0) {
            ring_write(ring, tcp->buffer, (int)n);
            link_trace_rx(tcp->buffer, (int)n);
            return (int)n;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        drop_socket();
        return 0;
    }
    }
}

int tcp_state(uint32_t *since)
{
    if (!tcp)
        return -1;
    if (since)
        *since = tcp->since;
    return tcp->state;
}
