// Connects the parameter store and the device text messages to the shell: the
// clock, diagnostics, the wake-up, the link watch, the page broadcasts, the toast
// and the connection-issues layer.
#pragma once

void store_wiring_install();

// The full-screen layer shown when another model answers the identification.
void connection_issues_show();
bool connection_issues_shown();
