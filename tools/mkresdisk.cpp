// Builds the resource disk image from a folder: an MBR with one FAT12 partition from
// sector 1, directories with short upper-case names, files with long names.
//
//   mkresdisk SOURCE_DIR OUTPUT_IMAGE
//
// Fails (exit 1) with a message when the content does not fit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t sector_bytes = 512;
constexpr uint32_t total_sectors = 5120;
constexpr uint32_t part_start = 1;
// Sector 0 holds the MBR; the FAT12 partition takes the other 5119.
constexpr uint32_t part_sectors = total_sectors - part_start;
constexpr uint32_t cluster_sectors = 2;
constexpr uint32_t cluster_bytes = cluster_sectors * sector_bytes;
constexpr uint32_t reserved_sectors = 1;
constexpr uint32_t fat_count = 2;
constexpr uint32_t fat_sectors = 8;
constexpr uint32_t root_entries = 512;
// 512 records of 32 bytes fill 32 sectors.
constexpr uint32_t root_sectors = root_entries * 32 / sector_bytes;
// 1 + 2 × 8 + 32 = 49 sectors into the partition; cluster 2 begins there.
constexpr uint32_t data_start =
    reserved_sectors + fat_count * fat_sectors + root_sectors; // in the partition
// (5119 - 49) / 2 = 2535, checked again by static_assert in main.
constexpr uint32_t cluster_count = (part_sectors - data_start) / cluster_sectors; // 2535
// The same geometry feeds the MBR's CHS addresses and the boot sector fields.
constexpr uint16_t geometry_sectors = 63;
constexpr uint16_t geometry_heads = 255;
// A fixed stamp keeps the image reproducible: 2025-01-01 12:00:00.
constexpr uint16_t stamp_date = ((2025 - 1980) << 9) | (1 << 5) | 1;
// FAT time keeps the hour in the top five bits; minutes and seconds stay zero.
constexpr uint16_t stamp_time = 12 << 11;

// One file or directory; load builds the tree, name_children names it, measure sizes it and place
// gives it clusters, all before anything is written.
struct node {
    std::string name; // UTF-8 long name (directories: the short upper-case name)
    bool dir = false;
    fs::path source;
    uint32_t size = 0;
    // The 8.3 name padded with spaces, without its dot, as stored in a directory record.
    uint8_t short_name[11];
    // True when long-name records must precede the short record.
    bool needs_long = false;
    std::vector<node> kids;
    uint32_t entry_count = 0; // directory records (dots and long-name parts included)
    // Clusters the content occupies; the root keeps 0 because its records live in the fixed root
    // area.
    uint32_t clusters = 0;
    // First cluster, left 0 for empty files and for the root.
    uint32_t first = 0;
};

// Little-endian store of the low 16 bits, the byte order of every MBR and FAT field written here.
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

// Returns false so that callers can write return fail(...).
bool fail(const std::string &msg)
{
    std::fprintf(stderr, "mkresdisk: %s\n", msg.c_str());
    return false;
}

// Converts UTF-8 for long names and their length check; code points from 0x10000 up become
// surrogate pairs, e.g. 0x10000 gives 0xD800 then 0xDC00.
std::vector<uint16_t> utf16(const std::string &s)
{
    std::vector<uint16_t> out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else {
            // Any other lead byte is taken as starting a four-byte sequence.
            cp = c & 0x07;
            n = 4;
        }
        // Stops at the end of the string, so a cut-off sequence gives a value built from the bytes
        // present.
        for (int k = 1; k < n && i + size_t(k) < s.size(); k++)
            cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        i += size_t(n);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(uint16_t(0xD800 + (cp >> 10)));
            out.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(uint16_t(cp));
        }
    }
    return out;
}

// Rotates the sum right by one bit and adds each of the 11 short-name bytes; every long-name
// record carries the result, tying the parts to their short record.
uint8_t checksum(const uint8_t *sn)
{
    uint8_t sum = 0;
    for (int i = 0; i < 11; i++)
        sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + sn[i]);
    return sum;
}

bool short_char_ok(uint8_t c)
{
    // Printable ASCII above space, minus the listed characters and lower case.
    return c > 0x20 && c < 0x7F && !std::strchr("\"*+,./:;<=>?[\\]|", c) && !(c >= 'a' && c <= 'z');
}

