// Received frames: the main loop hands every complete frame with a good CRC to
// store_dispatch, which acts by message code. Frames too short for their code,
// unknown codes and identifiers above 5940 are ignored.
#pragma once

#include <cstdint>

// `frame` holds the whole frame (start byte to CRC), `length` its total length.
void store_dispatch(const uint8_t *frame, int length);

// The values of a code 6 or 37 frame handed to the pages (remote: reported by the
// datacenter as a change made elsewhere).
void deliver_values(const uint8_t *frame, int length, bool remote);
