// The check of one discovery answer, apart from the sockets so that it is tested
// and fuzzed on its own.
#include "app/link/discovery.h"

#include <cstdio>
#include <cstring>

#include "app/protocol/frame.h"

bool discovery_answer(const uint8_t *bytes, size_t length, const discovery_identity &who,
                      char name_out[DEVICE_NAME_MAX + 1])
{
    if (!datagram_check(bytes, length) || length < 10 || bytes[2] != MSG_IDENT)
        return false;
    size_t checked = bytes[1]; // the name runs up to the CRC
    if (checked < 8)
        return false;
    uint16_t code = frame_get16(bytes + 4);
    if (code != who.device_code || bytes[6] != who.device_variant)
        return false;
    size_t n = 0;
    while (8 + n < checked && n < DEVICE_NAME_MAX && bytes[8 + n])
        n++;
    memcpy(name_out, bytes + 8, n);
    name_out[n] = 0;
    if (strcmp(name_out, "unnamed") == 0)
        snprintf(name_out, DEVICE_NAME_MAX + 1, "%s", who.model ? who.model : "");
    return true;
}
