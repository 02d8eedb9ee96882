// What the user typed into a value box, read back as a raw word.

// g++ 12 reports a false "maybe uninitialized" inside its own <regex> when the
// sanitizers are on; the warning is about the library, not this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/value_text.h"

namespace {

const std::regex &re(int which)
{
    static const std::regex list[] = {
        std::regex(R"(^\s*[+-]?\d+\s*$)"),                          // 0 integer
        std::regex(R"(^\s*([-+]?[0-9]+\.?[0-9]*)\s*$)"),            // 1 number
        std::regex(R"(^\s*([-+]?[0-9]+\.?[0-9]*)\s*[dD][bB]\s*$)"), // 2 dB
        std::regex(R"(^\s*([-+]?[0-9]+\.?[0-9]*)\s*[mM][sS]\s*$)"), // 3 ms
        std::regex(R"(^\s*1\s*:\s*([0-9]+\.?[0-9]*)\s*$)"),         // 4 ratio
        std::regex(R"(^\s*[oO][fF][fF]\s*$)"),                      // 5 off
        std::regex(R"(^\s*([0-9]+\.?[0-9]*)[hH][zZ]\s*$)"),         // 6 Hz
        std::regex(R"(^\s*([0-9]+\.?[0-9]*)k\s*$)"),                // 7 k
        std::regex(R"(^\s*([0-9]+\.?[0-9]*)k[hH][zZ]\s*$)"),        // 8 kHz
        std::regex(R"(^\s*[lL]+\s*=\s*[rR]+\s*$)"),                 // 9 centre
        std::regex(R"(^\s*([lLrR]+)\s*(\d+)\s*%?\s*$)"),            // 10 side
    };
    return list[which];
}

enum { RE_INT, RE_NUMBER, RE_DB, RE_MS, RE_RATIO, RE_OFF, RE_HZ, RE_K, RE_KHZ, RE_CENTRE, RE_SIDE };

bool match(const char *text, int which, std::cmatch *m = nullptr)
{
    if (!text)
        return false;
    std::cmatch local;
    return std::regex_search(text, m ? *m : local, re(which));
}

// The first capture of the expression, read as a decimal number.
bool match_number(const char *text, int which, double *out)
{
    std::cmatch m;
    if (!match(text, which, &m))
        return false;
    *out = std::strtod(m.str(1).c_str(), nullptr);
    return true;
}

long clamp_row(double n, const kind_desc &d)
{
    if (n < d.min)
        return d.min;
    if (n > d.max)
        return d.max;
    return long(n);
}

bool parse_kind(int kind, const char *text, uint16_t stored, bool no_level, uint16_t *raw)
{
    const kind_desc &d = kind_desc_of(kind);
    double x;
    switch (kind) {
    case 2:
        if (!parse_pan_text(text, &x))
            return false;
        *raw = uint16_t(clamp_row(std::round(x), d) + 100);
        return true;
    case 3:
        if (!parse_number_text(text, &x))
            return false;
        *raw = uint16_t(clamp_row(std::round(x), d));
        return true;
    case 5:
    case 10:
    case 11:
    case 13:
    case 39:
        if (!(kind == 5 || kind == 10 ? parse_db_text(text, &x) : parse_ms_text(text, &x)))
            return false;
        *raw = real_to_raw(kind, double(clamp_row(std::round(d.scale * x), d)) / d.scale);
        return true;
    case 12: {
        if (!parse_ratio_text(text, &x))
            return false;
        long n = clamp_row(std::round(100 * x), d);
        *raw = uint16_t(std::lround(n / 10.0));
        return true;
    }
    case 14:
    case 15:
    case 16:
        if (no_level || !parse_db_text(text, &x))
            return false;
        // The flag bits of the stored word stay as they are.
        *raw =
            uint16_t((real_to_raw(kind, double(clamp_row(std::round(10 * x), d)) / 10) & 0x3FFF) |
                     (stored & 0xC000));
        return true;
    case 20:
    case 21:
    case 22:
    case 25:
    case 23:
    case 26:
        if (!(kind == 23 || kind == 26 ? parse_db_text(text, &x) : parse_freq_text(text, &x)))
            return false;
        *raw = real_to_raw(kind, double(clamp_row(std::round(10 * x), d)) / 10);
        return true;
    case 24:
    case 27:
        if (!parse_number_text(text, &x))
            return false;
        *raw = real_to_raw(kind, double(clamp_row(std::round(100 * x), d)) / 100);
        return true;
    }
    return false;
}

} // namespace

