// Command-line options and settings of the simulator.
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ini.h"
#include "sim/sim.h"
#include "sim/sim_control.h"
#include "sim/sim_effects.h"
#include "sim/sim_settings.h"

// Writes to stdout. The three calls after the main text add the options that the control, effects
// and settings modules take in sim_parse_args.
void sim_usage(const char *prog)
{
    printf("usage: %s [options]\n"
           "Simulated KL57 datacenter: answers discovery and the local probe, serves UDP\n"
           "clients and TCP clients on 127.0.0.1, holds the parameters, names and scenes.\n"
           "\n"
           "  --udp-port N         UDP port for discovery, probe and clients (8086)\n"
           "  --address A          serve UDP on the loopback address A (127.x.y.z) only,\n"
           "                       still answering discovery broadcasts: several\n"
           "                       simulators on one UDP port look like several mixers\n"
           "                       (on loopback the request to 127.0.0.255 is a broadcast\n"
           "                       only once that address is made one, in a private\n"
           "                       namespace: ip route add broadcast 127.0.0.255 dev lo\n"
           "                       table local)\n"
           "  --tcp-port N         TCP port on 127.0.0.1 (8087)\n"
           "  --no-tcp             serve UDP only\n"
           "  --name TEXT          device name, at most 31 bytes (\"unnamed\")\n"
           "  --fw-ver TEXT        firmware version text, at most 31 bytes (1.0.0)\n"
           "  --device-code N      device code in identification answers (0xE002)\n"
           "  --variant N          device variant (0x3A)\n"
           "  --password-file F    panel password: first line of F; otherwise the\n"
           "                       KL57_SIM_PASSWORD environment variable, else the setting\n"
           "                       PASSWORD of section \"sim\" of ./nativecfg.ini, else empty\n"
           "  --reset-word N       factory-reset confirmation word; default the setting\n"
           "                       RESET_WORD of section \"app\" of ./nativecfg.ini, else 0xA55A\n"
           "  --meter-ms N         meter and spectrum animation step (50)\n"
           "  --verbose            print what is going on (clients coming and going,\n"
           "                       scene calls, settings), one flushed line each\n"
           "\n"
           "Fault injection (one seeded generator; probabilities 0..1 per datagram or frame):\n"
           "  --seed N             seed (1)\n"
           "  --loss P             drop\n"
           "  --dup P              deliver twice\n"
           "  --corrupt P          flip one bit\n"
           "  --delay MS           hold every reply MS milliseconds\n"
           "  --silence START:LEN  no traffic at all from START ms after start for LEN ms\n"
           "  --faults in|out|both directions the faults apply to (both)\n"
           "  --media DIR          the media module serves DIR as its USB disk (music files\n"
           "                       .mp3 .wav .wma .ape .flac and folders; recordings are\n"
           "                       written there); without it the simulator has no media\n"
           "                       module and sends no media reports\n"
           "  --help               this text\n"
           "  --version            the release and UI version\n",
           prog);
    sim_control_usage();
    sim_effects_usage();
    sim_settings_usage();
}

// Parses the whole text in base 0, so "0x" hex and leading-0 octal work, and accepts it only
// within lo..hi. Null, empty or trailing characters fail and leave *out untouched. For example,
// "0xE002" in 0..0xFFFF gives 57346.
static bool number(const char *text, long lo, long hi, long *out)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    long v = strtol(text, &end, 0);
    if (*end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// The same check for a real number in 0..1: "0.25" passes, while "1.5" and "0.2x" fail.
static bool probability(const char *text, double *out)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    double v = strtod(text, &end);
    if (*end || v < 0 || v > 1)
        return false;
    *out = v;
    return true;
}

// Reads at most 63 bytes of the first line and strips its line end. An empty file fails, while an
// empty first line is accepted as an empty string.
static bool read_first_line(const char *path, std::string *out)
{
    FILE *f = fopen(path, "r");
    if (!f)
        return false;
    char buf[64] = {0};
    bool ok = fgets(buf, sizeof buf, f) != nullptr;
    fclose(f);
    buf[strcspn(buf, "\r\n")] = 0;
    *out = buf;
    return ok;
}

