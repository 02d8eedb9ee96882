// Any datagram may arrive on the discovery port: an answer is accepted only
// when it is a valid identification frame of our model, and the name copied out
// is always a terminated text of at most 31 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/link/discovery.h"
#include "app/protocol/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const discovery_identity who = {0xE002, 0x3A, "KL57"};
    char name[DEVICE_NAME_MAX + 2];
    std::memset(name, 0x55, sizeof name);
    bool ok = discovery_answer(data, size, who, name);
    if (name[DEVICE_NAME_MAX + 1] != 0x55) // wrote past the name
        std::abort();
    if (!ok)
        return 0;
    if (!datagram_check(data, size) || data[2] != MSG_IDENT)
        std::abort();
    if (std::memchr(name, 0, DEVICE_NAME_MAX + 1) == nullptr)
        std::abort();
    return 0;
}
