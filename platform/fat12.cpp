/*
 * Mounts a FAT12 or FAT16 volume on drive 0, either bare or as the first matching partition, and
 * provides file, directory and free-space calls on it. The volume layout and a single cached
 * sector window live in one global record. Every sector access goes through that window, so
 * loading a sector invalidates pointers taken into it earlier. Changed sectors reach the disk when
 * another sector is loaded or win_flush runs. Paths resolve component by component from the root
 * and match long or short names; new entries get long-name records plus a unique 8.3 name. Path
 * lookups and fat_free_space return fat_no_volume until fat_mount succeeds.
 */
#include "platform/fat12.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/disk.h"

namespace {

constexpr uint32_t sector_bytes = 512;
constexpr uint32_t entry_bytes = 32;
// No sector of this disk has this number, so a window set to it misses on every load.
constexpr uint32_t no_sector = 0xFFFFFFFFu;
// fat_entry and next_cluster return this on errors; real entries are at most 16 bits, so it cannot
// clash with one.
constexpr uint32_t bad_value = 0xFFFFFFFFu;
constexpr uint8_t attr_long_name = 0x0F;
// A long name may take at most this many UTF-16 units.
constexpr int lfn_units_max = 255;

struct volume {
    bool mounted = false;
    bool fat16 = false;
    uint32_t fat_lba = 0;
    uint32_t fat_sectors = 0;
    uint8_t fats = 0;
    uint32_t root_lba = 0;
    uint32_t root_entries = 0;
    uint32_t data_lba = 0;
    uint32_t cluster_sectors = 0;
    uint32_t clusters = 0; // data clusters, numbered 2 .. clusters + 1
    // allocate_cluster starts looking here; on a miss it still scans every cluster.
    uint32_t free_hint = 2;
    uint8_t win[sector_bytes];
    // The sector held in win, or no_sector. win_dirty marks changes that are not yet written.
    uint32_t win_sector = no_sector;
    bool win_dirty = false;
};

volume g_vol;
int g_current_drive = 0;

// Little-endian accessors for on-disk fields; wr16 and wr32 keep only the low 16 or 32 bits of v.
uint16_t rd16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void wr16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void wr32(uint8_t *p, uint32_t v)
{
    wr16(p, v);
    wr16(p + 2, v >> 16);
}

uint32_t cluster_bytes() { return g_vol.cluster_sectors * sector_bytes; }

// --- sector window: every sector access goes through one cached sector ---

bool win_flush()
{
    if (!g_vol.win_dirty)
        return true;
    if (disk_write(0, g_vol.win, g_vol.win_sector, 1) != disk_ok)
        return false;
    // Keep the second FAT a copy of the first.
    if (g_vol.win_sector >= g_vol.fat_lba && g_vol.win_sector < g_vol.fat_lba + g_vol.fat_sectors) {
        // FAT copy i starts i * fat_sectors after fat_lba, so the same sector offset is rewritten
        // in each copy.
        for (uint32_t i = 1; i < g_vol.fats; i++)
            if (disk_write(0, g_vol.win, g_vol.win_sector + i * g_vol.fat_sectors, 1) != disk_ok)
                return false;
    }
    // The flag is cleared only after every copy is written, so a failed flush is retried on the
    // next load or flush.
    g_vol.win_dirty = false;
    return true;
}

uint8_t *win_load(uint32_t sector)
{
    // A hit needs no disk access. The returned pointer stays valid only until a different sector
    // is loaded.
    if (sector == g_vol.win_sector)
        return g_vol.win;
    // Pending changes are written before the buffer is reused. If that write fails, the window
    // keeps its sector and contents.
    if (!win_flush())
        return nullptr;
    if (disk_read(0, g_vol.win, sector, 1) != disk_ok) {
        // After a failed read the buffer holds unknown bytes, so it is marked as holding no
        // sector.
        g_vol.win_sector = no_sector;
        return nullptr;
    }
    g_vol.win_sector = sector;
    return g_vol.win;
}

// --- the allocation table ---

bool cluster_valid(uint32_t c) { return c >= 2 && c < g_vol.clusters + 2; }
// Values at or above 0xFF8 (FAT12) or 0xFFF8 (FAT16) end a chain; end_mark writes the all-ones
// value.
bool chain_end(uint32_t v) { return v >= (g_vol.fat16 ? 0xFFF8u : 0xFF8u); }
uint32_t end_mark() { return g_vol.fat16 ? 0xFFFFu : 0xFFFu; }
// Data clusters are numbered from 2. With data_lba 40 and 4 sectors per cluster, cluster 5 starts
// at sector 52.
uint32_t cluster_sector(uint32_t c) { return g_vol.data_lba + (c - 2) * g_vol.cluster_sectors; }

bool fat_byte(uint32_t offset, uint8_t *out)
{
    // Each byte loads its own sector, so a 12-bit entry whose two bytes straddle a sector boundary
    // still reads correctly, at the cost of two window switches.
    uint8_t *w = win_load(g_vol.fat_lba + offset / sector_bytes);
    if (!w)
        return false;
    *out = w[offset % sector_bytes];
    return true;
}

bool fat_byte_set(uint32_t offset, uint8_t v)
{
    uint8_t *w = win_load(g_vol.fat_lba + offset / sector_bytes);
    if (!w)
        return false;
    w[offset % sector_bytes] = v;
    g_vol.win_dirty = true;
    return true;
}

uint32_t fat_entry(uint32_t c)
{
    if (!cluster_valid(c))
        return bad_value;
    // A FAT12 entry takes 1.5 bytes. Cluster 2 uses the low 12 bits of bytes 3 and 4; cluster 3
    // uses the high 12 bits of bytes 4 and 5.
    uint32_t off = g_vol.fat16 ? c * 2 : c + c / 2;
    uint8_t b0, b1;
    if (!fat_byte(off, &b0) || !fat_byte(off + 1, &b1))
        return bad_value;
    uint32_t v = uint32_t(b0) | (uint32_t(b1) << 8);
    if (g_vol.fat16)
        return v;
    return (c & 1) ? v >> 4 : v & 0xFFF;
}

bool fat_entry_set(uint32_t c, uint32_t v)
{
    if (!cluster_valid(c))
        return false;
    if (g_vol.fat16)
        return fat_byte_set(c * 2, uint8_t(v)) && fat_byte_set(c * 2 + 1, uint8_t(v >> 8));
    uint32_t off = c + c / 2;
    uint8_t b0, b1;
    if (!fat_byte(off, &b0) || !fat_byte(off + 1, &b1))
        return false;
    // An odd cluster shares its first byte's low nibble with its even neighbour, and an even
    // cluster shares its second byte's high nibble. Those nibbles are read back and kept.
    if (c & 1) {
        b0 = uint8_t((b0 & 0x0F) | ((v << 4) & 0xF0));
        b1 = uint8_t(v >> 4);
    } else {
        b0 = uint8_t(v);
        b1 = uint8_t((b1 & 0xF0) | ((v >> 8) & 0x0F));
    }
    return fat_byte_set(off, b0) && fat_byte_set(off + 1, b1);
}

// The cluster after c, 0 at the end of the chain, bad_value on a broken chain.
uint32_t next_cluster(uint32_t c)
{
    // Cluster 0 is never valid, so 0 can mark the end. A link outside 2 .. clusters + 1, including
    // a free entry, counts as broken.
    uint32_t v = fat_entry(c);
    if (v == bad_value)
        return bad_value;
    if (chain_end(v))
        return 0;
    if (!cluster_valid(v))
        return bad_value;
    return v;
}

bool zero_cluster(uint32_t c)
{
    // Each sector is read into the window and then overwritten; the zeros reach the disk on the
    // next window switch or flush.
    for (uint32_t s = 0; s < g_vol.cluster_sectors; s++) {
        uint8_t *w = win_load(cluster_sector(c) + s);
        if (!w)
            return false;
        std::memset(w, 0, sector_bytes);
        g_vol.win_dirty = true;
    }
    return true;
}

// Takes a free cluster, ends the chain there and links it after prev (0: none).
uint32_t allocate_cluster(uint32_t prev)
{
    // The search goes once around all clusters, starting at free_hint. With free_hint 50 and 100
    // clusters, step 60 probes cluster 10. A read error or a full table gives 0.
    uint32_t n = g_vol.clusters;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t c = 2 + (g_vol.free_hint - 2 + i) % n;
        uint32_t v = fat_entry(c);
        if (v == bad_value)
            return 0;
        if (v != 0)
            continue;
        if (!fat_entry_set(c, end_mark()))
            return 0;
        if (prev && !fat_entry_set(prev, c))
            return 0;
        // The next search starts after c and wraps to 2 past the last cluster: with 100 clusters,
        // c = 101 sets the hint to 2.
        g_vol.free_hint = c + 1 < n + 2 ? c + 1 : 2;
        return c;
    }
    return 0;
}

