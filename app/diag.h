// Diagnostic output and the version text. Every diagnostic line of the program
// goes to standard output through print_message (or a plain line print); the hex
// traces of the link use trace_hex of platform/link.h.
#pragma once

void print_message(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// "v1.0.YY.MMDD" from the build date.
const char *ui_version_text();
// The same from a date in the compiler's form "Mmm dd yyyy" (day may be padded
// with a space); an unknown month name counts as January. Writes into `out`.
void ui_version_from(const char *date, char *out, int out_size);
