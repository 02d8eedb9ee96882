// Settings files are edited by hand: any text must look up safely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char out[12];
    const char *text = reinterpret_cast<const char *>(data);
    int n = ini_lookup(text, size, "app", "LANG", "zh-cn", out, sizeof out);
    if (n < 0 || n >= int(sizeof out) || std::strlen(out) != size_t(n))
        std::abort();
    ini_lookup(text, size, "", "", nullptr, out, sizeof out);
    return 0;
}
