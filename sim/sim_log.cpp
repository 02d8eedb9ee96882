// What the simulator tells its operator: bind failures, and with --verbose the
// comings and goings of clients. Lines are flushed as they are written, so that
// a log read through a pipe follows the simulator as it runs.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sim/sim.h"

void sim_log(const sim_state *sim, const char *fmt, ...)
{
    if (!sim->opt.verbose)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

void sim_bind_failed(sim_state *sim, const char *what, uint16_t port, int err)
{
    std::snprintf(sim->open_error, sizeof sim->open_error, "cannot bind %s port %u: %s", what,
                  (unsigned)port, std::strerror(err));
}

void sim_log_client(const sim_state *sim, int client, const char *event)
{
    const sim_client &c = sim->clients[client];
    char addr[INET_ADDRSTRLEN] = "?";
    in_addr a {c.addr};
    inet_ntop(AF_INET, &a, addr, sizeof addr);
    if (c.tcp)
        sim_log(sim, "sim: TCP client %d %s\n", client, event);
    else
        sim_log(sim, "sim: UDP client %d (%s:%u) %s\n", client, addr, (unsigned)ntohs(c.port),
                event);
}
