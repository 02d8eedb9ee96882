// Why the link is not carrying frames, as the transports see it. The transports
// report on the main thread (from link_open, link_receive and link_close); the
// shell turns the last report into the text of the link indicator and may ask to
// hear of each report at once.
#pragma once

#include <cstdint>

enum link_reason_kind : int {
    LINK_REASON_NONE = 0,      // nothing to say: open, or not tried yet
    LINK_REASON_SERIAL_NAME,   // the port name maps to no device (detail: the name)
    LINK_REASON_SERIAL_OPEN,   // the device could not be opened (detail: its path; err)
    LINK_REASON_SERIAL_GONE,   // the device went away (detail: its path)
    LINK_REASON_TCP_REFUSED,   // the datacenter refused the connection (detail: address:port)
    LINK_REASON_TCP_NO_ANSWER, // the connection neither completed nor failed in time
    LINK_REASON_TCP_CLOSED,    // the datacenter closed the connection
    LINK_REASON_TCP_ERROR,     // any other failure of the connection (err)
    LINK_REASON_SOCKET,        // no socket could be made (err)
};

struct link_reason {
    int kind;
    int err;          // errno of the failure, 0 when none
    char detail[256]; // the device path or the peer's address:port
    uint32_t tick;    // link_tick() of the report
};

// Called by the transports; also calls the hook.
void link_report(int kind, const char *detail, int err);
// The open transport works again (connected, port opened): the reason is cleared.
void link_report_ok();
const link_reason &link_last_reason();
// Told of every report, on the main thread; nullptr = nobody.
void link_set_reason_hook(void (*hook)(const link_reason &));