bool is_integer_text(const char *text) { return match(text, RE_INT); }

bool parse_number_text(const char *text, double *out) { return match_number(text, RE_NUMBER, out); }

bool parse_db_text(const char *text, double *out)
{
    return match_number(text, RE_NUMBER, out) || match_number(text, RE_DB, out);
}

bool parse_ms_text(const char *text, double *out)
{
    return match_number(text, RE_NUMBER, out) || match_number(text, RE_MS, out);
}

bool parse_ratio_text(const char *text, double *out)
{
    return match_number(text, RE_NUMBER, out) || match_number(text, RE_RATIO, out);
}

bool parse_freq_text(const char *text, double *out)
{
    if (match_number(text, RE_NUMBER, out) || match_number(text, RE_HZ, out))
        return true;
    if (match(text, RE_OFF)) {
        *out = 0;
        return true;
    }
    if (match_number(text, RE_K, out) || match_number(text, RE_KHZ, out)) {
        *out *= 1000;
        return true;
    }
    return false;
}

bool parse_pan_text(const char *text, double *out)
{
    if (match(text, RE_INT)) {
        *out = std::strtod(text, nullptr);
        return true;
    }
    if (match(text, RE_CENTRE)) {
        *out = 0;
        return true;
    }
    std::cmatch m;
    if (!match(text, RE_SIDE, &m))
        return false;
    double n = std::strtod(m.str(2).c_str(), nullptr);
    char side = m.str(1)[0];
    *out = side == 'L' || side == 'l' ? -n : n;
    return true;
}

// A raw word typed as a plain integer, limited to what the kind can hold: for the
// kinds that store their scaled value as it is, the row's range; level words
// (whose top bits are flags) and the rest, the word range.
static uint16_t clamp_raw_integer(int kind, long long n)
{
    // Kinds whose raw word is an encoding of its own (offsets, signs, flag bits).
    static const int encoded[] = {2, 5, 9, 10, 12, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27};
    long long lo = 0, hi = 0xFFFF;
    const kind_desc &d = kind_desc_of(kind);
    if (std::find(std::begin(encoded), std::end(encoded), kind) == std::end(encoded) &&
        d.min < d.max && d.min >= 0) {
        lo = d.min;
        hi = d.max;
    }
    return uint16_t(std::clamp(n, lo, hi));
}

uint16_t parse_param_text(const char *text, param_id id, bool no_level)
{
    uint16_t stored = param_get(id);
    uint16_t raw;
    if (parse_kind(meta_kind(id), text, stored, no_level, &raw))
        return raw;
    if (is_integer_text(text))
        return clamp_raw_integer(meta_kind(id), std::strtoll(text, nullptr, 10));
    return stored;
}

bool is_ipv4_text(const char *text)
{
    if (!text || !*text)
        return false;
    // A longer text is never an address; cutting it to 15 characters could make one.
    size_t len = std::strlen(text);
    if (len > 15)
        return false;
    int parts = 0;
    const char *p = text;
    for (;;) {
        int digits = 0, value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (++digits > 3)
                return false;
            p++;
        }
        if (digits == 0 || value > 255)
            return false;
        parts++;
        if (*p == 0)
            break;
        if (*p != '.')
            return false;
        p++;
    }
    return parts == 4;
}