// The 8.3 form of name; true when it is the name itself (upper case, fits).
bool short_form(const std::string &name, uint8_t sn[11])
{
    std::memset(sn, ' ', 11);
    size_t dot = name.rfind('.');
    // When the only dot is the first character, the name has no extension.
    if (dot == 0)
        dot = std::string::npos;
    bool exact = true;
    // Copies name[from, to) into sn from position at, at most max characters; any change clears
    // exact.
    auto put = [&](size_t from, size_t to, int at, int max) {
        int n = 0;
        for (size_t i = from; i < to; i++) {
            uint8_t c = uint8_t(name[i]);
            if (c == ' ' || c == '.') {
                exact = false;
                continue;
            }
            if (c >= 0x80) {
                // A whole multi-byte UTF-8 sequence becomes a single '_'.
                while (i + 1 < to && (uint8_t(name[i + 1]) & 0xC0) == 0x80)
                    i++;
                c = '_';
                exact = false;
            } else if (c >= 'a' && c <= 'z') {
                c = uint8_t(c - 32);
                exact = false;
            } else if (!short_char_ok(c)) {
                c = '_';
                exact = false;
            }
            // Characters beyond max are dropped; e.g. a nine-character base keeps eight and is not
            // exact.
            if (n < max)
                sn[at + n++] = c;
            else
                exact = false;
        }
        return n;
    };
    // E.g. "readme.txt" gives README and TXT, not exact because of the lower case; "LOGO.PNG" is
    // exact.
    int n = put(0, dot == std::string::npos ? name.size() : dot, 0, 8);
    // A base of only spaces or dots leaves nothing, so '_' fills the first position.
    if (n == 0) {
        sn[0] = '_';
        exact = false;
    }
    if (dot != std::string::npos)
        put(dot + 1, name.size(), 8, 3);
    return exact;
}

bool load(const fs::path &dir, node &out)
{
    std::vector<fs::directory_entry> items;
    std::error_code ec;
    // The error_code form reports an unreadable directory through ec instead of throwing.
    for (auto &e : fs::directory_iterator(dir, ec))
        items.push_back(e);
    if (ec)
        return fail("cannot read " + dir.string());
    // Sorting by name keeps the image independent of the order the file system lists entries.
    std::sort(items.begin(), items.end(),
              [](auto &a, auto &b) { return a.path().filename() < b.path().filename(); });
    for (auto &e : items) {
        node n;
        std::string name = e.path().filename().string();
        if (e.is_directory()) {
            n.dir = true;
            // Directory names are upper-cased first, so only names already valid as 8.3 pass.
            for (char &c : name)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 32);
            if (!short_form(name, n.short_name))
                return fail("directory name '" + name + "' is not a short name (8.3 characters)");
            n.name = name;
            if (!load(e.path(), n))
                return false;
        } else if (e.is_regular_file()) {
            n.name = name;
            n.source = e.path();
            uintmax_t size = e.file_size();
            // The directory record's size field holds 32 bits.
            if (size > 0xFFFFFFFFu)
                return fail(name + " is too large");
            n.size = uint32_t(size);
            // A long name holds at most 255 UTF-16 units.
            if (utf16(name).size() > 255)
                return fail("file name too long: " + name);
        } else {
            // Entries that are neither directories nor regular files are left out.
            continue;
        }
        out.kids.push_back(std::move(n));
    }
    return true;
}

