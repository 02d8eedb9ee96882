// Received frames: the main loop hands every complete frame with a good CRC to
// store_dispatch, which acts by message code. Frames too short for their code,
// unknown codes and identifiers above 5940 are ignored.
#pragma once

#include <cstdint>

struct stream_ring;

// `frame` holds the whole frame (start byte to CRC), `length` its total length.
void store_dispatch(const uint8_t *frame, int length);

// Cuts every complete frame out of the ring and hands it to store_dispatch, with
// one more round in peek mode when bytes remain after the parser stopped.
// Returns the number of frames dispatched.
int store_dispatch_ring(stream_ring *ring);

// The values of a code 6 or 37 frame handed to the pages (remote: reported by the
// datacenter as a change made elsewhere).
void deliver_values(const uint8_t *frame, int length, bool remote);
