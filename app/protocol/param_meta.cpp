/*
 * Fills param_meta_table with the channel index, channel type, code and kind of every identifier,
 * and holds kind_table: the scale, step, range, decimals, unit and drag distance of each kind.
 * Input, output, effect-value and global rows come from a constexpr image. param_meta_init copies
 * that image, then adds the effect, DCA, mute-group and group rows; it runs during static
 * initialization. Identifiers with no row keep all-zero fields, which read as kind 0, the raw
 * word. Identifier names can be loaded from a header's typedef enum for id_name.
 */
#include "app/protocol/param_meta.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Kind of every input code 0..71; -1 marks a raw word that has no record at all.
constexpr int input_kind(unsigned code)
{
    // Sends to the 18 outputs (13..30) and to the four effects (33..36) are levels.
    if (code >= 13 && code <= 30)
        return 16;
    if (code >= 33 && code <= 36)
        return 16;
    if (code >= 52) {
        // Codes 52..71 are five EQ bands of four words each (type, frequency, gain, Q); code 57
        // gives (57 - 52) % 4 = 1, a frequency.
        constexpr int band[4] = {0, 22, 23, 24};
        return band[(code - 52) % 4];
    }
    switch (code) {
    case 0:
    case 1:
    case 10: return 0;
    case 2: return 1;
    case 3: return 5;
    case 4: return -1;
    case 5: return 6;
    case 6: return 8;
    case 7: return 7;
    case 8: return 3;
    case 9: return 40;
    case 11: return 2;
    case 12: return 15;
    case 31:
    case 32: return 17;
    case 37:
    case 39:
    case 46:
    case 47: return 1;
    case 38: return 4;
    case 40: return 12;
    case 41: return 11;
    case 42: return 13;
    case 43: return 10;
    case 44: return -1;
    case 45: return 14;
    case 48: return 18;
    case 49: return 20;
    case 50: return 19;
    case 51: return 21;
    }
    return 0;
}

constexpr int output_kind(unsigned code)
{
    // Codes 93..120 are seven parametric bands; codes 121..180 are fifteen graphic bands, which
    // use kinds 25..27.
    if (code >= 93 && code <= 120) {
        constexpr int band[4] = {0, 22, 23, 24};
        return band[(code - 93) % 4];
    }
    if (code >= 121 && code <= 180) {
        constexpr int band[4] = {0, 25, 26, 27};
        return band[(code - 121) % 4];
    }
    switch (code) {
    case 72: return 15;
    case 73: return 40;
    case 75: return 41;
    case 77: return 39;
    case 78:
    case 86:
    case 87:
    case 88: return 1;
    case 79: return 12;
    case 80: return 11;
    case 81: return 13;
    case 82: return 10;
    case 83: return 14;
    case 84:
    case 85: return 17;
    case 89: return 18;
    case 90: return 20;
    case 91: return 19;
    case 92: return 21;
    }
    return 0; // 74 on-switch, 76 raw word
}

constexpr int fx_kind(unsigned code)
{
    if (code >= 183 && code <= 200)
        return 16;
    if (code >= 209 && code <= 228) {
        constexpr int band[4] = {0, 22, 23, 24};
        return band[(code - 209) % 4];
    }
    // The four effect parameters take kinds 29..32, whose kind_table rows are empty, so
    // kind_desc_of answers the raw-word row for them.
    if (code >= 230 && code <= 233)
        return 29 + int(code - 230);
    switch (code) {
    case 181: return 15;
    case 201:
    case 202: return 17;
    case 203:
    case 204: return 1;
    case 205: return 18;
    case 206: return 20;
    case 207: return 19;
    case 208: return 21;
    case 229: return 28;
    case 234: return 33;
    }
    return 0; // 182 on-switch
}

constexpr int dca_kind(unsigned code)
{
    switch (code) {
    case 235:
    case 237: return 1;
    case 236: return 15;
    case 238: return 16;
    }
    return 0; // membership words and 243
}

