// kl57-sim: the simulated datacenter as a program of its own.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/protocol/version.h"
#include "sim/sim.h"
#include "sim/sim_control.h"

// Read by the signal handler, which cannot receive the simulator any other way.
static sim_state *running_sim = nullptr;

// Asks the serving loop to end, so the statistics and cleanup after sim_run still run.
static void on_signal(int) { sim_stop(running_sim); }

int main(int argc, char **argv)
{
    // Every line is seen as it is printed, also through a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // --send is only taken as the first argument with a target after it; the remaining arguments
    // go to the control message.
    if (argc >= 3 && !strcmp(argv[1], "--send"))
        return sim_control_send(argv[2], argc - 3, argv + 3);
    for (int i = 1; i < argc; i++)
        if (!strcmp(argv[i], "--version")) {
            version_print("kl57-sim");
            return 0;
        }
    sim_options opts;
    bool help = false;
    // Exit status 2 marks bad options, as distinct from the 1 of a failed start.
    if (!sim_parse_args(argc, argv, &opts, &help))
        return 2;
    if (help) {
        sim_usage(argv[0]);
        return 0;
    }
    auto *sim = new sim_state;
    if (!sim_open(sim, opts)) {
        fprintf(stderr, "kl57-sim: %s\n", sim->open_error);
        delete sim;
        return 1;
    }
    if (!sim_control_start(sim)) {
        sim_close(sim);
        delete sim;
        return 1;
    }
    // Set before the handlers are installed, so a signal never finds it null.
    running_sim = sim;
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    // The ports printed come from the simulator's own copy of the options made by sim_open.
    printf("kl57-sim: UDP port %u", sim->opt.udp_port);
    if (opts.address) {
        char a[INET_ADDRSTRLEN];
        // The address is already in network order, as in_addr expects.
        in_addr in {opts.address};
        printf(" on %s", inet_ntop(AF_INET, &in, a, sizeof a));
    }
    if (opts.tcp)
        printf(", TCP 127.0.0.1:%u", sim->opt.tcp_port);
    printf(", device \"%s\"\n", opts.name.c_str());
    fflush(stdout);
    sim_run(sim);
    sim_control_stop();
    const sim_stats &s = sim->stats;
    printf("kl57-sim: %u frames in, %u out, %u writes, %u reports; faults: lost %u/%u, "
           "duplicated %u/%u, corrupted %u/%u (in/out)\n",
           s.frames_in, s.frames_out, s.writes_in, s.reports_out, s.lost_in, s.lost_out, s.dup_in,
           s.dup_out, s.corrupt_in, s.corrupt_out);
    sim_close(sim);
    delete sim;
    return 0;
}
