// The transport to the datacenter: one of serial, UDP, TCP, demonstration or
// stopped at a time. All sending goes through link_send (main thread only); all
// receiving through link_receive, which the main loop calls once per pass to move
// new bytes into the stream ring. The serial and UDP receiver threads only push
// into their own byte FIFO and call the wake-up hook.
#pragma once

#include <atomic>
#include <cstdint>

struct stream_ring;

enum link_kind : int {
    LINK_SERIAL = 1,
    LINK_UDP = 2,
    LINK_TCP = 3,
    LINK_DEMO = 4,
    LINK_STOPPED = 5,
};

// Transport in use; the build default is UDP with the device list.
extern int link_type;
// The chosen mixer (IPv4, network order; 0 = none). Read by the UDP receiver
// thread, written by the device list and the identification check.
extern std::atomic<uint32_t> target_ip;
// Hex traces of every frame sent ("S: ") and every chunk received ("R: ").
extern bool trace_tx;
extern bool trace_rx;

// Serial settings: a port name "COMn" (the start dialog takes at most 11
// characters) or a device path from the command line, and a speed in bit/s.
constexpr int SERIAL_NAME_MAX = 11;
constexpr int SERIAL_PATH_MAX = 255;
extern char serial_port_name[SERIAL_PATH_MAX + 1];
extern int serial_speed;

// Ports and the TCP address. The defaults are the mixer's; the command line and
// tests may change them (tests run side by side on their own ports).
extern uint16_t link_udp_port;   // mixer UDP port (8086), also used by discovery
extern uint16_t link_probe_port; // local source port of the start-up probe (1080)
extern uint32_t link_tcp_addr;   // network order, default 127.0.0.1
extern uint16_t link_tcp_port;   // 8087

constexpr int LINK_FIFO_SIZE = 1024;
constexpr int LINK_CHUNK = 320; // most bytes moved from a FIFO per pass

// Called by the receiver threads after they queued bytes (the main loop's
// semaphore release); nullptr = nobody to wake.
void link_set_wakeup(void (*wake)());
// Monotonic milliseconds used by the TCP state machine and the traces; tests may
// replace the clock (nullptr restores the real one).
void link_set_clock(uint32_t (*clock)());
uint32_t link_tick();

// Opens the transport of link_type. Returns false when the transport could not be
// opened (the link then stays in place and sends and receives do nothing, as after
// a failed serial open). The program opens it through link_start (app/link), which
// also attaches it to the protocol and sets the trace masks.
bool link_open();
// Closes the transport and frees its objects (joins the receiver thread first).
void link_close();
// Writes one finished frame; returns the bytes handed over, 0 when nothing was sent.
int link_send(const uint8_t *bytes, int length);
// Moves newly received bytes into the ring; returns how many (0 when none).
int link_receive(stream_ring *ring);
// The identification check found another device: forget the target and stop.
void link_stop();

// Command-line options of the link, called by the shell for every option before
// its own table:
//   -link udp|tcp|serial|demo   choose the transport (default udp)
//   -connect ADDRESS            udp: "a.b.c.d[:port]" as the target, skipping the
//                               device list; tcp: the datacenter's address and
//                               port (default 127.0.0.1:8087); serial: "COMn"
//                               or a device path ("/dev/ttyUSB0")
// Returns 1 when the option was taken, -1 when it is ours but its value is not
// valid, 0 when the option is not a link option.
int link_option(const char *opt, const char *value);
// True for the names of the options above.
bool link_option_name(const char *opt);
// What a link option's value must look like, for the error message.
const char *link_option_hint(const char *opt);
// A mixer's address as typed: "a.b.c.d" or "a.b.c.d:port" (port 1..65535; 0 in
// *port when none is given). False for anything else and for 0.0.0.0.
bool link_parse_address(const char *text, uint32_t *addr, uint16_t *port);
// A serial port name for "-connect": "COMn" or an absolute device path.
bool link_serial_name(const char *value);
// True after a valid "-connect" for UDP: the shell then skips the device list
// and starts the full read at once (the device list's CONNECT path).
bool link_connect_given();

// Received UDP datagrams dropped whole because the receive FIFO was full (since
// the link was opened).
uint32_t link_rx_dropped();

// TCP state for diagnostics and tests: 0 closed, 1 connecting, 2 connected.
int link_tcp_state(uint32_t *since);

// The traces never print secret values; which bytes are secret is known above the
// transport, which sets these masks. frame: copies one whole sent frame into `out`
// (room for `length` bytes) with the secrets masked; chunk: masks a received chunk
// in place, following frames across chunks; reset: forgets that state (at every
// open). While no mask is set, nothing is traced in that direction.
struct link_trace_masks {
    int (*frame)(const uint8_t *frame, int length, uint8_t *out);
    void (*chunk)(uint8_t *bytes, int length);
    void (*reset)();
};
void link_set_trace_masks(const link_trace_masks &masks);

// Prints one traced frame or chunk: prefix, upper-case hex pairs, " ts: %u\n".
void trace_hex(const char *prefix, const uint8_t *bytes, int length);
