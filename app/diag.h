// Diagnostic output and the version text. Every diagnostic line of the program
// goes to standard output through print_message (or a plain line print); the hex
// traces of the link use trace_hex of platform/link.h.
#pragma once

// ui_version_text and ui_version_from live with the release number.
#include "app/protocol/version.h"

void print_message(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
