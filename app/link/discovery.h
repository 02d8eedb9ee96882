// Finding mixers on the local networks: a discovery request to the /24 broadcast
// address of every adapter, and the answers of mixers of our model. The device
// list keeps what was found and which entry the user picked.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DISCOVERY_MAX = 256; // later answers are ignored
constexpr int DEVICE_NAME_MAX = 31;

struct found_device {
    uint32_t addr; // IPv4, network order
    char name[DEVICE_NAME_MAX + 1];
    uint16_t port; // its UDP port; 0: link_udp_port
    bool answered; // false for a remembered entry nobody answered for yet
};

// Who we look for: the device code and variant an answer must carry, and the
// model text given to devices that report the name "unnamed".
struct discovery_identity {
    uint16_t device_code;
    uint8_t device_variant;
    const char *model;
};

// Checks one received datagram as a discovery answer; on success copies the
// device name (cut to 31 bytes; the model text for "unnamed") into name_out.
bool discovery_answer(const uint8_t *bytes, size_t length, const discovery_identity &who,
                      char name_out[DEVICE_NAME_MAX + 1]);

// The broadcast addresses (network order) a discovery sends to, at most `max`:
// the first IPv4 address of each adapter that is up, whose name does not contain
// "VMware" and that passes the interface limit, with its last number set to 255.
// The limit is the comma- or space-separated list of interface names in the
// environment variable KL57_DISCOVER_IFACES, else in the setting DISCOVER_IFACES
// of section "app" of ./nativecfg.ini; empty means every adapter.
int discovery_targets(uint32_t *out, int max);

// One discovery round, in steps so that the caller's loop keeps running:
// discovery_start empties the list and sends the requests; discovery_poll takes
// the answers that have come (waiting up to wait_ms for more) and returns true
// once the round is over: at the first silence of 200 ms after the first 200 ms,
// after DISCOVERY_ROUND_MS in all however busy the network, or once
// DISCOVERY_MAX devices are listed. discovery_start returns false (and the round
// is over at once) when no socket can be had.
constexpr uint32_t DISCOVERY_PAUSE_MS = 200;
constexpr uint32_t DISCOVERY_SILENCE_MS = 200;
constexpr uint32_t DISCOVERY_ROUND_MS = 1000;
bool discovery_start(const discovery_identity &who);
bool discovery_poll(int wait_ms);
// Ends a running round early (the list keeps what was found so far).
void discovery_cancel();

// A whole round at once (blocks from 400 ms up to DISCOVERY_ROUND_MS); returns the
// number of devices found.
int discover(const discovery_identity &who);

// Puts a mixer known from before (the one connected to last) at the head of the
// list of the running round, unanswered, so that it can be chosen before the
// round ends and stays choosable when broadcasts do not reach it. An answer from
// its address marks it answered and renames it instead of adding an entry.
// Call after discovery_start; false when the list is full or the address is 0.
bool device_list_offer(uint32_t addr, uint16_t port, const char *name);

// The device list.
extern found_device device_list[DISCOVERY_MAX];
extern int device_count;
// Empties the list (a running round goes on filling it).
void device_list_clear();
// Index of the checked entry, -1 for none. Checking one unchecks the others.
extern int device_selected;
void device_list_check(int index);
// CONNECT: with an entry checked, makes it the UDP target (and its port the
// link's UDP port when it has one), starts the full read through the connect hook
// and returns true (the list closes); else false.
bool device_list_connect();
// Entries that answered in this round (remembered ones that did not are left out).
int device_list_answered();
// Called by CONNECT after the target is set (the store's full sync); settable so
// that the list works before and without the store.
extern void (*device_list_on_connect)();