bool free_chain(uint32_t c)
{
    // guard stops a chain that loops back on itself after as many steps as there are clusters.
    uint32_t guard = g_vol.clusters;
    while (cluster_valid(c) && guard--) {
        uint32_t next = next_cluster(c);
        // The entry is freed even when its link is broken, so the walk stops after clearing the
        // last cluster it could read.
        if (!fat_entry_set(c, 0))
            return false;
        if (next == bad_value)
            return false;
        c = next;
    }
    return true;
}

// Moves *cluster / *index (a cluster of the chain from start and its place in it; 0: not
// yet placed) to place want. With grow a chain that ends early is extended, the new
// clusters zeroed when zero_new. fat_broken: the chain ends early or is damaged;
// fat_refused: no cluster could be added; fat_disk_failed: zeroing failed.
fat_result chain_seek(uint32_t start, uint32_t want, bool grow, bool zero_new, uint32_t *cluster,
                      uint32_t *index)
{
    // Chains only link forward, so a target behind the cached place restarts from the first
    // cluster. Callers pass a byte position divided by the cluster size: with 2048-byte clusters,
    // byte 5000 is place 2.
    if (*cluster == 0 || want < *index) {
        *cluster = start;
        *index = 0;
    }
    while (*index < want) {
        uint32_t next = next_cluster(*cluster);
        if (next == bad_value)
            return fat_broken;
        if (next == 0) {
            if (!grow)
                return fat_broken;
            // The new cluster is linked after the current last one, so the chain stays whole if a
            // later step fails.
            next = allocate_cluster(*cluster);
            if (!next)
                return fat_refused;
            if (zero_new && !zero_cluster(next))
                return fat_disk_failed;
        }
        *cluster = next;
        (*index)++;
    }
    return fat_ok;
}

// --- directory entries ---

// Walks a directory's entries; start 0 is the fixed root directory.
struct dir_walk {
    // start is the directory's first cluster. cluster and cluster_index cache where the last
    // chain_seek ended, so consecutive entries do not walk the chain again.
    uint32_t start = 0;
    uint32_t cluster = 0;
    uint32_t cluster_index = 0;
};

// Sector and offset of entry index; with grow, a full sub-directory gets a new cluster.
bool entry_locate(dir_walk &w, uint32_t index, bool grow, uint32_t *sector, uint16_t *offset)
{
    // Entries are 32 bytes. With 2048-byte clusters, entry 70 is at byte 2240: cluster place 1,
    // sector 0 of that cluster, offset 192.
    uint32_t byte = index * entry_bytes;
    if (w.start == 0) {
        // The fixed root never grows. Past root_entries the lookup fails: scans treat that as the
        // end, and creation returns fat_refused.
        if (index >= g_vol.root_entries)
            return false;
        *sector = g_vol.root_lba + byte / sector_bytes;
        *offset = uint16_t(byte % sector_bytes);
        return true;
    }
    // New directory clusters are zeroed, so their entries read as end marks.
    if (chain_seek(w.start, byte / cluster_bytes(), grow, true, &w.cluster, &w.cluster_index) !=
        fat_ok)
        return false;
    uint32_t in = byte % cluster_bytes();
    *sector = cluster_sector(w.cluster) + in / sector_bytes;
    *offset = uint16_t(in % sector_bytes);
    return true;
}

