// Whatever the user types into a value box must read back safely: every parser
// on any text, and the raw word of a typed text for any parameter.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/protocol/param_id.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/value_text.h"

namespace {

void check_number(bool ok, double x)
{
    if (ok && !std::isfinite(x))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (param_meta_init(), true);
    (void)ready;
    // Two bytes choose the parameter and the mode; the rest is the typed text (a
    // value box takes short texts).
    if (size < 2 || size > 2 + 64)
        return 0;
    param_id id = param_id(((data[0] << 8) | data[1]) % PARAM_COUNT);
    bool no_level = data[0] & 0x80;
    char text[80];
    std::memcpy(text, data + 2, size - 2);
    text[size - 2] = 0;

    double x = 0;
    check_number(parse_number_text(text, &x), x);
    check_number(parse_pan_text(text, &x), x);
    check_number(parse_db_text(text, &x), x);
    check_number(parse_ms_text(text, &x), x);
    check_number(parse_ratio_text(text, &x), x);
    check_number(parse_freq_text(text, &x), x);
    is_integer_text(text);
    is_ipv4_text(text);
    parse_param_text(text, id, no_level);
    return 0;
}