constexpr param_meta row(unsigned index, unsigned type, unsigned code, int kind)
{
    // Every field is narrowed to a byte; the largest code (251) and the largest index still fit.
    return param_meta {uint8_t(index), uint8_t(type), uint8_t(code), uint8_t(kind)};
}

constexpr std::array<param_meta, PARAM_COUNT> constant_rows()
{
    std::array<param_meta, PARAM_COUNT> t {};
    for (unsigned i = 0; i < INPUT_COUNT; i++)
        for (unsigned c = 0; c <= 71; c++)
            if (input_kind(c) >= 0)
                t[63 + 72 * i + c] = row(i, CH_INPUT, c, input_kind(c));
    for (unsigned i = 0; i < OUTPUT_COUNT; i++)
        for (unsigned c = 72; c <= 180; c++)
            t[2818 + 109 * i + c] = row(i, CH_OUTPUT, c, output_kind(c));
    // The effect value rows say channel type 0.
    for (unsigned i = 0; i < FX_COUNT; i++)
        t[5126 + i] = row(i, 0, PC_FX_VALUE, 33);

    // Global rows carry only a kind, with index, type and code all 0.
    auto global = [&t](unsigned first, unsigned last, int kind) {
        for (unsigned id = first; id <= last; id++)
            t[id] = row(0, 0, 0, kind);
    };
    global(2511, 2511, 1);
    global(2513, 2513, 22);
    global(2514, 2514, 15);
    global(2515, 2520, 16);
    global(2531, 2532, 16);
    global(2597, 2660, 44);
    global(2661, 2692, 1);
    global(4853, 4853, 16);
    global(5273, 5273, 1);
    global(5274, 5274, 45);
    return t;
}

constexpr kind_desc K(int32_t scale, int32_t step, int32_t min, int32_t max, int32_t dec,
                      const char *unit, int32_t drag)
{
    return kind_desc {scale, step, min, max, dec, unit, drag, 0, 0};
}
// An all-zero descriptor; kind_desc_of treats it as no row.
constexpr kind_desc NO_ROW {0, 0, 0, 0, 0, nullptr, 0, 0, 0};

} // namespace

param_meta param_meta_table[PARAM_COUNT] = {};

namespace {

// Copy the constant rows in before anything else runs; kept as one constexpr
// image so the layout is checked at compile time.
constexpr std::array<param_meta, PARAM_COUNT> k_constant_rows = constant_rows();

} // namespace

void param_meta_init()
{
    // Starting from the constant image means a second call overwrites every row and then fills the
    // runtime rows again.
    for (int id = 0; id < PARAM_COUNT; id++)
        param_meta_table[id] = k_constant_rows[id];
    for (unsigned i = 0; i < FX_COUNT; i++)
        for (unsigned c = 181; c <= 233; c++)
            param_meta_table[id_of_fx(i, c)] = row(i, CH_FX, c, fx_kind(c));
    for (unsigned i = 0; i < DCA_COUNT; i++)
        for (unsigned c = 235; c <= 243; c++)
            param_meta_table[4756 + 9 * i + c] = row(i, CH_DCA, c, dca_kind(c));
    for (unsigned i = 0; i < MUTE_GROUP_COUNT; i++)
        for (unsigned c = 244; c <= 248; c++)
            param_meta_table[4820 + 5 * i + c] = row(i, CH_MUTE_GROUP, c, c == PC_MG_ON ? 1 : 0);
    for (unsigned i = 0; i < GROUP_COUNT; i++)
        for (unsigned c = 249; c <= 251; c++)
            param_meta_table[4856 + 3 * i + c] = row(i, CH_GROUP, c, c == PC_GRP_ON ? 1 : 0);
}

namespace {
// The tables are complete before main() runs, so no caller can see a half-filled
// table; start-up may call param_meta_init again without harm.
const bool k_meta_filled = (param_meta_init(), true);
} // namespace

