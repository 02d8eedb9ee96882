/*
 * Builds the default value of every parameter and writes a preset file made of repeated encoded
 * copies of those defaults into the temporary directory. fill_defaults zeroes a table and then
 * runs the input, output, effect, group and global fillers through a writer that drops any id at
 * or past the table's count. param_default fills default_table the first time it is called.
 * preset_block_build encodes the words and appends a CRC. preset_file_sync compares any existing
 * file with that block and rewrites the file only when it differs. Both builders call
 * strip_table_ensure first, because the global defaults read strip kinds from strip_table.
 */
#include "app/protocol/preset.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

#include "app/protocol/frame.h"
#include "app/protocol/strips.h"

const char *const preset_file_name = "preset.bin";
// Filled by defaults_init, either directly or on the first param_default call.
uint16_t default_table[PARAM_COUNT];

namespace {

// False until defaults_init runs; param_default checks it so that default_table is filled at most
// once.
bool defaults_ready = false;

// Every filler writes through this struct, so a caller's table shorter than PARAM_COUNT receives
// only its first count entries and nothing past its end.
struct writer {
    uint16_t *table;
    int count;
    void set(unsigned id, uint16_t v) const
    {
        // Ids at or above count are silently ignored; this includes ids that id_of computes past
        // the table.
        if (id < unsigned(count))
            table[id] = v;
    }
    void chan(unsigned type, unsigned index, param_code code, uint16_t v) const
    {
        set(id_of(type, index, code), v);
    }
};

// EQ bands from `base`, four codes each: type 7, the band's frequency, 0 dB, Q 1.
void eq_band_defaults(const writer &w, unsigned type, unsigned index, param_code base,
                      const uint16_t *freq, unsigned count)
{
    // Band b occupies four codes starting at base + 4 * b. For inputs the EQ base is 52, so band 2
    // uses codes 60 to 63.
    for (unsigned b = 0; b < count; b++) {
        param_code band = base + 4 * b;
        w.chan(type, index, band + EQ_BAND_TYPE, 7);
        w.chan(type, index, band + EQ_BAND_FREQ, freq[b]);
        w.chan(type, index, band + EQ_BAND_GAIN, 500);
        w.chan(type, index, band + EQ_BAND_Q, 100);
    }
}

// Filter and EQ section shared by inputs (from code 48) and effects (from 205):
// high-pass and low-pass type and frequency, then five bands.
void filter_eq_defaults(const writer &w, unsigned type, unsigned index, param_code base)
{
    static const uint16_t band_freq[5] = {0x8320, 400, 2500, 12000, 20000};
    w.chan(type, index, base + 0, 20);     // high-pass: Butterworth 24 dB
    w.chan(type, index, base + 1, 0x80C4); // 19.6 Hz, shown "OFF"
    w.chan(type, index, base + 2, 21);     // low-pass: Butterworth 24 dB
    w.chan(type, index, base + 3, 20600);
    eq_band_defaults(w, type, index, base + 4, band_freq, 5);
}

void input_defaults(const writer &w)
{
    for (unsigned i = 0; i < INPUT_COUNT; i++) {
        // Each input gets 1 on these seven codes; codes not set anywhere stay 0 from the memset in
        // fill_defaults.
        for (param_code c : {2u, 9u, 10u, 37u, 39u, 46u, 47u})
            w.chan(CH_INPUT, i, c, 1);
        w.chan(CH_INPUT, i, 3, 80);
        w.chan(CH_INPUT, i, 4, 128);
        w.chan(CH_INPUT, i, 5, 3);
        w.chan(CH_INPUT, i, 6, 2);
        w.chan(CH_INPUT, i, 11, 100);
        for (param_code c = 19; c <= 28; c++)
            w.chan(CH_INPUT, i, c, 1200);
        // The main sends are 0 dB, except the side of each fixed pair that
        // does not feed its own main output.
        bool no_left = i == 27 || i == 29 || i == 33;
        bool no_right = i == 26 || i == 28 || i == 32;
        // These values agree with the fixed-pair rules in set_input. For example, input 26 gets 0
        // on code 30 and 1200 on code 29, and input 27 gets the reverse.
        w.chan(CH_INPUT, i, 29, no_left ? 0 : 1200);
        w.chan(CH_INPUT, i, 30, no_right ? 0 : 1200);
        w.chan(CH_INPUT, i, 31, 0x8000);
        w.chan(CH_INPUT, i, 32, 0x8000);
        w.chan(CH_INPUT, i, 35, 1200);
        w.chan(CH_INPUT, i, 36, 1200);
        w.chan(CH_INPUT, i, 40, 10);
        w.chan(CH_INPUT, i, 41, 100);
        w.chan(CH_INPUT, i, 42, 5000);
        w.chan(CH_INPUT, i, 45, 1200);
        filter_eq_defaults(w, CH_INPUT, i, 48);
    }
}

void output_defaults(const writer &w)
{
    static const uint16_t peq_freq[7] = {0x8276, 150, 400, 1000, 2500, 6300, 16000};
    static const uint16_t geq_freq[15] = {0x80FA, 0x8190, 0x8276, 100,  163,  250,   400,  630,
                                          1000,   1600,   2500,   4000, 6300, 10000, 12000};
    for (unsigned o = 0; o < OUTPUT_COUNT; o++) {
        // Outputs 0 to 5 start at 0 on code 72; all later outputs start at 1200.
        w.chan(CH_OUTPUT, o, 72, o <= 5 ? 0 : 1200);
        for (param_code c : {73u, 74u, 76u, 78u, 86u, 87u, 88u})
            w.chan(CH_OUTPUT, o, c, 1);
        w.chan(CH_OUTPUT, o, 79, 10);
        w.chan(CH_OUTPUT, o, 80, 100);
        w.chan(CH_OUTPUT, o, 81, 5000);
        w.chan(CH_OUTPUT, o, 83, 1200);
        // Only the main pair starts with a solo word: main L on code 84 and main R on code 85.
        // This is the same split that channel_solo_set keeps for the mains.
        w.chan(CH_OUTPUT, o, 84, o == OUTPUT_MAIN_L ? 1200 : 0);
        w.chan(CH_OUTPUT, o, 85, o == OUTPUT_MAIN_R ? 1200 : 0);
        w.chan(CH_OUTPUT, o, 89, 20);
        w.chan(CH_OUTPUT, o, 90, 0x80C4);
        w.chan(CH_OUTPUT, o, 91, 21);
        w.chan(CH_OUTPUT, o, 92, 20600);
        eq_band_defaults(w, CH_OUTPUT, o, PC_OUT_PEQ_BAND, peq_freq, OUT_PEQ_BANDS);
        eq_band_defaults(w, CH_OUTPUT, o, PC_OUT_GEQ_BAND, geq_freq, OUT_GEQ_BANDS);
    }
}

void effect_defaults(const writer &w)
{
    for (unsigned f = 0; f < FX_COUNT; f++) {
        for (param_code c : {182u, 203u, 204u, 234u})
            w.chan(CH_FX, f, c, 1);
        for (param_code c = 183; c <= 188; c++)
            w.chan(CH_FX, f, c, f >= 2 ? 1200 : 0);
        for (param_code c = 189; c <= 200; c++)
            w.chan(CH_FX, f, c, 1200);
        filter_eq_defaults(w, CH_FX, f, 205);
        // Even-numbered effects get 1 and odd-numbered ones get 17.
        w.chan(CH_FX, f, 229, (f % 2) == 0 ? 1 : 17);
        w.chan(CH_FX, f, 231, 78);
    }
}

void group_defaults(const writer &w)
{
    for (unsigned d = 0; d < DCA_COUNT; d++) {
        // Only the first four DCAs start with code 235 set to 1 and code 236 set to 1200; the rest
        // start at 0.
        w.chan(CH_DCA, d, 235, d < 4 ? 1 : 0);
        w.chan(CH_DCA, d, 236, d < 4 ? 1200 : 0);
    }
    // Mute group 4: inputs 0..29, 32, 33, outputs 0..5 and the main pair.
    static const uint16_t mg3_members[4] = {0xFFFF, 0x3FFF, 0x0FC3, 0x00C0};
    // Writes four member words in the layout group_member reads, where strip s is bit s % 16 of
    // word s / 16. Group index 3 is the group the comment calls mute group 4.
    for (unsigned k = 0; k < 4; k++)
        w.chan(CH_MUTE_GROUP, 3, PC_MG_MEMBERS + k, mg3_members[k]);
}

// Five-word records (r, a, b, 0, 0) for r = 1..16 at the start of the four
// 161-word groups from id 5296; groups 0 and 2 use table A, 1 and 3 table B.
void record_group_defaults(const writer &w)
{
    static const uint8_t table_a[16][2] = {
        {0, 78},  {0, 78},  {8, 80},  {0, 78},  {0, 78},  {30, 50}, {30, 50}, {30, 50},
        {30, 50}, {30, 50}, {78, 50}, {35, 50}, {25, 50}, {35, 50}, {35, 50}, {35, 50},
    };
    static const uint8_t table_b[16][2] = {
        {0, 78},  {0, 78},  {8, 80},  {0, 78},  {0, 78},  {30, 50}, {30, 50}, {30, 50},
        {30, 50}, {70, 50}, {78, 50}, {25, 50}, {35, 50}, {30, 50}, {35, 50}, {30, 50},
    };
    for (unsigned g = 0; g < 4; g++) {
        // Each group of 161 words starts at 5296 + 161 * g, so g = 1 starts at 5457. Record r = 2
        // there writes 3, 8 and 80 to ids 5467 to 5469, taken from row 2 of table B.
        unsigned base = 5296 + 161 * g;
        const uint8_t(*t)[2] = (g % 2) == 0 ? table_a : table_b;
        for (unsigned r = 0; r < 16; r++) {
            w.set(base + 5 * r, uint16_t(r + 1));
            w.set(base + 5 * r + 1, t[r][0]);
            w.set(base + 5 * r + 2, t[r][1]);
        }
        // The second set of sixteen records starts 80 words into the group and gets 1 and 78 in
        // its first and third slots; its second slot is left at 0.
        for (unsigned r = 0; r < 16; r++) {
            w.set(base + 80 + 5 * r, 1);
            w.set(base + 80 + 5 * r + 2, 78);
        }
    }
}

void global_defaults(const writer &w)
{
    w.set(2513, 1000);
    w.set(2514, 800);
    for (unsigned id = 2515; id <= 2532; id++)
        w.set(id, 1200);
    // Ids 2533 to 2552 and 2565 to 2584 each get 1 to 20 in order.
    for (unsigned k = 0; k < 20; k++) {
        w.set(2533 + k, uint16_t(k + 1));
        w.set(2565 + k, uint16_t(k + 1));
    }
    w.set(2553, 29);
    w.set(2554, 30);
    for (unsigned id = 2597; id <= 2660; id++)
        w.set(id, 50);
    for (unsigned id = 2661; id <= 2692; id++)
        w.set(id, 1);
    // Ids 2693 to 2726 get 1 to 34.
    for (unsigned k = 0; k < 34; k++)
        w.set(2693 + k, uint16_t(k + 1));
    w.set(4852, 100);
    w.set(ID_HEADPHONE, 900);
    // Ids 4855 to 4872 get 1 to 18.
    for (unsigned k = 0; k < 18; k++)
        w.set(4855 + k, uint16_t(k + 1));
    // Colour and icon blocks run one entry past the 64 strips.
    for (unsigned e = 0; e <= STRIP_COUNT; e++) {
        w.set(ID_STRIP_COLOUR + e, 3);
        // The extra entry at e == STRIP_COUNT has no strip_table row, so it is never treated as an
        // effect or DCA and gets icon 23.
        bool fx_or_dca =
            e < STRIP_COUNT && (strip_table[e].kind == CH_FX || strip_table[e].kind == CH_DCA);
        w.set(ID_STRIP_ICON + e, fx_or_dca ? 0 : 23);
    }
    record_group_defaults(w);
}

// Opens `path` for writing without following a symbolic link: the file lives in a
// shared temporary directory where anyone may plant one.
// Anything but a regular file (a link, a FIFO, a device) is unusable. The opens
// do not block, so that a FIFO planted under the name cannot stall start-up.
int open_for_write(const char *path)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. Mode 0644
    // applies only when the file is newly created. O_TRUNC is left out because the fstat check has
    // to pass before anything is emptied.
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat st;
    // The fstat is on the open descriptor, so the type check applies to the very object that was
    // opened, not to a path that could have been swapped since.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool write_all(int fd, const uint8_t *p, size_t n)
{
    // Keeps writing until every byte is out, because write may take only part of the buffer. Calls
    // interrupted by a signal are retried; any other error returns false.
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// True when the file holds exactly PRESET_BLOCKS copies of `block`.
bool file_matches(const char *path, const uint8_t *block)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // A size other than PRESET_FILE_SIZE, or a non-regular file, fails before any byte is read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == PRESET_FILE_SIZE;
    static uint8_t buf[PRESET_BLOCK_SIZE];
    for (int b = 0; ok && b < PRESET_BLOCKS; b++) {
        size_t got = 0;
        // Fills one whole block, retrying after EINTR. End of file or an error leaves got short,
        // so the comparison below fails.
        while (got < sizeof buf) {
            ssize_t r = read(fd, buf + got, sizeof buf - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += size_t(r);
        }
        ok = got == sizeof buf && std::memcmp(buf, block, sizeof buf) == 0;
    }
    close(fd);
    return ok;
}

} // namespace

// A null table or a count of zero or less leaves the table untouched. Otherwise every id that no
// filler sets defaults to 0.
void fill_defaults(uint16_t *table, int count)
{
    if (!table || count <= 0)
        return;
    std::memset(table, 0, sizeof(uint16_t) * size_t(count));
    writer w {table, count};
    input_defaults(w);
    output_defaults(w);
    effect_defaults(w);
    group_defaults(w);
    global_defaults(w);
}

void defaults_init()
{
    // The strip table must exist before filling, because global_defaults reads strip_table kinds.
    strip_table_ensure();
    fill_defaults(default_table, PARAM_COUNT);
    defaults_ready = true;
}

uint16_t param_default(param_id id)
{
    // Ids past ID_LAST have no default and give 0.
    if (id > ID_LAST)
        return 0;
    if (!defaults_ready)
        defaults_init();
    return default_table[id];
}

// Word i goes little-endian into bytes 2i and 2i + 1; for example, 1200 (0x04B0) becomes B0 04.
// The CRC covers the first PRESET_CRC_OFFSET bytes and is stored low byte first. Bytes not written
// stay 0 from the memset.
void preset_block_build(uint8_t block[PRESET_BLOCK_SIZE])
{
    strip_table_ensure();
    static uint16_t words[PARAM_COUNT];
    fill_defaults(words, PARAM_COUNT);
    std::memset(block, 0, PRESET_BLOCK_SIZE);
    for (int i = 0; i < PARAM_COUNT; i++) {
        block[2 * i] = uint8_t(words[i]);
        block[2 * i + 1] = uint8_t(words[i] >> 8);
    }
    uint16_t crc = frame_crc(block, PRESET_CRC_OFFSET);
    block[PRESET_CRC_OFFSET] = uint8_t(crc);
    block[PRESET_CRC_OFFSET + 1] = uint8_t(crc >> 8);
}

// Uses TMPDIR when it is set and not empty, otherwise /tmp, and always ends the result with a
// slash. For example, "/var/tmp" becomes "/var/tmp/" and the function returns 9. It returns 0 when
// the path, its slash and the terminator do not fit in out_size.
int preset_temp_dir(char *out, int out_size)
{
    const char *dir = std::getenv("TMPDIR");
    if (!dir || !dir[0])
        dir = "/tmp";
    size_t n = std::strlen(dir);
    // n is at least 1 here, because an empty TMPDIR was replaced by /tmp.
    bool slash = dir[n - 1] == '/';
    if (n + (slash ? 0 : 1) + 1 > size_t(out_size))
        return 0;
    std::memcpy(out, dir, n);
    if (!slash)
        out[n++] = '/';
    out[n] = 0;
    return int(n);
}

// Returns 0 when the file already holds the current block, 1 after rewriting it, and -1 when the
// path is too long or any open, truncate, write or close fails.
int preset_file_sync(const char *name)
{
    char path[4096];
    int n = preset_temp_dir(path, sizeof path);
    if (n == 0 || size_t(n) + std::strlen(name) + 1 > sizeof path)
        return -1;
    std::strcpy(path + n, name);

    static uint8_t block[PRESET_BLOCK_SIZE];
    preset_block_build(block);
    if (file_matches(path, block))
        return 0;

    int fd = open_for_write(path);
    if (fd < 0)
        return -1;
    // The file is emptied only after open_for_write has accepted it, so a longer old file cannot
    // leave stale bytes after the new blocks.
    bool ok = ftruncate(fd, 0) == 0;
    for (int b = 0; ok && b < PRESET_BLOCKS; b++)
        ok = write_all(fd, block, sizeof block);
    // The descriptor is always closed, and a failed close also counts as a failed sync.
    ok = (close(fd) == 0) && ok;
    return ok ? 1 : -1;
}