// Short names for the files of one directory, unique by numeric tails.
bool name_children(node &d)
{
    // Directory short names are taken first, so no file can claim one.
    std::vector<std::string> taken;
    for (auto &k : d.kids)
        if (k.dir)
            taken.emplace_back(reinterpret_cast<char *>(k.short_name), 11);
    for (auto &k : d.kids) {
        if (k.dir)
            continue;
        bool exact = short_form(k.name, k.short_name);
        std::string s(reinterpret_cast<char *>(k.short_name), 11);
        // Even an exact name needs long records if a sibling already holds it.
        if (exact && std::find(taken.begin(), taken.end(), s) == taken.end()) {
            k.needs_long = false;
        } else {
            k.needs_long = true;
            uint8_t base[8];
            std::memcpy(base, k.short_name, 8);
            int len = 0;
            while (len < 8 && base[len] != ' ')
                len++;
            bool found = false;
            for (int t = 1; t < 1000000 && !found; t++) {
                char tail[8];
                int tl = std::snprintf(tail, sizeof tail, "~%d", t);
                // E.g. base LONGFILE with t = 1 gives tail ~1, keep = min(8, 6) = 6 and LONGFI~1;
                // the three extension bytes are untouched.
                int keep = std::min(len, 8 - tl);
                std::memset(k.short_name, ' ', 8);
                std::memcpy(k.short_name, base, size_t(keep));
                std::memcpy(k.short_name + keep, tail, size_t(tl));
                s.assign(reinterpret_cast<char *>(k.short_name), 11);
                found = std::find(taken.begin(), taken.end(), s) == taken.end();
            }
            if (!found)
                return fail("no free short name for " + k.name);
        }
        // The final short name is recorded so that later siblings avoid it.
        taken.push_back(s);
    }
    // Subdirectories are named only after all their own siblings.
    for (auto &k : d.kids)
        if (k.dir && !name_children(k))
            return false;
    return true;
}

uint32_t records_of(const node &k)
{
    // One record per 13 UTF-16 units plus the short record; e.g. 20 units give (20 + 12) / 13 = 2
    // parts, 3 records.
    return k.needs_long ? uint32_t((utf16(k.name).size() + 12) / 13) + 1 : 1;
}

// Counts records and clusters of every directory and file.
void measure(node &d, bool root)
{
    // Non-root directories begin with their . and .. records.
    d.entry_count = root ? 0 : 2;
    for (auto &k : d.kids) {
        d.entry_count += records_of(k);
        if (k.dir)
            measure(k, false);
        else
            k.clusters = (k.size + cluster_bytes - 1) / cluster_bytes;
    }
    if (!root)
        d.clusters =
            std::max<uint32_t>(1, (d.entry_count * 32 + cluster_bytes - 1) / cluster_bytes);
}

uint32_t total_clusters(const node &d)
{
    uint32_t n = d.clusters;
    for (auto &k : d.kids)
        n += k.dir ? total_clusters(k) : k.clusters;
    return n;
}

uint32_t file_count(const node &d)
{
    uint32_t n = 0;
    for (auto &k : d.kids)
        n += k.dir ? file_count(k) : 1;
    return n;
}

// Contiguous allocation: a directory, its files, then its sub-directories.
void place(node &d, uint32_t &next)
{
    // The root, with 0 clusters, is skipped; its records go to the root area.
    if (d.clusters) {
        d.first = next;
        next += d.clusters;
    }
    for (auto &k : d.kids)
        if (!k.dir && k.clusters) {
            k.first = next;
            next += k.clusters;
        }
    // Subdirectories come after all files, so each directory and its files form one consecutive
    // run.
    for (auto &k : d.kids)
        if (k.dir)
            place(k, next);
}

struct image {
    // The whole image is built in memory, zero-filled, so records never written stay zero and end
    // each directory.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t(total_sectors) * sector_bytes, 0);
    uint8_t *part() { return bytes.data() + size_t(part_start) * sector_bytes; }
    uint8_t *cluster(uint32_t c)
    {
        // Cluster 2 is the first data cluster, at data_start, hence c - 2.
        return part() + size_t(data_start + (c - 2) * cluster_sectors) * sector_bytes;
    }
    void fat_set(uint32_t c, uint32_t v)
    {
        for (uint32_t f = 0; f < fat_count; f++) {
            uint8_t *fat = part() + size_t(reserved_sectors + f * fat_sectors) * sector_bytes;
            // Two entries share three bytes; e.g. c = 3 gives off 4, odd, so v fills the high
            // nibble of byte 4 and all of byte 5, keeping entry 2's nibble.
            uint32_t off = c + c / 2;
            if (c & 1) {
                fat[off] = uint8_t((fat[off] & 0x0F) | ((v << 4) & 0xF0));
                fat[off + 1] = uint8_t(v >> 4);
            } else {
                fat[off] = uint8_t(v);
                fat[off + 1] = uint8_t((fat[off + 1] & 0xF0) | ((v >> 8) & 0x0F));
            }
        }
    }
    // Links count consecutive clusters and ends the last with 0xFFF; a count of 0 writes nothing.
    void chain(uint32_t first, uint32_t count)
    {
        for (uint32_t i = 0; i < count; i++)
            fat_set(first + i, i + 1 < count ? first + i + 1 : 0xFFF);
    }
};

