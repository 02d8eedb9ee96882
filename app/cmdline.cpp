/*
 * Parses the command line in three walks over the same arguments: cmdline_check validates
 * everything first and answers help and version, then cmdline_pass runs once for pass 1 and once
 * for pass 2, running the actions of table entries whose pass matches. Each walk tries an argument
 * as a screenshot option first, then as a transport option, and only then looks it up in
 * cmd_options. Arguments not starting with '-' are skipped, and the argument after an option that
 * takes a value is stepped over. An action that returns anything but CMD_GO_ON stops the walk, and
 * its result becomes the exit status.
 */
#include "app/cmdline.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/link/probe.h"
#include "app/protocol/preset.h"
#include "app/protocol/version.h"
#include "app/protocol/store_hooks.h"
#include "app/screenshot.h"
#include "platform/link.h"

namespace {

// Pass 1 action for -mkdef. It ends start-up either way: with 0 when preset_file_sync gave a
// non-negative result, and with 1 otherwise. The value is unused because the table entry takes
// none.
int make_defaults(uint32_t)
{
    if (preset_file_sync(preset_file_name) >= 0)
        return 0;
    std::fprintf(stderr, "kl57: -mkdef: the preset file could not be written\n");
    return 1;
}

int wait_datacenter(uint32_t)
{
    // The prompt is flushed before the wait so it is already on screen while wait_local_datacenter
    // blocks. The result only chooses the word printed, and start-up goes on either way.
    std::printf("waiting datacenter...");
    std::fflush(stdout);
    std::printf("%s\n", wait_local_datacenter() ? "ok!" : "error!");
    return CMD_GO_ON;
}

int set_trace_tx(uint32_t v)
{
    // Any non-zero value switches tracing on, so both "-ps 1" and "-ps ff" do. A missing or
    // unparsable value gives 0 and switches it off.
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
    // The number is taken as parsed, so "-log6951 10" gives 10, but "-log6951 1a" gives 26,
    // because a value containing a non-digit is read as hexadecimal.
    log_level = int(v);
    return CMD_GO_ON;
}

int take_over_panel(uint32_t)
{
    // This takes no value. It only sets the flag in g_store_options.
    g_store_options.take_over_panel = true;
    return CMD_GO_ON;
}

void usage()
{
    std::printf("kl57: the touchscreen control surface of the KL57 digital mixer. It opens one\n"
                "1280 x 800 window that mirrors the mixer's parameters and sends every change.\n"
                "\n"
                "usage: kl57 [options]\n"
                "  -link KIND       transport: udp (default), tcp, serial or demo\n"
                "  -connect WHERE   udp: the mixer a.b.c.d[:port], skipping the device list;\n"
                "                   tcp: the datacenter a.b.c.d[:port] (default 127.0.0.1:8087);\n"
                "                   serial: a port COMn or a device path such as /dev/ttyUSB0\n"
                "                   (a serial port alone chooses -link serial)\n"
                "  -mkdef           write the preset file of defaults and exit\n"
                "  -wdc             wait for a datacenter on this computer before starting\n"
                "  -ps N            print every frame sent when N is not 0\n"
                "  -pr N            print every chunk received when N is not 0\n"
                "  -log6951 N       diagnostic level (3 adds the media scanner's details)\n"
                "  --screenshot FILE --page NAME [--select KIND,INDEX] [--lang en|zh]\n"
                "                   write a picture of a page (PNG) without a window and exit;\n"
                "                   with a link after the full read, else at once. Every page\n"
                "                   can be named, the dialogs too (in_charts over the input\n"
                "                   page, outcomp over the output page); a channel page\n"
                "                   without --select shows its first channel (output: main),\n"
                "                   layer the current layer. KIND 1 input, 2 effect, 3 output,\n"
                "                   4 DCA; INDEX from 0. An unknown name lists the names\n"
                "  --page NAME [--select KIND,INDEX]\n"
                "                   without --screenshot: the window starts on that page\n"
                "  --take-over-panel  drive the mixer's hardware panel: motor faders follow the\n"
                "                   current layer, the LEDs follow the mixer and the page shown,\n"
                "                   and the panel's keys, faders and encoders act here\n"
                "  -h, --help       this text; reads and changes nothing\n"
                "  --version        the release and UI version; reads and changes nothing\n"
                "\n"
                "Without -connect the UDP link opens the device list: it looks for mixers on\n"
                "every local network (UDP port 8086), lists those that answer, and offers the\n"
                "mixer connected to last time first. Enter connects to the checked mixer, Esc\n"
                "or DEMO runs without one, and a mixer's address typed into the field\n"
                "(a.b.c.d[:port]) is connected to directly. The link icon and text at the\n"
                "right of the top bar open the list again and say why the link is down.\n"
                "The TCP link and a serial port that cannot be opened are retried every few\n"
                "seconds.\n"
                "\n"
                "Files read:\n"
                "  ./nativecfg.ini  [app] DEBUG=yes shows the start dialog (serial port, speed,\n"
                "                   debug options) before the window; LANG=en or LANG=zh-cn\n"
                "                   chooses the language (see LC_ALL below);\n"
                "                   DISCOVER_IFACES=lo,eth0 limits discovery to\n"
                "                   the named interfaces. TAKE_OVER_PANEL=yes as\n"
                "                   --take-over-panel. [serial] COMn=/dev/PATH maps a port\n"
                "                   name to a device (default COMn = /dev/ttyS<n-1>; COM8 at\n"
                "                   128000 bit/s unless -connect or the start dialog says else)\n"
                "  /etc/corvamix.ini  [Factory] Factory=on switches factory mode on\n"
                "  $XDG_CONFIG_HOME/corvamix/registry.ini (else ~/.config/corvamix/registry.ini)\n"
                "                   [SOFTWARE\\corvamix] Factory=on switches factory mode on;\n"
                "                   LastMixer and LastMixerName hold the mixer connected to\n"
                "                   last (written once the link to a mixer chosen in the list\n"
                "                   has come up)\n"
                "  Holding Shift at start also switches factory mode on.\n"
                "\n"
                "Files written:\n"
                "  $TMPDIR/preset.bin (else /tmp/preset.bin): the factory defaults, for other\n"
                "                   programs on this computer; rewritten at start when it differs\n"
                "\n"
                "Environment:\n"
                "  DISPLAY          the X display of the window\n"
                "  LC_ALL, LC_MESSAGES, LANG  the language when nativecfg.ini names none (the\n"
                "                   first one set): a Chinese locale (zh...) gives Chinese, any\n"
                "                   other language English, none or C/POSIX Chinese\n"
                "  KL57_DISCOVER_IFACES  as DISCOVER_IFACES, and before it\n"
                "  KL57_FILE_DIALOG zenity or kdialog for the scene file dialogs (else either\n"
                "                   that is installed, else a path field in the window)\n"
                "  TMPDIR, XDG_CONFIG_HOME, HOME  as above\n"
                "\n"
                "Keyboard (the window's second panel; F1 shows this list in the window):\n"
                "  F2 F3 F4 layers 1-3   L next layer   B brief page   P player   C settings\n"
                "  M, S     mute, solo of the strip under the pointer, else of the page's channel\n"
                "  F9-F12   call scene 1-4 (with Shift: save)   K lock key (Shift: long press)\n"
                "  Keys typed into a text field stay in the field. On a fader knob a double\n"
                "  click sets 0 dB; a drag with Shift held moves in fine steps.\n"
                "\n"
                "Exit status: 0 when the window is closed, 1 for a bad command line or a page\n"
                "name that does not exist, -1 (255) when the window cannot be created.\n");
}

// A command-line error on standard error; the status the process ends with.
int bad_command_line(const char *what)
{
    std::fprintf(stderr, "kl57: %s; see --help\n", what);
    return 1;
}

// What the values of the screenshot options must look like.
const char *screenshot_hint(const char *opt)
{
    // Any option not named here falls through to the file-name hint.
    if (std::strcmp(opt, "--select") == 0)
        return "KIND,INDEX";
    if (std::strcmp(opt, "--lang") == 0)
        return "en or zh";
    if (std::strcmp(opt, "--page") == 0)
        return "a page name";
    return "a file name";
}

const cmd_option *find(const char *name)
{
    // Linear search by exact name. A null result is reported as unknown by cmdline_check and by
    // pass 2, and pass 1 skips it.
    for (int i = 0; i < cmd_option_count; i++)
        if (std::strcmp(cmd_options[i].name, name) == 0)
            return &cmd_options[i];
    return nullptr;
}

} // namespace

