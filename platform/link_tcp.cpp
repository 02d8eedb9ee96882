// TCP link to a datacenter on this computer, driven from the main loop by a small
// state machine: closed -> connecting after 5 s, connecting -> connected when the
// connection completes (restarted after 2 s without an answer), connected ->
// closed when the peer goes away.
//
// While connected a receiver thread, like UDP's, takes the bytes into a byte FIFO
// and wakes the main loop, so answers are handled at once rather than on the next
// 20 ms pass. The main thread alone opens, writes and closes the socket; it stops
// and joins the thread before closing. Bytes the non-blocking socket does not take
// at once are kept and sent first on the next pass, so frames stay whole and in
// order.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fifo.h"
#include "platform/link.h"
#include "platform/link_internal.h"
#include "platform/link_reason.h"
#include "platform/ring.h"
#include "platform/thread.h"

namespace {

enum { TCP_CLOSED = 0, TCP_CONNECTING = 1, TCP_CONNECTED = 2 };

// Unsent bytes kept for the next pass: room for many frames; a frame that does
// not fit is refused whole before any of it is written.
constexpr int TCP_OUT_SIZE = 16384;

struct tcp_link {
    int state = TCP_CLOSED;
    uint32_t since = 0;
    int sock = -1;
    uint8_t buffer[1024]; // the receiver thread's
    int size = 1024;
    uint8_t fifo_data[LINK_FIFO_SIZE];
    byte_fifo fifo;
    std::atomic<bool> running {false};
    std::atomic<bool> peer_closed {false}; // the receiver saw the end or an error
    thread_rec thread {};
    bool thread_started = false;
    uint8_t out[TCP_OUT_SIZE];
    int out_len = 0;
};

tcp_link *tcp = nullptr;

void receiver(void *arg)
{
    auto *t = (tcp_link *)arg;
    while (t->running.load(std::memory_order_acquire)) {
        int room = t->fifo.size - 1 - fifo_count(&t->fifo);
        if (room > t->size)
            room = t->size;
        if (room <= 0) {
            // The main loop is behind: the bytes wait in the socket meanwhile.
            poll(nullptr, 0, 1);
            continue;
        }
        pollfd p = {t->sock, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0)
            continue;
        ssize_t n = recv(t->sock, t->buffer, (size_t)room, MSG_DONTWAIT);
        if (n > 0) {
            fifo_write(&t->fifo, t->buffer, (int)n);
            link_wake();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        t->peer_closed.store(true, std::memory_order_release);
        link_wake();
        return;
    }
}

void stop_receiver()
{
    if (!tcp->thread_started)
        return;
    tcp->running.store(false, std::memory_order_release);
    thread_join(tcp->thread.id);
    tcp->thread_started = false;
}

bool start_receiver()
{
    fifo_init(&tcp->fifo, tcp->fifo_data, LINK_FIFO_SIZE);
    tcp->peer_closed.store(false);
    tcp->running.store(true);
    if (thread_start(&tcp->thread, receiver, tcp) != 0) {
        tcp->running.store(false);
        return false;
    }
    tcp->thread_started = true;
    return true;
}

// Sends what is kept, oldest first, as far as the socket takes it.
void flush_out()
{
    int done = 0;
    while (done < tcp->out_len) {
        ssize_t n = send(tcp->sock, tcp->out + done, (size_t)(tcp->out_len - done),
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break; // full again, or an error the receiver reports as a close
        done += (int)n;
    }
    if (done > 0) {
        memmove(tcp->out, tcp->out + done, (size_t)(tcp->out_len - done));
        tcp->out_len -= done;
    }
}

void set_state(int state)
{
    tcp->state = state;
    tcp->since = link_tick();
}

void drop_socket()
{
    stop_receiver();
    if (tcp->sock >= 0)
        close(tcp->sock);
    tcp->sock = -1;
    tcp->out_len = 0;
    set_state(TCP_CLOSED);
}

void tcp_connect()
{
    drop_socket();
    tcp->sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (tcp->sock < 0) {
        link_report(LINK_REASON_SOCKET, "TCP", errno);
        set_state(TCP_CLOSED);
        return;
    }
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_tcp_port);
    to.sin_addr.s_addr = link_tcp_addr;
    // Completion (or refusal) is seen by the writability test in tcp_receive.
    connect(tcp->sock, (const sockaddr *)&to, sizeof to);
    set_state(TCP_CONNECTING);
}

// "a.b.c.d:port" of the datacenter, for the reasons.
const char *peer_text()
{
    static char text[32];
    char addr[INET_ADDRSTRLEN] = "?";
    in_addr a {link_tcp_addr};
    inet_ntop(AF_INET, &a, addr, sizeof addr);
    snprintf(text, sizeof text, "%s:%u", addr, (unsigned)link_tcp_port);
    return text;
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
    stop_receiver();
    if (tcp->sock >= 0)
        close(tcp->sock);
    delete tcp;
    tcp = nullptr;
}

int tcp_send(const uint8_t *bytes, int length)
{
    if (!tcp || tcp->sock < 0 || tcp->state != TCP_CONNECTED || length > TCP_OUT_SIZE)
        return 0;
    flush_out();
    if (tcp->out_len > 0) {
        // Behind older bytes: kept whole, or refused whole.
        if (tcp->out_len + length > TCP_OUT_SIZE)
            return 0;
        memcpy(tcp->out + tcp->out_len, bytes, (size_t)length);
        tcp->out_len += length;
        return length;
    }
    ssize_t n = send(tcp->sock, bytes, (size_t)length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return 0; // the receiver sees the broken connection
        n = 0;
    }
    if (n < length) {
        memcpy(tcp->out, bytes + n, (size_t)(length - n));
        tcp->out_len = length - (int)n;
    }
    return length;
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
            link_report(LINK_REASON_TCP_NO_ANSWER, peer_text(), 0);
            tcp_connect();
            return 0;
        }
        if (!ready(POLLOUT))
            return 0;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(tcp->sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err != 0 || !start_receiver()) {
            link_report(err == ECONNREFUSED ? LINK_REASON_TCP_REFUSED : LINK_REASON_TCP_ERROR,
                        peer_text(), err);
            drop_socket();
        } else {
            link_report_ok();
            set_state(TCP_CONNECTED);
        }
        return 0;
    }
    default: {
        flush_out();
        int n = link_fifo_to_ring(&tcp->fifo, ring);
        if (n > 0)
            return n;
        // Closed by the peer: once every byte that came before is taken.
        if (tcp->peer_closed.load(std::memory_order_acquire) && fifo_count(&tcp->fifo) == 0) {
            drop_socket();
            link_report(LINK_REASON_TCP_CLOSED, peer_text(), 0);
        }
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
