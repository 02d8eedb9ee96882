// The version of the programs: the release number set once in the build (the
// Debian package carries the same number) and the UI version text made from the
// build date. It sits in the core library because kl57, kl57-sim and kl57-scene
// all link that and all answer --version with it.
#pragma once

// The release number, "MAJOR.MINOR.PATCH".
const char *program_version();

// "v1.0.YY.MMDD" from the build date.
const char *ui_version_text();
// The same from a date in the compiler's form "Mmm dd yyyy" (day may be padded
// with a space); an unknown month name counts as January. Writes into `out`.
void ui_version_from(const char *date, char *out, int out_size);

// The answer to --version on standard output: "PROGRAM RELEASE" (the first
// line, as manual page generators read it) and then "UI version vX".
void version_print(const char *program);