// Identifiers above ID_LAST read as 0 in every field.
uint8_t meta_chan_index(param_id id) { return id <= ID_LAST ? param_meta_table[id].chan_index : 0; }
uint8_t meta_chan_type(param_id id) { return id <= ID_LAST ? param_meta_table[id].chan_type : 0; }
uint8_t meta_param_code(param_id id) { return id <= ID_LAST ? param_meta_table[id].param_code : 0; }
uint8_t meta_kind(param_id id) { return id <= ID_LAST ? param_meta_table[id].param_kind : 0; }

// Columns: scale, step, min, max, decimals, unit, drag distance. Min and max are in scaled steps,
// so the fader's -1200..100 at scale 10 means -120.0..10.0 dB.
const kind_desc kind_table[KIND_COUNT] = {
    /*  0 raw word          */ K(1, 1, 0, 65535, 0, nullptr, 0),
    /*  1 switch            */ K(1, 1, 0, 1, 0, nullptr, 100),
    /*  2 pan               */ K(1, 1, -100, 100, 0, nullptr, 0),
    /*  3 preamp gain       */ K(1, 1, 0, 60, 0, nullptr, 5),
    /*  4 input delay       */ K(10, 1, 0, 100, 1, "ms", 1),
    /*  5 gate threshold    */ K(1, 1, -80, 0, 0, "dB", 5),
    /*  6 gate attack       */ K(1, 1, 3, 200, 0, "mS", 0),
    /*  7 gate release      */ K(1, 50, 0, 2000, 0, "mS", 0),
    /*  8 gate ratio index  */ K(1, 1, 0, 5, 0, "", 0),
    /*  9                   */ K(10, 1, -800, 0, 0, nullptr, 0),
    /* 10 comp threshold    */ K(10, 5, -800, 0, 1, "dB", 5),
    /* 11 comp attack       */ K(10, 100, 30, 10000, 1, "mS", 1),
    /* 12 comp ratio        */ K(100, 1, 100, 4100, 2, nullptr, 5),
    /* 13 comp release      */ K(10, 500, 100, 50000, 0, "mS", 1),
    /* 14 comp gain         */ K(10, 1, 0, 200, 1, "dB", 0),
    /* 15 fader             */ K(10, 1, -1200, 100, 1, "dB", 1),
    /* 16 level             */ K(10, 1, -1200, 100, 1, "dB", 1),
    /* 17 solo word         */ NO_ROW,
    /* 18 high-pass type    */ K(1, 1, 0, 65535, 0, nullptr, 100),
    /* 19 low-pass type     */ K(1, 1, 0, 65535, 0, nullptr, 100),
    /* 20 high-pass freq    */ K(10, 1, 196, 200000, 0, "Hz", 0),
    /* 21 low-pass freq     */ K(10, 1, 197, 206000, 0, "Hz", 0),
    /* 22 EQ freq           */ K(10, 1, 197, 200000, 0, "Hz", 0),
    /* 23 EQ gain           */ K(10, 1, -120, 120, 1, "dB", 0),
    /* 24 EQ Q              */ K(100, 1, 60, 2808, 2, nullptr, 0),
    /* 25 bank freq         */ K(10, 1, 197, 200000, 0, "Hz", 0),
    /* 26 bank gain         */ K(10, 1, -120, 120, 1, "dB", 0),
    /* 27 bank Q            */ K(100, 1, 60, 2808, 2, nullptr, 0),
    /* 28 effect type       */ K(1, 1, 1, 32, 0, nullptr, 0),
    /* 29..32 effect params */ NO_ROW,
    NO_ROW,
    NO_ROW,
    NO_ROW,
    /* 33 effect value      */ K(1, 1, 1, 32, 0, nullptr, 0),
    /* 34..38               */ NO_ROW,
    NO_ROW,
    NO_ROW,
    NO_ROW,
    NO_ROW,
    /* 39 output delay      */ K(10, 1, 0, 400, 1, "mS", 1),
    /* 40 phase             */ K(1, 1, 0, 1, 0, nullptr, 50),
    /* 41 selector          */ K(1, 1, 0, 3, 0, nullptr, 20),
    /* 42, 43               */ NO_ROW,
    NO_ROW,
    /* 44 percentage        */ K(1, 1, 0, 100, 0, nullptr, 5),
    /* 45 value 0..15       */ K(1, 1, 0, 15, 0, "", 1),
};