int utf8_put(char *out, int at, int cap, uint32_t cp)
{
    char tmp[4];
    int n;
    if (cp < 0x80) {
        tmp[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        tmp[0] = char(0xC0 | (cp >> 6));
        tmp[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        tmp[0] = char(0xE0 | (cp >> 12));
        tmp[1] = char(0x80 | ((cp >> 6) & 0x3F));
        tmp[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        tmp[0] = char(0xF0 | (cp >> 18));
        tmp[1] = char(0x80 | ((cp >> 12) & 0x3F));
        tmp[2] = char(0x80 | ((cp >> 6) & 0x3F));
        tmp[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    // Room for one more byte is always kept for the terminator that utf16_to_utf8 writes; -1 means
    // the text does not fit.
    if (at + n >= cap)
        return -1;
    std::memcpy(out + at, tmp, size_t(n));
    return at + n;
}

// Decodes one UTF-8 sequence; returns bytes used (0 at the end, -1 when invalid).
int utf8_get(const char *s, uint32_t *cp)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(s);
    if (p[0] == 0)
        return 0;
    if (p[0] < 0x80) {
        *cp = p[0];
        return 1;
    }
    // The lead byte gives the length: 110xxxxx means two bytes, 1110xxxx three and 11110xxx four.
    // A stray continuation byte is invalid.
    int n = (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : -1;
    if (n < 0)
        return -1;
    // 0x7F >> n keeps the payload bits of the lead byte: 5 bits for two-byte sequences, 4 for
    // three-byte ones, 3 for four-byte ones.
    uint32_t v = p[0] & (0x7F >> n);
    for (int i = 1; i < n; i++) {
        // A terminator fails this test, so a sequence cut short at the end of the string is
        // rejected without reading past it.
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        v = (v << 6) | (p[i] & 0x3F);
    }
    *cp = v;
    return n;
}

bool utf16_to_utf8(const uint16_t *units, int count, char *out, int cap)
{
    int at = 0;
    for (int i = 0; i < count; i++) {
        uint32_t cp = units[i];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. Unpaired surrogates are encoded on their own.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            i++;
        }
        at = utf8_put(out, at, cap, cp);
        if (at < 0)
            return false;
    }
    out[at] = 0;
    return true;
}

int utf8_to_utf16(const char *s, uint16_t *units, int cap)
{
    int n = 0;
    while (*s) {
        uint32_t cp;
        int used = utf8_get(s, &cp);
        if (used <= 0)
            return -1;
        s += used;
        // Code points above 0xFFFF take two units, the reverse of the pairing in utf16_to_utf8.
        // Running out of cap gives -1.
        if (cp >= 0x10000) {
            if (n + 2 > cap)
                return -1;
            cp -= 0x10000;
            units[n++] = uint16_t(0xD800 + (cp >> 10));
            units[n++] = uint16_t(0xDC00 + (cp & 0x3FF));
        } else {
            if (n + 1 > cap)
                return -1;
            units[n++] = uint16_t(cp);
        }
    }
    return n;
}

void short_name_text(const uint8_t *e, char *out)
{
    int n = 0;
    // The flags in byte 12 say the base (0x08) or the extension (0x10) is shown in lower case
    // although stored in upper case.
    bool lower_base = e[12] & 0x08, lower_ext = e[12] & 0x10;
    for (int i = 0; i < 8 && e[i] != ' '; i++) {
        // 0x05 in the first byte stands for a leading 0xE5, which would otherwise mark the entry
        // deleted.
        char c = char(i == 0 && e[0] == 0x05 ? 0xE5 : e[i]);
        out[n++] = lower_base && c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }
    if (e[8] != ' ') {
        out[n++] = '.';
        for (int i = 8; i < 11 && e[i] != ' '; i++)
            out[n++] = lower_ext && e[i] >= 'A' && e[i] <= 'Z' ? char(e[i] + 32) : char(e[i]);
    }
    out[n] = 0;
}

// One found entry with where its records lie.
struct found_entry {
    fat_dirent ent;
    uint32_t sector = 0; // the short entry
    uint16_t offset = 0;
    uint32_t first_index = 0; // first record (long-name parts included)
    uint32_t short_index = 0;
};

// Reads entries from *index on; fills out with the next live entry. Returns 1 when one
// was found, 0 at the end of the directory, -1 on a disk error.
int dir_scan(dir_walk &w, uint32_t *index, found_entry &out)
{
    // Up to 20 records of 13 units fit. A long name announcing more is ignored and the short name
    // is used.
    uint16_t lfn[lfn_units_max + 13];
    int lfn_expect = 0; // next ordinal expected, 0 when no long name is being read
    int lfn_total = 0;
    uint8_t lfn_sum = 0;
    uint32_t lfn_first = 0;
    for (;; (*index)++) {
        uint32_t sector;
        uint16_t offset;
        if (!entry_locate(w, *index, false, &sector, &offset))
            return 0;
        uint8_t *win = win_load(sector);
        if (!win)
            return -1;
        const uint8_t *e = win + offset;
        // A first byte of 0 ends the directory; the slots after it are not read.
        if (e[0] == 0x00)
            return 0;
        if (e[0] == 0xE5) {
            lfn_expect = 0;
            continue;
        }
        // Long-name records have attribute 0x0F in the low six bits. They are stored last part
        // first: the first stored one has the 0x40 flag and the highest ordinal.
        if ((e[11] & 0x3F) == attr_long_name) {
            int ord = e[0] & 0x1F;
            if (ord == 0) {
                lfn_expect = 0;
                continue;
            }
            if (e[0] & 0x40) {
                lfn_total = ord;
                lfn_expect = ord;
                lfn_sum = e[13];
                lfn_first = *index;
                if (ord * 13 > lfn_units_max + 13) {
                    lfn_expect = 0;
                    continue;
                }
            } else if (ord != lfn_expect || e[13] != lfn_sum) {
                lfn_expect = 0;
                continue;
            }
            // The 13 UTF-16 units of a record sit at these byte offsets; record ord fills units
            // from (ord - 1) * 13 on.
            static const int pos[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
            for (int i = 0; i < 13; i++)
                lfn[(ord - 1) * 13 + i] = rd16(e + pos[i]);
            lfn_expect = ord - 1;
            if (lfn_expect == 0)
                lfn_expect = -1; // complete, a short entry must follow
            continue;
        }
        // The long name applies only if every record arrived and their checksum matches this 8.3
        // name.
        bool has_lfn = lfn_expect == -1 && fat_short_name_checksum(e) == lfn_sum;
        lfn_expect = 0;
        // Volume label entries are skipped.
        if (e[11] & fat_attr_label)
            continue;
        fat_dirent &d = out.ent;
        short_name_text(e, d.short_name);
        d.name[0] = 0;
        if (has_lfn) {
            int units = 0;
            // The name ends at a 0 unit or after all records; the 0xFFFF padding after the 0 is
            // not counted.
            while (units < lfn_total * 13 && lfn[units] != 0)
                units++;
            // A long name that does not fit in fat_name_max bytes of UTF-8 falls back to the short
            // name.
            if (!utf16_to_utf8(lfn, units, d.name, fat_name_max))
                d.name[0] = 0;
        }
        if (d.name[0] == 0)
            std::strcpy(d.name, d.short_name);
        d.attr = e[11];
        d.size = rd32(e + 28);
        d.first_cluster = rd16(e + 26);
        out.sector = sector;
        out.offset = offset;
        out.short_index = *index;
        // first_index points at the first long-name record, so it covers every record that belongs
        // to the entry.
        out.first_index = has_lfn ? lfn_first : *index;
        (*index)++;
        return 1;
    }
}

bool is_dot_entry(const fat_dirent &d)
{
    return std::strcmp(d.short_name, ".") == 0 || std::strcmp(d.short_name, "..") == 0;
}

// Finds name in the directory starting at start. 1 found, 0 not, -1 disk error.
int dir_find(uint32_t start, const char *name, found_entry &out)
{
    dir_walk w {start, 0, 0};
    uint32_t index = 0;
    for (;;) {
        int r = dir_scan(w, &index, out);
        if (r <= 0)
            return r;
        // Either name matches, with only ASCII letters compared case-insensitively. For example,
        // 'readme.txt' is found both by that name and by its 8.3 alias 'README~1.TXT'.
        if (fat_name_equal(out.ent.name, name) || fat_name_equal(out.ent.short_name, name))
            return 1;
    }
}

// Splits off "N:"; returns the rest, or null for a drive other than 0.
const char *strip_drive(const char *path, fat_result *err)
{
    // Only drive 0 exists. A path without a prefix uses the current drive, which must also be 0.
    if (path[0] >= '0' && path[0] <= '9' && path[1] == ':') {
        if (path[0] != '0') {
            *err = fat_bad_drive;
            return nullptr;
        }
        return path + 2;
    }
    if (g_current_drive != 0) {
        *err = fat_bad_drive;
        return nullptr;
    }
    return path;
}

bool is_sep(char c) { return c == '/' || c == '\\'; }

// Copies the next path component into comp; returns the rest of the path.
const char *next_component(const char *p, char *comp, int cap, bool *too_long)
{
    // Runs of separators count as one, and trailing ones are consumed, so 'a/b/' ends with leaf
    // 'b'.
    while (is_sep(*p))
        p++;
    int n = 0;
    *too_long = false;
    while (*p && !is_sep(*p)) {
        // An overlong component is still consumed to its end, so the caller gets the rest of the
        // path with too_long set.
        if (n + 1 >= cap)
            *too_long = true;
        else
            comp[n++] = *p;
        p++;
    }
    comp[n] = 0;
    while (is_sep(*p))
        p++;
    return p;
}

// Resolves every directory of path but the last component. On success *dir is the
// start cluster of the parent directory and leaf holds the last component ("" for the
// root itself).
fat_result resolve_parent(const char *path, uint32_t *dir, char *leaf)
{
    if (!g_vol.mounted)
        return fat_no_volume;
    fat_result err = fat_ok;
    const char *p = strip_drive(path, &err);
    if (!p)
        return err;
    // Every path is walked from the root (start 0); there is no current directory.
    uint32_t cur = 0;
    leaf[0] = 0;
    for (;;) {
        bool too_long;
        p = next_component(p, leaf, fat_name_max, &too_long);
        if (too_long)
            return fat_bad_name;
        if (*p == 0)
            break; // leaf is the last component
        if (std::strcmp(leaf, ".") == 0)
            continue;
        found_entry f;
        int r;
        // '..' in the root stays in the root. Elsewhere it is looked up as the directory's real
        // '..' entry, whose cluster is the parent's.
        if (cur == 0 && std::strcmp(leaf, "..") == 0)
            continue;
        r = dir_find(cur, leaf, f);
        if (r < 0)
            return fat_disk_failed;
        if (r == 0 || !(f.ent.attr & fat_attr_dir))
            return fat_no_path;
        cur = f.ent.first_cluster;
    }
    *dir = cur;
    return fat_ok;
}

// Looks up a whole path. *is_root when it names the root directory.
fat_result lookup(const char *path, found_entry &out, bool *is_root)
{
    uint32_t dir;
    char leaf[fat_name_max];
    fat_result r = resolve_parent(path, &dir, leaf);
    if (r != fat_ok)
        return r;
    *is_root = false;
    if (leaf[0] == 0 ||
        (dir == 0 && (std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0))) {
        *is_root = true;
        return fat_ok;
    }
    int f = dir_find(dir, leaf, out);
    if (f < 0)
        return fat_disk_failed;
    if (f == 0)
        return fat_not_found;
    // The '..' entry of a first-level subdirectory holds cluster 0, which stands for the fixed
    // root.
    if ((out.ent.attr & fat_attr_dir) && out.ent.first_cluster == 0)
        *is_root = true; // ".." to the root
    return fat_ok;
}

// --- creating entries ---

bool valid_long_char(uint32_t cp)
{
    // Non-ASCII code points are tested as 'a', so strchr checks only the ASCII forbidden
    // characters. Control codes below 0x20 and DEL are refused.
    return cp >= 0x20 && !std::strchr("\"*/:<>?\\|", int(cp < 0x80 ? cp : 'a')) && cp != 0x7F;
}

bool short_name_taken(uint32_t dir, const uint8_t sn[11])
{
    dir_walk w {dir, 0, 0};
    for (uint32_t i = 0;; i++) {
        uint32_t sector;
        uint16_t offset;
        if (!entry_locate(w, i, false, &sector, &offset))
            return false;
        uint8_t *win = win_load(sector);
        // A disk error counts as the name being taken.
        if (!win)
            return true;
        const uint8_t *e = win + offset;
        if (e[0] == 0)
            return false;
        // Deleted slots and long-name records are skipped; all 11 bytes must match, padding spaces
        // included.
        if (e[0] != 0xE5 && (e[11] & 0x3F) != attr_long_name && std::memcmp(e, sn, 11) == 0)
            return true;
    }
}

// One character of a short name from *p (advanced past a multi-byte character);
// 0 for characters that are dropped.
uint8_t short_char(const char *&p, bool *exact)
{
    uint8_t c = uint8_t(*p);
    if (c == ' ' || c == '.') {
        *exact = false;
        return 0;
    }
    if (c >= 'a' && c <= 'z') {
        *exact = false;
        return uint8_t(c - 32);
    }
    if (c >= 0x80) {
        // A multi-byte UTF-8 character becomes one '_'. p is left on its last byte, so the
        // caller's p++ moves past it.
        while ((uint8_t(p[1]) & 0xC0) == 0x80)
            p++;
        *exact = false;
        return '_';
    }
    // These characters are allowed in long names but not in 8.3 names.
    if (std::strchr("+,;=[]", c)) {
        *exact = false;
        return '_';
    }
    return c;
}

// Builds the 8.3 name; returns true when it holds the long name exactly (no long-name
// records needed).
bool make_short_name(uint32_t dir, const char *name, uint8_t sn[11])
{
    std::memset(sn, ' ', 11);
    // The last dot starts the extension; earlier dots and spaces in the base are dropped.
    const char *dot = std::strrchr(name, '.');
    if (dot == name)
        dot = nullptr; // ".profile" has no extension
    bool exact = true;
    int n = 0;
    for (const char *p = name; *p && p != dot; p++) {
        uint8_t c = short_char(p, &exact);
        if (c == 0)
            continue;
        if (n < 8)
            sn[n++] = c;
        else
            exact = false;
    }
    // A base with no usable character becomes '_': '..txt' gives base '_' and extension 'TXT'.
    if (n == 0) {
        exact = false;
        sn[0] = '_';
    }
    if (dot) {
        int e = 0;
        for (const char *p = dot + 1; *p; p++) {
            uint8_t c = short_char(p, &exact);
            if (c == 0)
                continue;
            if (e < 3)
                sn[8 + e++] = c;
            else
                exact = false;
        }
    }
    // A first byte of 0xE5 would mark the slot deleted, so 0x05 stands for it; short_name_text
    // reverses this.
    if (sn[0] == 0xE5)
        sn[0] = 0x05;
    // A free exact 8.3 name such as 'README.TXT' needs no long-name records.
    if (exact && !short_name_taken(dir, sn))
        return true;
    // Numeric tail "~N" until the short name is unique in the directory.
    uint8_t base[8];
    std::memcpy(base, sn, 8);
    int base_len = 0;
    while (base_len < 8 && base[base_len] != ' ')
        base_len++;
    for (int k = 1; k < 1000000; k++) {
        char tail[8];
        int tl = std::snprintf(tail, sizeof tail, "~%d", k);
        // The tail replaces the end of the base when needed. Base 'LONGFILE' gives 'LONGFI~1', and
        // 'LONGF~10' from k = 10; base 'AB' gives 'AB~1'.
        int keep = base_len < 8 - tl ? base_len : 8 - tl;
        std::memset(sn, ' ', 8);
        std::memcpy(sn, base, size_t(keep));
        std::memcpy(sn + keep, tail, size_t(tl));
        if (!short_name_taken(dir, sn))
            return false;
    }
    return false;
}

void stamp(uint8_t *e, int time_at, int date_at)
{
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    // FAT dates count years from 1980, so earlier clock years are raised to 1980. Seconds are
    // stored halved, so 14:30:59 stores 29.
    int year = tm.tm_year + 1900 < 1980 ? 1980 : tm.tm_year + 1900;
    wr16(e + time_at, uint32_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)));
    wr16(e + date_at, uint32_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday));
}

// Adds an entry named name to directory dir; fills where its short entry lies.
fat_result create_entry(uint32_t dir, const char *name, uint8_t attr, uint32_t first_cluster,
                        uint32_t *entry_sector, uint16_t *entry_offset)
{
    uint16_t units[lfn_units_max + 1];
    int count = utf8_to_utf16(name, units, lfn_units_max);
    // Empty names, malformed UTF-8 and names over 255 UTF-16 units fail here.
    if (count <= 0)
        return fat_bad_name;
    for (const char *p = name; *p;) {
        uint32_t cp;
        int used = utf8_get(p, &cp);
        if (used <= 0 || !valid_long_char(cp))
            return fat_bad_name;
        p += used;
    }
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return fat_bad_name;
    uint8_t sn[11];
    bool exact = make_short_name(dir, name, sn);
    // Each record holds 13 units, so a 15-unit name needs 2 records plus the short entry.
    int lfn_records = exact ? 0 : (count + 12) / 13;
    int need = lfn_records + 1;
    // A run of need free records.
    dir_walk w {dir, 0, 0};
    uint32_t run_start = 0;
    int run = 0;
    for (uint32_t i = 0;; i++) {
        uint32_t sector;
        uint16_t offset;
        if (!entry_locate(w, i, true, &sector, &offset))
            return fat_refused;
        uint8_t *win = win_load(sector);
        if (!win)
            return fat_disk_failed;
        uint8_t first = win[offset];
        if (first == 0 || first == 0xE5) {
            if (run == 0)
                run_start = i;
            if (++run == need)
                break;
        } else {
            run = 0;
        }
    }
    uint8_t sum = fat_short_name_checksum(sn);
    static const int pos[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    // The first stored record has the highest ordinal and the 0x40 last-part flag, in the order
    // dir_scan expects.
    for (int r = 0; r < lfn_records; r++) {
        int ord = lfn_records - r; // records are stored last part first
        uint32_t sector;
        uint16_t offset;
        if (!entry_locate(w, run_start + uint32_t(r), true, &sector, &offset))
            return fat_refused;
        uint8_t *win = win_load(sector);
        if (!win)
            return fat_disk_failed;
        uint8_t *e = win + offset;
        std::memset(e, 0, entry_bytes);
        e[0] = uint8_t(ord | (r == 0 ? 0x40 : 0));
        e[11] = attr_long_name;
        e[13] = sum;
        for (int k = 0; k < 13; k++) {
            int u = (ord - 1) * 13 + k;
            // After the name comes one 0 unit, then 0xFFFF padding. For a 15-unit name, record 2
            // holds units 13 and 14, then 0, then ten 0xFFFF units.
            uint16_t v = u < count ? units[u] : u == count ? 0x0000 : 0xFFFF;
            wr16(e + pos[k], v);
        }
        g_vol.win_dirty = true;
    }
    uint32_t sector;
    uint16_t offset;
    if (!entry_locate(w, run_start + uint32_t(lfn_records), true, &sector, &offset))
        return fat_refused;
    uint8_t *win = win_load(sector);
    if (!win)
        return fat_disk_failed;
    uint8_t *e = win + offset;
    std::memset(e, 0, entry_bytes);
    std::memcpy(e, sn, 11);
    e[11] = attr;
    // Creation time and date go at 14 and 16, the last-access date at 18 (copied from the creation
    // date), and modification time and date at 22 and 24.
    stamp(e, 14, 16);
    wr16(e + 18, rd16(e + 16));
    stamp(e, 22, 24);
    wr16(e + 26, first_cluster);
    // Nothing is written to disk here; callers flush the window or leave it to a later load.
    g_vol.win_dirty = true;
    *entry_sector = sector;
    *entry_offset = offset;
    return fat_ok;
}

fat_result file_sync_entry(fat_file &f)
{
    // Size, first cluster and modification stamp are written only when they changed. The window is
    // flushed either way, so every data write so far reaches the disk.
    if (f.dirty_entry) {
        uint8_t *win = win_load(f.entry_sector);
        if (!win)
            return fat_disk_failed;
        uint8_t *e = win + f.entry_offset;
        wr16(e + 26, f.first_cluster);
        wr32(e + 28, f.size);
        e[11] |= fat_attr_archive;
        stamp(e, 22, 24);
        // The access date is set to the new modification date.
        wr16(e + 18, rd16(e + 24));
        g_vol.win_dirty = true;
        f.dirty_entry = false;
    }
    return win_flush() ? fat_ok : fat_disk_failed;
}

// Makes f.cluster the cluster holding byte f.pos; with grow the chain is extended.
fat_result file_reach(fat_file &f, bool grow)
{
    // An empty file has no cluster. A read then gets fat_broken, while a write takes a first
    // cluster (not zeroed) and resets the cached chain place.
    if (f.first_cluster == 0) {
        if (!grow)
            return fat_broken;
        uint32_t c = allocate_cluster(0);
        if (!c)
            return fat_refused;
        f.first_cluster = c;
        f.dirty_entry = true;
        f.cluster = 0;
    }
    return chain_seek(f.first_cluster, f.pos / cluster_bytes(), grow, false, &f.cluster,
                      &f.cluster_index);
}

} // namespace

uint8_t fat_short_name_checksum(const uint8_t short_name[11])
{
    uint8_t sum = 0;
    // Rotate the sum right by one bit, then add the next byte. Long-name records store this value
    // to tie them to their 8.3 entry.
    for (int i = 0; i < 11; i++)
        sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + short_name[i]);
    return sum;
}

bool fat_name_equal(const char *a, const char *b)
{
    for (;; a++, b++) {
        // Only A to Z are folded; all other bytes, UTF-8 included, must match exactly.
        char ca = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

fat_result fat_mount(const char *path)
{
    // The path only selects the drive, and anything but drive 0 is refused.
    if (path && path[0] >= '0' && path[0] <= '9' && path[1] == ':' && path[0] != '0')
        return fat_bad_drive;
    if (g_vol.mounted)
        win_flush(); // a remount keeps what was written
    // The record is reset before the checks, so a failed mount leaves no volume mounted.
    g_vol = volume {};
    if (disk_initialize(0) & disk_not_initialised)
        return fat_disk_failed;
    uint8_t s[sector_bytes];
    if (disk_read(0, s, 0, 1) != disk_ok)
        return fat_disk_failed;
    uint32_t boot = 0;
    // A boot sector starts with a jump byte and has 512-byte sectors and a nonzero cluster size,
    // FAT count and reserved-sector count.
    auto looks_like_boot = [](const uint8_t *b) {
        return (b[0] == 0xEB || b[0] == 0xE9) && rd16(b + 11) == sector_bytes && b[13] != 0 &&
               b[16] != 0 && rd16(b + 14) != 0;
    };
    // The partition table holds four 16-byte entries from byte 446 and needs 0x55 0xAA at byte
    // 510. The first entry of one of the listed types gives the volume's start sector.
    if (!looks_like_boot(s)) {
        // A partitioned disk: the first FAT partition of the table.
        if (s[510] != 0x55 || s[511] != 0xAA)
            return fat_no_volume;
        bool found = false;
        for (int i = 0; i < 4 && !found; i++) {
            const uint8_t *p = s + 446 + i * 16;
            uint8_t type = p[4];
            if (type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E) {
                boot = rd32(p + 8);
                found = true;
            }
        }
        if (!found || disk_read(0, s, boot, 1) != disk_ok || !looks_like_boot(s))
            return fat_no_volume;
    }
    uint32_t spc = s[13];
    uint32_t reserved = rd16(s + 14);
    uint32_t fats = s[16];
    uint32_t root_entries = rd16(s + 17);
    uint32_t total = rd16(s + 19) ? rd16(s + 19) : rd32(s + 32);
    uint32_t fat_size = rd16(s + 22);
    // Sectors per cluster must be a power of two. A zero 16-bit FAT size or a zero root entry
    // count is refused, and so are more than two FATs.
    if ((spc & (spc - 1)) != 0 || fat_size == 0 || root_entries == 0 || fats > 2)
        return fat_no_volume;
    // 512 root entries of 32 bytes take 32 sectors.
    uint32_t root_sectors = (root_entries * entry_bytes + sector_bytes - 1) / sector_bytes;
    uint32_t meta = reserved + fats * fat_size + root_sectors;
    if (total <= meta)
        return fat_no_volume;
    uint32_t clusters = (total - meta) / spc;
    // The cluster count alone decides the type: below 4085 is FAT12, and from there up to 65524 is
    // FAT16.
    if (clusters >= 65525)
        return fat_no_volume; // FAT32 is not for us
    g_vol.fat16 = clusters >= 4085;
    // The table must hold an entry for every cluster.
    uint32_t fat_need = g_vol.fat16 ? (clusters + 2) * 2 : ((clusters + 2) * 3 + 1) / 2;
    if (fat_need > fat_size * sector_bytes)
        return fat_no_volume;
    // The volume must fit within the disk's 5120 sectors.
    if (boot + total > disk_sector_count)
        return fat_no_volume;
    g_vol.fat_lba = boot + reserved;
    g_vol.fat_sectors = fat_size;
    g_vol.fats = uint8_t(fats);
    g_vol.root_lba = g_vol.fat_lba + fats * fat_size;
    g_vol.root_entries = root_entries;
    g_vol.data_lba = g_vol.root_lba + root_sectors;
    g_vol.cluster_sectors = spc;
    g_vol.clusters = clusters;
    g_vol.mounted = true;
    return fat_ok;
}

void fat_unmount()
{
    // Pending changes are written before the state is cleared.
    if (g_vol.mounted)
        win_flush();
    g_vol = volume {};
}

bool fat_mounted() { return g_vol.mounted; }

fat_result fat_set_current_drive(const char *path)
{
    if (!path || !(path[0] >= '0' && path[0] <= '9' && path[1] == ':'))
        return fat_bad_drive;
    if (path[0] != '0')
        return fat_bad_drive;
    g_current_drive = 0;
    return fat_ok;
}

fat_result fat_file_open(fat_file &f, const char *path, uint8_t mode)
{
    // f is reset first, so a failed open leaves it closed.
    f = fat_file {};
    // Read or write must be asked for, and create, truncate and append each need write.
    if (!(mode & (fat_mode_read | fat_mode_write)))
        return fat_refused;
    if ((mode & (fat_mode_create | fat_mode_truncate | fat_mode_append)) &&
        !(mode & fat_mode_write))
        return fat_refused;
    uint32_t dir;
    char leaf[fat_name_max];
    fat_result r = resolve_parent(path, &dir, leaf);
    if (r != fat_ok)
        return r;
    if (leaf[0] == 0 || std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0)
        return fat_refused;
    found_entry fe;
    int found = dir_find(dir, leaf, fe);
    if (found < 0)
        return fat_disk_failed;
    if (found == 0) {
        if (!(mode & fat_mode_create))
            return fat_not_found;
        // A new file starts with no cluster and size 0. Its entry is flushed at once, so it exists
        // on disk even if nothing is written.
        r = create_entry(dir, leaf, fat_attr_archive, 0, &f.entry_sector, &f.entry_offset);
        if (r != fat_ok)
            return r;
        if (!win_flush())
            return fat_disk_failed;
    } else {
        if (fe.ent.attr & fat_attr_dir)
            return fat_refused;
        if ((mode & fat_mode_write) && (fe.ent.attr & fat_attr_read_only))
            return fat_refused;
        f.entry_sector = fe.sector;
        f.entry_offset = fe.offset;
        f.first_cluster = fe.ent.first_cluster;
        f.size = fe.ent.size;
        // Truncating frees the whole chain; file_sync_entry below records the empty entry right
        // away.
        if (mode & fat_mode_truncate) {
            if (f.first_cluster && !free_chain(f.first_cluster))
                return fat_disk_failed;
            f.first_cluster = 0;
            f.size = 0;
            f.dirty_entry = true;
        }
    }
    f.mode = mode;
    f.open = true;
    // Append starts at the end, and fat_file_write also moves to the end before each write.
    if (mode & fat_mode_append)
        f.pos = f.size;
    if (f.dirty_entry)
        return file_sync_entry(f);
    return fat_ok;
}

fat_result fat_file_close(fat_file &f)
{
    if (!f.open)
        return fat_bad_object;
    // A file not open for writing is closed without touching the disk.
    fat_result r = (f.mode & fat_mode_write) ? file_sync_entry(f) : fat_ok;
    f.open = false;
    return r;
}

fat_result fat_file_sync(fat_file &f)
{
    if (!f.open)
        return fat_bad_object;
    return file_sync_entry(f);
}

fat_result fat_file_read(fat_file &f, void *buffer, uint32_t bytes, uint32_t *done)
{
    if (done)
        *done = 0;
    if (!f.open || !g_vol.mounted)
        return fat_bad_object;
    if (!(f.mode & fat_mode_read))
        return fat_refused;
    uint8_t *out = static_cast<uint8_t *>(buffer);
    // Reading stops at the file size; from a position past it, a read gets 0 bytes and fat_ok.
    uint32_t left = f.pos < f.size ? f.size - f.pos : 0;
    if (bytes > left)
        bytes = left;
    while (bytes > 0) {
        fat_result r = file_reach(f, false);
        if (r != fat_ok)
            return r;
        uint32_t in_cluster = f.pos % cluster_bytes();
        uint32_t sector = cluster_sector(f.cluster) + in_cluster / sector_bytes;
        uint32_t in_sector = in_cluster % sector_bytes;
        // Each step copies at most to the end of the current sector, so one window load serves it:
        // 700 bytes from position 300 come as 212, then 488.
        uint32_t n = sector_bytes - in_sector;
        if (n > bytes)
            n = bytes;
        uint8_t *win = win_load(sector);
        if (!win)
            return fat_disk_failed;
        std::memcpy(out, win + in_sector, n);
        out += n;
        bytes -= n;
        f.pos += n;
        if (done)
            *done += n;
    }
    return fat_ok;
}

fat_result fat_file_write(fat_file &f, const void *buffer, uint32_t bytes, uint32_t *done)
{
    if (done)
        *done = 0;
    if (!f.open || !g_vol.mounted)
        return fat_bad_object;
    if (!(f.mode & fat_mode_write))
        return fat_refused;
    if (f.mode & fat_mode_append)
        f.pos = f.size;
    const uint8_t *in = static_cast<const uint8_t *>(buffer);
    // pos plus bytes must stay within 32 bits.
    if (bytes > 0xFFFFFFFFu - f.pos)
        return fat_refused;
    while (bytes > 0) {
        fat_result r = file_reach(f, true);
        if (r != fat_ok) {
            // The entry is synced before the error returns, so clusters and size already written
            // are recorded.
            file_sync_entry(f);
            return r;
        }
        uint32_t in_cluster = f.pos % cluster_bytes();
        uint32_t sector = cluster_sector(f.cluster) + in_cluster / sector_bytes;
        uint32_t in_sector = in_cluster % sector_bytes;
        uint32_t n = sector_bytes - in_sector;
        if (n > bytes)
            n = bytes;
        uint8_t *win = win_load(sector);
        if (!win)
            return fat_disk_failed;
        std::memcpy(win + in_sector, in, n);
        g_vol.win_dirty = true;
        in += n;
        bytes -= n;
        f.pos += n;
        if (done)
            *done += n;
        // Size grows only when a write passes the old end; overwriting inside the file leaves the
        // entry clean.
        if (f.pos > f.size) {
            f.size = f.pos;
            f.dirty_entry = true;
        }
    }
    return fat_ok;
}

fat_result fat_file_seek(fat_file &f, uint32_t pos)
{
    if (!f.open || !g_vol.mounted)
        return fat_bad_object;
    // Within the file only the position moves; the chain is followed by the next read or write.
    if (pos <= f.size) {
        f.pos = pos;
        return fat_ok;
    }
    // A file not open for writing is clamped at its end.
    if (!(f.mode & fat_mode_write)) {
        f.pos = f.size;
        return fat_ok;
    }
    // Grow with zeros up to pos.
    static const uint8_t zeros[sector_bytes] = {};
    f.pos = f.size;
    uint8_t saved = f.mode;
    // Append is cleared for the zero writes and restored afterwards. Zeros are written from the
    // old end in chunks of up to 512 bytes, so seeking to 1300 in a 100-byte file writes 512, 512
    // and 176.
    f.mode = uint8_t(f.mode & ~fat_mode_append);
    fat_result r = fat_ok;
    while (r == fat_ok && f.pos < pos) {
        uint32_t n = pos - f.pos < sector_bytes ? pos - f.pos : sector_bytes;
        r = fat_file_write(f, zeros, n, nullptr);
    }
    f.mode = saved;
    return r;
}

fat_result fat_dir_open(fat_dir &d, const char *path)
{
    d = fat_dir {};
    found_entry fe;
    bool is_root;
    fat_result r = lookup(path, fe, &is_root);
    if (r != fat_ok)
        return r;
    if (!is_root && !(fe.ent.attr & fat_attr_dir))
        return fat_no_path;
    // Only the start cluster is kept; 0 stands for the fixed root.
    d.start_cluster = is_root ? 0 : fe.ent.first_cluster;
    d.open = true;
    return fat_ok;
}

fat_result fat_dir_next(fat_dir &d, fat_dirent &e)
{
    e.name[0] = 0;
    if (!d.open || !g_vol.mounted)
        return fat_bad_object;
    // Each call builds a new walk that resumes at d.index but follows the cluster chain again from
    // its start.
    dir_walk w {d.start_cluster, 0, 0};
    found_entry fe;
    for (;;) {
        int r = dir_scan(w, &d.index, fe);
        if (r < 0)
            return fat_disk_failed;
        // The end of the directory is reported as fat_ok with an empty name.
        if (r == 0)
            return fat_ok;
        // '.' and '..' are never returned.
        if (is_dot_entry(fe.ent))
            continue;
        e = fe.ent;
        return fat_ok;
    }
}

fat_result fat_dir_close(fat_dir &d)
{
    if (!d.open)
        return fat_bad_object;
    d.open = false;
    return fat_ok;
}

fat_result fat_stat(const char *path, fat_dirent &e)
{
    found_entry fe;
    bool is_root;
    fat_result r = lookup(path, fe, &is_root);
    if (r != fat_ok)
        return r;
    // The root has no entry of its own to report.
    if (is_root)
        return fat_bad_name;
    e = fe.ent;
    return fat_ok;
}

fat_result fat_make_dir(const char *path)
{
    uint32_t dir;
    char leaf[fat_name_max];
    fat_result r = resolve_parent(path, &dir, leaf);
    if (r != fat_ok)
        return r;
    // A path naming the root counts as existing.
    if (leaf[0] == 0)
        return fat_exists;
    found_entry fe;
    int found = dir_find(dir, leaf, fe);
    if (found < 0)
        return fat_disk_failed;
    if (found > 0)
        return fat_exists;
    // The cluster is taken and zeroed before the entry exists, so the directory reads empty at
    // once; it is freed again if the entry cannot be made.
    uint32_t c = allocate_cluster(0);
    if (!c)
        return fat_refused;
    if (!zero_cluster(c))
        return fat_disk_failed;
    uint32_t sector;
    uint16_t offset;
    r = create_entry(dir, leaf, fat_attr_dir, c, &sector, &offset);
    if (r != fat_ok) {
        free_chain(c);
        win_flush();
        return r;
    }
    uint8_t *win = win_load(sector);
    if (!win)
        return fat_disk_failed;
    uint8_t entry[entry_bytes];
    // The new entry is copied out first, because loading the cluster's sector replaces the window
    // that holds it.
    std::memcpy(entry, win + offset, entry_bytes);
    win = win_load(cluster_sector(c));
    if (!win)
        return fat_disk_failed;
    std::memcpy(win, entry, entry_bytes);
    // '.' gets the new entry's attributes, times and cluster c. '..' gets the same except that its
    // cluster is the parent's, which is 0 when the parent is the root.
    std::memset(win, ' ', 11);
    win[0] = '.';
    std::memcpy(win + entry_bytes, entry, entry_bytes);
    std::memset(win + entry_bytes, ' ', 11);
    win[entry_bytes] = '.';
    win[entry_bytes + 1] = '.';
    wr16(win + entry_bytes + 26, dir);
    g_vol.win_dirty = true;
    return win_flush() ? fat_ok : fat_disk_failed;
}

fat_result fat_free_space(uint32_t *free_clusters, uint32_t *bytes_per_cluster)
{
    if (!g_vol.mounted)
        return fat_no_volume;
    uint32_t n = 0;
    // Counts zero entries across the whole table, in one full pass per call.
    for (uint32_t c = 2; c < g_vol.clusters + 2; c++) {
        uint32_t v = fat_entry(c);
        if (v == bad_value)
            return fat_disk_failed;
        if (v == 0)
            n++;
    }
    if (free_clusters)
        *free_clusters = n;
    if (bytes_per_cluster)
        *bytes_per_cluster = cluster_bytes();
    return fat_ok;
}
