// Shared between the transport files of the link; not for other callers.
#pragma once

#include <cstdint>

struct stream_ring;
struct byte_fifo;

void link_wake();
// Moves up to LINK_CHUNK bytes from a receiver FIFO into the ring (traced).
int link_fifo_to_ring(byte_fifo *fifo, stream_ring *ring);
// Prints a received chunk with the rx trace (secrets masked).
void link_trace_rx(const uint8_t *bytes, int length);
void link_trace_tx(const uint8_t *bytes, int length);
// Notes in the rx trace that `count` received datagrams were dropped whole.
void link_trace_rx_dropped(uint32_t count);
void link_trace_reset();

bool udp_open();
void udp_close();
int udp_send(const uint8_t *bytes, int length);
int udp_receive(stream_ring *ring);
uint32_t udp_dropped();

bool tcp_open();
void tcp_close();
int tcp_send(const uint8_t *bytes, int length);
int tcp_receive(stream_ring *ring);
int tcp_state(uint32_t *since);

bool serial_open_link();
void serial_close_link();
int serial_send(const uint8_t *bytes, int length);
int serial_receive(stream_ring *ring);
// Device path of a port name: an absolute path as it stands; for "COMn" the
// setting COMn of section "serial" of ./nativecfg.ini, else /dev/ttyS<n-1>.
// False for any other name, and for "COMn" with no usable number and no setting.
bool serial_device_path(const char *name, char *path, int path_size);
// Sets a non-standard speed; false when the device refuses it.
bool serial_set_custom_speed(int fd, int speed);
