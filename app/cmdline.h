// The command line. Two passes run over the same arguments: the first, right
// after the preset file, runs the options that act at once (-mkdef, -wdc); the
// second, during application initialisation, sets the diagnostic switches. Both
// run on a command line that cmdline_check has accepted. Arguments not starting with '-' are ignored; an option
// that takes a value consumes the next argument (0 when there is none).
#pragma once

#include <cstdint>

// What a pass returns when start-up goes on; anything else is an exit status.
constexpr int CMD_GO_ON = -1;

struct cmd_option {
    const char *name;
    int pass; // the pass in which it acts: 1 or 2
    bool takes_value;
    int (*act)(uint32_t value); // CMD_GO_ON or an exit status; nullptr: no effect yet
};

extern cmd_option cmd_options[];
extern const int cmd_option_count;

// Checks the whole command line before anything else happens (no file written,
// no window): "--help" or "-h" prints the usage on standard output and gives 0,
// and so does "--version" with the version;
// an unknown option or a bad value is reported on standard error, naming it and
// ending with "see --help", and gives 1. Takes the transport's options. Returns
// CMD_GO_ON when start-up may go on.
int cmdline_check(int argc, char **argv);

// Runs pass 1 or 2 on a checked command line; CMD_GO_ON, or the status the process
// must end with (pass 2 still rejects an unknown option with status 1).
int cmdline_pass(int pass, int argc, char **argv);

// Decimal when every character after leading white space is a digit, otherwise
// hexadecimal (an "0x" prefix is accepted); 0 for an empty or unparsable text or
// on overflow.
uint32_t parse_number(const char *text);
