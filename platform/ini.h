// Our INI files: "[section]" headers and "key=value" lines. Section and key names
// compare without regard to case; white space around names and values is dropped.
// Writing keeps every other line of the file (other sections, other keys,
// comments and lines we do not understand) exactly as it was.
#pragma once

#include <cstddef>

// The program's own settings file in the working directory.
extern const char *const native_cfg_path; // "./nativecfg.ini"

// Looks `key` up in the first `[section]` of the INI text that holds it and copies
// its value into `out` (at most out_size - 1 bytes, always terminated); copies
// `def` when the section or key is missing. Returns the number of bytes copied.
int ini_lookup(const char *text, size_t length, const char *section, const char *key,
               const char *def, char *out, int out_size);

// ini_lookup on the contents of the file at `path` (a missing or unreadable file
// gives `def`).
int ini_get(const char *path, const char *section, const char *key, const char *def, char *out,
            int out_size);

// Sets `key` of `section` to `value` in the file at `path`, creating the file, the
// section or the key as needed. False when the file cannot be written.
bool ini_set(const char *path, const char *section, const char *key, const char *value);
