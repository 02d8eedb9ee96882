#include "app/link/probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "app/protocol/frame.h"
#include "platform/link.h"

namespace {

int bound_socket()
{
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return -1;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(link_probe_port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(sock, (const sockaddr *)&a, sizeof a) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

// Sends one probe and waits up to wait_ms for a datagram; true when it is valid.
bool probe_once(int sock, int wait_ms)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_udp_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(sock, probe_frame, PROBE_FRAME_LEN, 0, (const sockaddr *)&to, sizeof to);
    pollfd p = {sock, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0)
        return false;
    uint8_t answer[16];
    ssize_t n = recv(sock, answer, sizeof answer, 0);
    return n > 0 && datagram_check(answer, (size_t)n);
}

} // namespace

bool probe_local_datacenter()
{
    int sock = bound_socket();
    if (sock < 0)
        return false;
    // Connected, so that a closed port answers at once (ICMP, reported as a socket
    // error) instead of after three silent waits: start-up does not stall when no
    // datacenter runs here, which is the usual case.
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_udp_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(sock, (const sockaddr *)&to, sizeof to);
    bool found = false;
    for (int attempt = 0; attempt < 3 && !found; attempt++)
        found = probe_once(sock, 100);
    close(sock);
    return found;
}

bool wait_local_datacenter()
{
    int sock = bound_socket();
    if (sock < 0)
        return false;
    for (int answers = 0; answers < 3;) {
        if (probe_once(sock, 200)) {
            answers++;
            timespec pause = {0, 200 * 1000000L};
            nanosleep(&pause, nullptr);
        }
    }
    close(sock);
    return true;
}