// Fills the 32-byte record: name, attribute, creation, access and modification stamps, first
// cluster and size; other bytes stay zero.
void short_entry(uint8_t *e, const uint8_t sn[11], uint8_t attr, uint32_t first, uint32_t size)
{
    std::memcpy(e, sn, 11);
    e[11] = attr;
    wr16(e + 14, stamp_time);
    wr16(e + 16, stamp_date);
    wr16(e + 18, stamp_date);
    wr16(e + 22, stamp_time);
    wr16(e + 24, stamp_date);
    wr16(e + 26, first);
    wr32(e + 28, size);
}

// Writes the records of one child at *at; returns the record after them.
uint8_t *child_records(uint8_t *at, const node &k)
{
    if (k.needs_long) {
        std::vector<uint16_t> u = utf16(k.name);
        int parts = int((u.size() + 12) / 13);
        uint8_t sum = checksum(k.short_name);
        static const int pos[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        // Parts are written highest first; the first one written carries 0x40, marking it as the
        // last part.
        for (int p = parts; p >= 1; p--) {
            at[0] = uint8_t(p | (p == parts ? 0x40 : 0));
            at[11] = 0x0F;
            at[13] = sum;
            for (int i = 0; i < 13; i++) {
                size_t idx = size_t((p - 1) * 13 + i);
                // After the name come one 0x0000 and then 0xFFFF fill; e.g. 20 units leave part 2
                // with units 13..19, 0x0000 at 20 and 0xFFFF for 21..25.
                wr16(at + pos[i], idx < u.size() ? u[idx] : idx == u.size() ? 0x0000 : 0xFFFF);
            }
            at += 32;
        }
    }
    short_entry(at, k.short_name, k.dir ? 0x10 : 0x20, k.first, k.dir ? 0 : k.size);
    return at + 32;
}

bool write_tree(image &img, const node &d, uint8_t *records, uint32_t parent_first, bool root)
{
    uint8_t *at = records;
    if (!root) {
        uint8_t dot[11], dotdot[11];
        std::memset(dot, ' ', 11);
        std::memset(dotdot, ' ', 11);
        dot[0] = '.';
        dotdot[0] = dotdot[1] = '.';
        short_entry(at, dot, 0x10, d.first, 0);
        // For children of the root, parent_first is the root's first, 0.
        short_entry(at + 32, dotdot, 0x10, parent_first, 0);
        at += 64;
    }
    // All of this directory's records come before any content is written.
    for (auto &k : d.kids)
        at = child_records(at, k);
    for (auto &k : d.kids) {
        if (k.dir) {
            // The chain is written before recursing; the records go straight into the directory's
            // clusters, which place made consecutive.
            img.chain(k.first, k.clusters);
            if (!write_tree(img, k, img.cluster(k.first), d.first, false))
                return false;
            continue;
        }
        if (k.clusters == 0)
            continue;
        img.chain(k.first, k.clusters);
        std::ifstream in(k.source, std::ios::binary);
        // The file is read in one piece across its consecutive clusters; a short read counts as
        // failure.
        if (!in.read(reinterpret_cast<char *>(img.cluster(k.first)), std::streamsize(k.size)))
            return fail("cannot read " + k.source.string());
    }
    return true;
}

void chs(uint8_t *p, uint32_t lba)
{
    // 255 × 63 = 16065 sectors per cylinder; e.g. 5119 gives cylinder 0, head 81, sector 17.
    uint32_t cyl = lba / (geometry_heads * geometry_sectors);
    uint32_t head = (lba / geometry_sectors) % geometry_heads;
    uint32_t sec = lba % geometry_sectors + 1;
    // Addresses past cylinder 1023 are stored as the largest triple.
    if (cyl > 1023) {
        cyl = 1023;
        head = 254;
        sec = 63;
    }
    p[0] = uint8_t(head);
    // The sector uses the low six bits; the cylinder's two top bits sit above it.
    p[1] = uint8_t(sec | ((cyl >> 2) & 0xC0));
    p[2] = uint8_t(cyl);
}

void write_boot(image &img)
{
    uint8_t *m = img.bytes.data();
    wr32(m + 440, 0x3735'4C4B); // disk signature
    uint8_t *p = m + 446;
    // 0x00 leaves the partition not active.
    p[0] = 0x00;
    chs(p + 1, part_start);
    p[4] = 0x01; // FAT12
    chs(p + 5, total_sectors - 1);
    // The partition's start and length in sectors.
    wr32(p + 8, part_start);
    wr32(p + 12, part_sectors);
    m[510] = 0x55;
    m[511] = 0xAA;

    // The boot sector's parameter block at the start of the partition.
    uint8_t *b = img.part();
    b[0] = 0xEB;
    b[1] = 0x3C;
    b[2] = 0x90;
    std::memcpy(b + 3, "MSDOS5.0", 8);
    wr16(b + 11, sector_bytes);
    b[13] = cluster_sectors;
    wr16(b + 14, reserved_sectors);
    b[16] = fat_count;
    wr16(b + 17, root_entries);
    wr16(b + 19, part_sectors);
    b[21] = 0xF8;
    wr16(b + 22, fat_sectors);
    wr16(b + 24, geometry_sectors);
    wr16(b + 26, geometry_heads);
    // Sectors preceding the partition on the disk.
    wr32(b + 28, part_start);
    // The 16-bit total already holds 5119, so the 32-bit total stays 0.
    wr32(b + 32, 0);
    b[36] = 0x80;
    b[38] = 0x29;
    wr32(b + 39, 0x3735'4C4B);
    std::memcpy(b + 43, "NO NAME    ", 11); // the customary text of a blank label
    std::memcpy(b + 54, "FAT12   ", 8);
    b[62] = 0xF4;
    b[63] = 0xEB;
    b[64] = 0xFD; // not bootable: halt
    b[510] = 0x55;
    b[511] = 0xAA;
    // The first two FAT entries are reserved; data clusters are numbered from 2.
    img.fat_set(0, 0xFF8);
    img.fat_set(1, 0xFFF);
}

} // namespace

int main(int argc, char **argv)
{
    static_assert(cluster_count == 2535);
    // (2535 + 2) × 3 / 2 = 3805 bytes fit in 8 × 512 = 4096.
    static_assert((cluster_count + 2) * 3 / 2 <= fat_sectors * sector_bytes);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkresdisk SOURCE_DIR OUTPUT_IMAGE\n");
        // Usage errors exit 2; content and I/O failures exit 1.
        return 2;
    }
    node root;
    root.dir = true;
    // Naming follows a complete load because siblings are compared with each other.
    if (!load(argv[1], root) || !name_children(root))
        return 1;
    measure(root, true);
    // The root area has a fixed size and cannot grow.
    if (root.entry_count > root_entries) {
        fail("the root directory needs " + std::to_string(root.entry_count) + " records, it has " +
             std::to_string(root_entries));
        return 1;
    }
    uint32_t need = total_clusters(root);
    if (need > cluster_count) {
        fail("the content of " + std::string(argv[1]) + " needs " + std::to_string(need) +
             " clusters of 1024 bytes but the resource disk has " + std::to_string(cluster_count) +
             " (" + std::to_string(need - cluster_count) + " too many): make the assets smaller");
        return 1;
    }
    image img;
    write_boot(img);
    // Data clusters are numbered from 2.
    uint32_t next = 2;
    place(root, next);
    // The root area follows the reserved sector and both FATs, at partition sector 17.
    uint8_t *root_records =
        img.part() + size_t(reserved_sectors + fat_count * fat_sectors) * sector_bytes;
    if (!write_tree(img, root, root_records, 0, true))
        return 1;
    // Writing a temporary file and renaming it leaves an existing output untouched when writing
    // fails.
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // On failure the comma expression makes main return 1 after fail prints.
        if (!out.write(reinterpret_cast<const char *>(img.bytes.data()),
                       std::streamsize(img.bytes.size())))
            return fail("cannot write " + tmp), 1;
    }
    std::error_code ec;
    fs::rename(tmp, argv[2], ec);
    if (ec)
        return fail("cannot write " + std::string(argv[2])), 1;
    // E.g. need = 1000 leaves 1535 free clusters, 1571840 bytes.
    std::printf("mkresdisk: %u files, %u of %u clusters used, %u free (%u bytes)\n",
                file_count(root), need, cluster_count, cluster_count - need,
                (cluster_count - need) * cluster_bytes);
    return 0;
}
