// The link indicator's text, in the current language: "online", "sync 45 %" while
// the full read runs, "demo", or why the link is offline (the serial device that
// could not be opened and the system's reason, a refused or closed TCP
// connection, no answer from the mixer for N seconds). The transports report
// their failures through the reason hook of platform/link_reason.h; a TCP peer
// that closes the connection shows offline at once.
#pragma once

// Installs the reason hook and a refresh timer that hands every change of the
// text to the top bar (g_shell.set_link_text).
void link_status_start();
void link_status_stop();
// The text now (a static buffer, valid until the next call).
const char *link_status_text();
// Hands the text to the top bar when it changed.
void link_status_refresh();
// DEMO was chosen in the device list (true), or a mixer (false).
void link_status_set_demo(bool demo);
// Percent of the full read done, -1 when none runs.
int link_sync_percent();
// DEMO chosen in the device list, or the demonstration link.
bool link_demo_mode();
// No link up and not in demonstration mode: nothing the user changes reaches a
// mixer (the offline banner shows, scene operations are refused).
bool link_offline();
// The first seconds of a link being made (the text says "connecting").
bool link_connecting();
