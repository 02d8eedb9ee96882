// The link as the protocol code sees it. The core library holds no sockets: the
// transports fill these pointers at start-up. Every pointer left null does nothing
// (sends are dropped, the type reads as 0), so the store runs in tests without a link.
#pragma once

#include <cstdint>

struct link_hooks {
    // Sends one finished frame (start byte to CRC) on the transport in use; returns
    // the number of bytes handed over, 0 when nothing was sent. Called from the main
    // thread only. The transport prints its "S: " trace itself (masked, below).
    int (*send)(const uint8_t *bytes, int length);
    // The transport in use (`link_type`): 1 serial, 2 UDP, 3 TCP, 4 demonstration,
    // 5 stopped.
    int (*type)();
    // An incompatible device answered the identification: clear the chosen device's
    // address and switch the link to type 5 (stopped) for good.
    void (*stop)();
};

extern link_hooks g_link;

// Sends through g_link.send; 0 when no transport is attached.
int link_hook_send(const uint8_t *bytes, int length);
// Builds a frame of `code` around the payload and sends it through g_link.send;
// 0 when the payload does not fit a frame or nothing was sent.
int link_hook_send_frame(uint8_t code, const uint8_t *payload, int length);
// g_link.type(), or 0 when no transport is attached.
int link_hook_type();

// Secret masking for the hex traces. Text frames (codes 57 and 58, both ways)
// carry passwords and wireless keys: the values of "PWD", "NEWPWD", "AP_KEY" and
// "STA_KEY" lines are never printed. Traces stay byte-exact otherwise: each value
// byte becomes '*' (0x2A), the key, separators, length, code and CRC bytes are
// left as they are.
//
// trace_mask_frame: copies one whole frame (as passed to g_link.send) into `out`
// (room for `length` bytes) with the values masked; returns `length`.
int trace_mask_frame(const uint8_t *frame, int length, uint8_t *out);

// For received chunks, which may cut a frame anywhere: one state per direction,
// zero-initialised, kept across calls; masks `bytes` in place.
struct trace_mask_state {
    int left;         // text bytes still to come in the text frame being followed
    uint8_t prev[2];  // the two bytes before the current one (header detection)
    uint8_t key_len;  // characters of the current line's key seen so far
    uint8_t in_value; // 1 while masking a secret value, 2 while skipping a value
    char key[8];
};
void trace_mask(trace_mask_state *state, uint8_t *bytes, int length);