// Fields in order: name, pass, takes a value, action. -mkdef and -wdc act in pass 1, and the other
// four in pass 2.
cmd_option cmd_options[] = {
    {"-mkdef", 1, false, make_defaults},  {"-wdc", 1, false, wait_datacenter},
    {"-ps", 2, true, set_trace_tx},       {"-pr", 2, true, set_trace_rx},
    {"-log6951", 2, true, set_log_level}, {"--take-over-panel", 2, false, take_over_panel},
};
// The count is derived from the array, so adding an entry needs no other change.
const int cmd_option_count = sizeof cmd_options / sizeof cmd_options[0];

// Examples: "  42" gives 42. "10a" is not all digits, so it is read as hexadecimal and gives 0x10A
// = 266. "0x1F" gives 31. "0x" alone gives 0. "4294967296" does not fit in 32 bits and gives 0.
uint32_t parse_number(const char *text)
{
    if (!text)
        return 0;
    // Only leading white space is skipped, and it is the same six characters that isspace accepts
    // in the C locale.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
           *text == '\f')
        text++;
    if (!*text)
        return 0;
    // The base is chosen from the whole remaining text before any digit is read. So "19" is 19,
    // while "19h" turns the base to 16 and is then rejected at 'h', which is not a hex digit.
    bool decimal = true;
    for (const char *p = text; *p; p++)
        if (*p < '0' || *p > '9')
            decimal = false;
    const char *p = text;
    unsigned base = decimal ? 10 : 16;
    // The prefix is looked for only when the text is not all digits, which is always the case once
    // it contains an x.
    if (!decimal && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    // Text that was only "0x" has nothing left to read.
    if (!*p)
        return 0;
    // Digits are accumulated in 64 bits so the check after each digit sees overflow before
    // anything wraps. The largest step, 0xFFFFFFFF * 16 + 15, still fits easily.
    uint64_t v = 0;
    for (; *p; p++) {
        unsigned d;
        if (*p >= '0' && *p <= '9')
            d = unsigned(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            d = unsigned(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            d = unsigned(*p - 'A' + 10);
        else
            return 0;
        v = v * base + d;
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(v);
}

int cmdline_check(int argc, char **argv)
{
    // The buffer is large enough for any message below, because the formats cut the option to 64
    // characters and the value to 256.
    char what[512];
    bool link_given = false, serial_given = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            version_print("kl57");
            return 0;
        }
        // Pass 0 marks the check. link_option is asked only when the screenshot code did not claim
        // the argument, so shot and link are never both non-zero. A negative result from either
        // means a missing or bad value.
        int shot = screenshot_option(0, arg, next);
        int link = shot ? 0 : link_option(arg, next);
        if (shot < 0 || link < 0) {
            // The hint comes from whichever stage claimed the argument. With nothing after the
            // option, the message says a value is needed; otherwise it quotes the rejected value.
            const char *hint = shot ? screenshot_hint(arg) : link_option_hint(arg);
            if (!next)
                std::snprintf(what, sizeof what, "option '%.64s' needs a value (%s)", arg, hint);
            else
                std::snprintf(what, sizeof what, "bad value '%.256s' for option '%.64s' (%s)", next,
                              arg, hint);
            return bad_command_line(what);
        }
        // A claimed option has consumed the argument after it, so that argument is stepped over
        // and never examined as an option itself.
        if (shot > 0) {
            i++;
            continue;
        }
        if (link > 0) {
            // Records whether -link was given at all, and whether any -connect named something
            // link_serial_name accepts, for the choice made after the loop.
            link_given = link_given || std::strcmp(arg, "-link") == 0;
            serial_given =
                serial_given || (std::strcmp(arg, "-connect") == 0 && link_serial_name(next));
            i++;
            continue;
        }
        const cmd_option *opt = find(arg);
        // Only here do names that no stage knows become errors; the help, version and bad-value
        // cases have already returned above.
        if (!opt) {
            std::snprintf(what, sizeof what, "unknown option '%.256s'", arg);
            return bad_command_line(what);
        }
        // The value of a table option is stepped over without parsing. A bad number is not an
        // error here; it simply becomes 0 when the pass parses it.
        if (opt->takes_value && next)
            i++;
    }
    // "-connect /dev/ttyUSB0" alone means the serial link.
    if (serial_given && !link_given)
        link_type = LINK_SERIAL;
    // Reaching here means no option asked to stop, including the serial choice just made.
    return CMD_GO_ON;
}

int cmdline_pass(int pass, int argc, char **argv)
{
    // Each option that takes a value consumes the argument after it. Only entries whose pass
    // equals this pass act; the others are merely stepped over. Pass 1 ignores names the table
    // lacks, and pass 2 rejects them with status 1.
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        // The pass number goes to the screenshot code. Any non-zero result means the argument is
        // one of its options, and the argument after it is stepped over as its value.
        int shot = screenshot_option(pass, arg, next);
        if (shot != 0) {
            if (next)
                i++;
            continue;
        }
        // The transport's options were checked already; taking them again is
        // harmless and serves callers that start without the check.
        if (link_option_name(arg)) {
            link_option(arg, next);
            if (next)
                i++;
            continue;
        }
        const cmd_option *opt = find(arg);
        if (!opt) {
            if (pass != 2)
                continue;
            char what[300];
            std::snprintf(what, sizeof what, "unknown option '%.256s'", arg);
            return bad_command_line(what);
        }
        // value stays 0 for an option without a value or with no argument left, so an action
        // always receives a number.
        uint32_t value = 0;
        if (opt->takes_value && next) {
            value = parse_number(next);
            i++;
        }
        // An entry with a null action is parsed and stepped over but does nothing. The first
        // action that returns anything but CMD_GO_ON ends the pass with that status. For example,
        // in "-mkdef -wdc", -mkdef returns 0 or 1, so -wdc never waits.
        if (opt->pass == pass && opt->act) {
            int status = opt->act(value);
            if (status != CMD_GO_ON)
                return status;
        }
    }
    return CMD_GO_ON;
}
