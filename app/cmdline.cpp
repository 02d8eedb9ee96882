#include "app/cmdline.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/link/probe.h"
#include "app/protocol/preset.h"
#include "app/screenshot.h"
#include "platform/link.h"

namespace {

int make_defaults(uint32_t)
{
    preset_file_sync(preset_file_name);
    return 0;
}

int wait_datacenter(uint32_t)
{
    std::printf("waiting datacenter...");
    std::fflush(stdout);
    std::printf("%s\n", wait_local_datacenter() ? "ok!" : "error!");
    return CMD_GO_ON;
}

int set_trace_tx(uint32_t v)
{
    trace_tx = v != 0;
    return CMD_GO_ON;
}

int set_trace_rx(uint32_t v)
{
    trace_rx = v != 0;
    return CMD_GO_ON;
}

int set_log_level(uint32_t v)
{
    log_level = int(v);
    return CMD_GO_ON;
}

void usage(const char *prog)
{
    std::printf("usage: %s [options]\n"
                "  -mkdef           write the preset file of defaults and exit\n"
                "  -wdc             wait for a datacenter on this computer\n"
                "  -ps N            trace every frame sent (N non-zero)\n"
                "  -pr N            trace every chunk received (N non-zero)\n"
                "  -log6951 N       diagnostic level of the media scanner\n"
                "  -link KIND       transport: udp (default), tcp, serial or demo\n"
                "  -connect ADDR    udp: mixer a.b.c.d[:port]; tcp: datacenter address;\n"
                "                   serial: port name COMn\n"
                "  --screenshot FILE --page NAME [--select KIND,INDEX] [--lang en|zh]\n"
                "                   write a picture of a page (PNG) without a window and exit;\n"
                "                   with a link after the full read, else at once\n"
                "  --help           this text\n",
                prog);
}

const cmd_option *find(const char *name)
{
    for (int i = 0; i < cmd_option_count; i++)
        if (std::strcmp(cmd_options[i].name, name) == 0)
            return &cmd_options[i];
    return nullptr;
}

} // namespace

cmd_option cmd_options[] = {
    {"-mkdef", 1, false, make_defaults},
    {"-wdc", 1, false, wait_datacenter},
    {"-ps", 2, true, set_trace_tx},
    {"-pr", 2, true, set_trace_rx},
    {"-log6951", 2, true, set_log_level},
};
const int cmd_option_count = sizeof cmd_options / sizeof cmd_options[0];

uint32_t parse_number(const char *text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
           *text == '\f')
        text++;
    if (!*text)
        return 0;
    bool decimal = true;
    for (const char *p = text; *p; p++)
        if (*p < '0' || *p > '9')
            decimal = false;
    const char *p = text;
    unsigned base = decimal ? 10 : 16;
    if (!decimal && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    if (!*p)
        return 0;
    uint64_t v = 0;
    for (; *p; p++) {
        unsigned d;
        if (*p >= '0' && *p <= '9') d = unsigned(*p - '0');
        else if (*p >= 'a' && *p <= 'f') d = unsigned(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F') d = unsigned(*p - 'A' + 10);
        else return 0;
        v = v * base + d;
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(v);
}

int cmdline_pass(int pass, int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (pass == 1 && std::strcmp(arg, "--help") == 0) {
            usage(argv[0]);
            return 0;
        }
        // The transport's own options each take a value; setting them twice is
        // harmless, and a bad value is reported once, in pass 2.
        int shot = screenshot_option(pass, arg, next);
        if (shot != 0) {
            if (shot < 0 && pass == 2) {
                std::printf("bad value for '%s'!\n", arg);
                return 1;
            }
            if (next)
                i++;
            continue;
        }
        int link = link_option(arg, next);
        if (link != 0) {
            if (link < 0 && pass == 2) {
                std::printf("bad value for '%s'!\n", arg);
                return 1;
            }
            if (next)
                i++;
            continue;
        }
        const cmd_option *opt = find(arg);
        if (!opt) {
            if (pass == 2) {
                std::printf("unknow parameter '%s'!\n", arg);
                return 1;
            }
            continue;
        }
        uint32_t value = 0;
        if (opt->takes_value && next) {
            value = parse_number(next);
            i++;
        }
        if (opt->pass == pass && opt->act) {
            int status = opt->act(value);
            if (status != CMD_GO_ON)
                return status;
        }
    }
    return CMD_GO_ON;
}