// Builds on the defaults already in o. First come the password and reset word from the environment
// and nativecfg.ini, then each argument in order, so later options override earlier ones and
// --password-file or --reset-word beat the ini. The first unknown option or bad value prints to
// stderr and returns false; --help only sets *help and parsing goes on.
bool sim_parse_args(int argc, char **argv, sim_options *o, bool *help)
{
    *help = false;
    char setting[64];
    if (const char *env = getenv("KL57_SIM_PASSWORD"))
        o->password = env;
    else if (ini_get(native_cfg_path, "sim", "PASSWORD", "", setting, sizeof setting) > 0)
        o->password = setting;
    if (ini_get(native_cfg_path, "app", "RESET_WORD", "", setting, sizeof setting) > 0) {
        long v;
        if (number(setting, 0, 0xFFFF, &v))
            o->reset_word = (uint16_t)v;
    }
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        // v is null for the last argument, and each check fails on it. takes marks that the option
        // consumed v, so i skips over it.
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        bool ok = true, takes = true;
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            *help = true;
            takes = false;
        } else if (!strcmp(a, "--no-tcp")) {
            o->tcp = false;
            takes = false;
        } else if (!strcmp(a, "--verbose")) {
            o->verbose = true;
            takes = false;
        } else if (!strcmp(a, "--udp-port")) {
            ok = number(v, 1, 65535, &n);
            o->udp_port = (uint16_t)n;
        } else if (!strcmp(a, "--address")) {
            in_addr addr {};
            // Loopback only: the simulator is a test peer, never a server on a network.
            ok = v && inet_pton(AF_INET, v, &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
            o->address = addr.s_addr;
        } else if (!strcmp(a, "--tcp-port")) {
            ok = number(v, 1, 65535, &n);
            o->tcp_port = (uint16_t)n;
        } else if (!strcmp(a, "--name")) {
            ok = v && strlen(v) <= 31;
            if (ok)
                o->name = v;
        } else if (!strcmp(a, "--fw-ver")) {
            ok = v && strlen(v) <= 31;
            if (ok)
                o->fw_ver = v;
        } else if (!strcmp(a, "--device-code")) {
            ok = number(v, 0, 0xFFFF, &n);
            o->device_code = (uint16_t)n;
        } else if (!strcmp(a, "--variant")) {
            ok = number(v, 0, 0xFF, &n);
            o->device_variant = (uint8_t)n;
        } else if (!strcmp(a, "--password-file")) {
            ok = v && read_first_line(v, &o->password);
        } else if (!strcmp(a, "--reset-word")) {
            ok = number(v, 0, 0xFFFF, &n);
            o->reset_word = (uint16_t)n;
        } else if (!strcmp(a, "--meter-ms")) {
            ok = number(v, 1, 10000, &n);
            o->meter_ms = (int)n;
        } else if (!strcmp(a, "--seed")) {
            ok = number(v, 0, 0xFFFFFFFFL, &n);
            o->seed = (uint32_t)n;
        } else if (!strcmp(a, "--loss")) {
            ok = probability(v, &o->loss);
        } else if (!strcmp(a, "--dup")) {
            ok = probability(v, &o->dup);
        } else if (!strcmp(a, "--corrupt")) {
            ok = probability(v, &o->corrupt);
        } else if (!strcmp(a, "--delay")) {
            ok = number(v, 0, 60000, &n);
            o->delay_ms = (int)n;
        } else if (!strcmp(a, "--silence")) {
            // START:LEN, each 0..86400000 ms; the text before the colon is copied out to parse it
            // alone. "3000:500" silences from 3 s to 3.5 s after start, and a missing colon fails.
            long start = 0, len = 0;
            const char *colon = v ? strchr(v, ':') : nullptr;
            ok = colon &&
                 number(std::string(v, (size_t)(colon - v)).c_str(), 0, 86400000L, &start) &&
                 number(colon + 1, 0, 86400000L, &len);
            o->silence_start_ms = (int)start;
            o->silence_ms = (int)len;
        } else if (!strcmp(a, "--faults")) {
            ok = v && (!strcmp(v, "in") || !strcmp(v, "out") || !strcmp(v, "both"));
            if (ok) {
                // "in" enables only incoming faults, "out" only outgoing, "both" both directions.
                o->fault_in = strcmp(v, "out") != 0;
                o->fault_out = strcmp(v, "in") != 0;
            }
        } else if (!strcmp(a, "--media")) {
            ok = v && *v;
            if (ok)
                o->media_dir = v;
        } else if (int c = sim_control_option(a, v)) {
            ok = c > 0;
            takes = c == 2;
        } else if (int c = sim_settings_option(a, v)) {
            ok = c > 0;
            takes = c == 2;
        } else {
            fprintf(stderr, "unknown option '%s' (see --help)\n", a);
            return false;
        }
        if (!ok) {
            // For names and firmware texts the byte count is shown, since the 31-byte limit is
            // their only way to fail.
            if (v && (!strcmp(a, "--name") || !strcmp(a, "--fw-ver")))
                fprintf(stderr, "bad value for %s: %zu bytes, at most 31 (see --help)\n", a,
                        strlen(v));
            else
                fprintf(stderr, "bad value for %s (see --help)\n", a);
            return false;
        }
        if (takes)
            i++;
    }
    return true;
}
