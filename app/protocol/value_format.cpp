// Raw words as the text a value box or label shows.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/value_text.h"

namespace {

// Every formatter writes here and returns this buffer, so each call overwrites the previous text.
char g_text[VALUE_TEXT_SIZE];
// Set only by the bare wrappers around one call, so append_unit leaves the unit out.
bool g_no_unit;

const char *put(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
const char *put(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf cuts a long text to fit and keeps it terminated.
    std::vsnprintf(g_text, sizeof g_text, fmt, ap);
    va_end(ap);
    return g_text;
}

const char *append_unit(const char *unit)
{
    if (!g_no_unit && unit)
        std::strncat(g_text, unit, sizeof g_text - std::strlen(g_text) - 1);
    return g_text;
}

const char *format_default(int kind, uint16_t raw)
{
    const kind_desc &d = kind_desc_of(kind);
    double v = raw_to_real(kind, raw);
    // A sign-and-magnitude zero with the sign bit set (0x8000) reads as -0.0:
    // it is zero and shows as zero.
    if (v == 0)
        v = 0.0;
    // Two or one decimals as the kind says; otherwise rounded to a whole number.
    if (d.decimals == 2)
        put("%.2f", v);
    else if (d.decimals == 1)
        put("%.1f", v);
    else
        put("%ld", std::lround(v));
    return append_unit(d.unit);
}

const char *format_freq(int kind, uint16_t raw)
{
    double f = raw_to_real(kind, raw);
    long n = std::lround(10 * f);
    // Below 19.7 Hz (n 197) or above 20 kHz (n 200000) the word from lang_text replaces the
    // number; 19.6 gives n 196.
    if (n < 197 || n > 200000)
        return put("%s", lang_text("关"));
    // format_freq_hz fills g_text; 2000 gives "2k", then "2kHz".
    format_freq_hz(f);
    return append_unit("Hz");
}

// Family and slope as two terminated texts one after the other.
const char *format_filter(uint16_t raw)
{
    static const char *families[FILTER_FAMILIES] = {"巴特沃斯", "贝塞尔", "林克-瑞尔"};
    static const char *slopes[FILTER_SLOPES] = {"12dB", "18dB", "24dB", "30dB",
                                                "36dB", "42dB", "48dB"};
    // Zeroing makes a failed decode return two empty texts, so filter_slope_text then gives "".
    std::memset(g_text, 0, sizeof g_text);
    int s, f;
    // The word is tried against table 0, then table 1.
    if (!filter_decode(0, raw, &s, &f) && !filter_decode(1, raw, &s, &f))
        return g_text;
    const char *family = lang_text(families[f]);
    size_t fl = std::strlen(family);
    size_t sl = std::strlen(slopes[s]);
    // The family text is cut so both texts and both terminators fit.
    if (fl + 1 + sl + 1 > sizeof g_text)
        fl = sizeof g_text - sl - 2;
    std::memcpy(g_text, family, fl);
    g_text[fl] = 0;
    // The slope text starts after the family's terminator, where filter_slope_text looks for it.
    std::memcpy(g_text + fl + 1, slopes[s], sl + 1);
    return g_text;
}

const char *format_kind(int kind, uint16_t raw)
{
    switch (kind) {
    case 2: {
        // int() truncates toward zero, so -12.7 shows as "L 12%".
        int p = int(raw_to_real(2, raw));
        if (p < 0)
            return put("L %d%%", -p);
        if (p == 0)
            return put("L = R");
        return put("R %d%%", p);
    }
    // raw 25 gives "1 : 2.5".
    case 12: return put("1 : %g", raw / 10.0);
    case 14:
    case 15:
    case 16:
        // Only the low 14 bits are the level; the top two bits do not affect "-∞".
        if ((raw & 0x3FFF) == 0)
            return put("-∞");
        return format_default(kind, raw);
    case 18:
    case 19: return format_filter(raw);
    case 20:
    case 21:
    case 22:
    case 25: return format_freq(kind, raw);
    case 23:
    // raw 500 gives "0.0dB", 620 gives "12.0dB".
    case 26: return put("%.1fdB", (int(raw) - 500) / 10.0);
    case 28: return put("%s", effect_type_name(raw));
    case 40: return put("%s", lang_text(raw ? "正相" : "反相"));
    case 41: return raw ? put("%d", raw) : put("%s", lang_text("关"));
    default: return format_default(kind, raw);
    }
}

const char *format_effect_param(int kind, int type, uint16_t w)
{
    // An effect type outside 1 to 32 gives an empty text.
    if (type < 1 || type > 32)
        return put("%s", "");
    bool p1 = kind == 29;
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 17:
    case 18:
    case 19:
    case 20:
    // For w 25 the first parameter (kind 29) shows "25ms", the others "2.5s".
    case 21: return p1 ? put("%dms", w) : put("%d.%ds", w / 10, w % 10);
    case 11:
    case 26:
    case 27: return p1 ? put("%d.%ds", w / 10, w % 10) : put("%d%%", w);
    case 12: return p1 ? put("%d", w) : put("%d%%", w);
    case 13:
    case 14:
    case 15:
    case 16:
    case 28:
    case 29:
    case 31: return p1 ? put("%dHz", w) : put("%d%%", w);
    default: // 6..10, 22..25, 30, 32: delays in 5 ms units
        // w 4 gives "20ms".
        return p1 ? put("%dms", 5 * w) : put("%d%%", w);
    }
}

const char *format_id(param_id id)
{
    int kind = meta_kind(id);
    uint16_t w = param_get(id);
    if (kind == 29 || kind == 30) {
        // Effect parameters read the current effect type of the same channel.
        int type = param_get(id_of_fx(meta_chan_index(id), PC_FX_TYPE));
        return format_effect_param(kind, type, w);
    }
    return format_kind(kind, w);
}

} // namespace

const char *format_freq_hz(double hz)
{
    long n = std::lround(10 * hz);
    // "%.3g" keeps three significant digits: 1500 gives "1.5k", 12345 gives "12.3k".
    if (hz >= 1000)
        put("%.3gk", std::round(hz) / 1000);
    else if (hz >= 100)
        put("%ld", std::lround(hz));
    else if (n % 10)
        put("%.1f", hz);
    else
        put("%ld", n / 10);
    return g_text;
}

const char *format_value(int kind, uint16_t raw) { return format_kind(kind, raw); }

const char *format_value_bare(int kind, uint16_t raw)
{
    g_no_unit = true;
    const char *t = format_kind(kind, raw);
    g_no_unit = false;
    return t;
}

const char *format_param(param_id id) { return format_id(id); }

const char *format_param_bare(param_id id)
{
    g_no_unit = true;
    const char *t = format_id(id);
    g_no_unit = false;
    return t;
}

const char *filter_slope_text(const char *formatted)
{
    // Needs text from format_filter, whose slope text follows the first terminator.
    return formatted + std::strlen(formatted) + 1;
}
