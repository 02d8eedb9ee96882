// The factory switches, decided once at start: the Shift key held at start, the
// machine-wide file /etc/corvamix.ini, the per-user registry file, and the
// marker area in the program's data that a build tool can patch.
#pragma once

#include <cstddef>

// Machine-wide switch file: key "Factory" of section "Factory", "on" in any case.
extern const char *factory_file_path; // "/etc/corvamix.ini"; tests change it

// The per-user registry file: $XDG_CONFIG_HOME/corvamix/registry.ini, else
// ~/.config/corvamix/registry.ini. Returns false when neither can be formed.
bool registry_file_path(char *out, size_t out_size);

// Steps 1 and 2 of start-up: true when the Shift key is held, or either file
// says "on".
bool factory_switches(bool shift_held);
bool factory_file_on();
bool factory_registry_on();

// The 46-byte marker area (never read or written except here and by tests).
constexpr int FACTORY_MARKER_SIZE = 46;
extern char factory_marker[FACTORY_MARKER_SIZE + 1];
// True when the first eight bytes of the marker hold the activation text.
bool factory_marker_set();