const kind_desc &kind_desc_of(int kind)
{
    if (kind < 0 || kind >= KIND_COUNT)
        return kind_table[0];
    const kind_desc &d = kind_table[kind];
    // A row counts as empty only when every field is zero or null, exactly like NO_ROW.
    bool empty = d.scale == 0 && d.step == 0 && d.min == 0 && d.max == 0 && d.decimals == 0 &&
                 d.unit == nullptr && d.drag_px == 0 && d.spare1 == 0 && d.spare2 == 0;
    return empty ? kind_table[0] : d;
}

const kind_desc &id_kind_desc(param_id id) { return kind_desc_of(meta_kind(id)); }

int drag_px_per_step(param_id id)
{
    int px = id_kind_desc(id).drag_px;
    // Kinds with no drag distance, the raw-word row among them, get 5.
    return px ? px : 5;
}

bool is_spectrum_id(param_id id) { return (id >= 2 && id <= 52) || (id >= 2854 && id <= 2879); }

namespace {

// The enum must list 4990 names, for identifiers 0..4989, and end with ID_NAME_LAST.
constexpr size_t ID_NAME_COUNT = 4990;
constexpr param_id NAME_LAST_ID = 4989;
constexpr const char *ID_NAME_LAST = "ID_M0_END";
std::vector<std::string> g_id_names;

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

bool load_id_names(const char *path)
{
    // Cleared first, so any failure below leaves no names and id_name answers "ID_UNDEF" for every
    // id.
    g_id_names.clear();
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        // Only a file that cannot be opened is reported; the later failures return false silently.
        std::fputs("Error reading file\n", stderr);
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);

    // Only the first typedef enum in the file is read, and only up to its first closing brace.
    size_t at = text.find("typedef enum");
    if (at == std::string::npos)
        return false;
    size_t open = text.find('{', at);
    if (open == std::string::npos)
        return false;
    size_t close = text.find('}', open + 1);
    if (close == std::string::npos)
        return false;

    std::vector<std::string> names;
    size_t i = open + 1;
    // Comments are skipped, and every other run of letters, digits and underscores counts as one
    // name; an explicit value such as = 5 therefore adds a name "5" and changes the count.
    while (i < close) {
        if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? close : end + 2;
        } else if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i + 2);
            i = end == std::string::npos ? close : end + 1;
        } else if (is_name_char(text[i])) {
            size_t start = i;
            while (i < close && is_name_char(text[i]))
                i++;
            names.emplace_back(text, start, i - start);
        } else {
            i++;
        }
    }
    // A wrong count or a wrong last name rejects the whole list, which then stays empty.
    if (names.size() != ID_NAME_COUNT || names.back() != ID_NAME_LAST)
        return false;
    g_id_names = std::move(names);
    return true;
}

const char *id_name(param_id id)
{
    return id < g_id_names.size() ? g_id_names[id].c_str() : "ID_UNDEF";
}

void id_names_startup()
{
    // Paths are tried in order, and only the first one that opens is loaded.
    static const char *paths[] = {"id_32ch.h", "../../app/protocol/id_32ch.h"};
    for (const char *path : paths) {
        FILE *f = std::fopen(path, "rb");
        if (!f)
            continue;
        std::fclose(f);
        load_id_names(path);
        // The check reads the name of identifier 4989, which is ID_M0_END only after a successful
        // load; when no path opens, nothing is printed.
        std::printf("parse id enum %s!!!!\n",
                    std::string(id_name(NAME_LAST_ID)) == ID_NAME_LAST ? "success" : "fail");
        return;
    }
}
