// Our FAT12/FAT16 file system over the disk functions of platform/disk.h: one volume
// (drive 0), long file names (UTF-8 outside, UTF-16 on disk), case-insensitive lookup.
// Paths are "0:dir/file" or "dir/file" (current drive), always from the root.
#pragma once
#include <cstdint>

enum fat_result : int {
    fat_ok = 0,
    fat_disk_failed, // the disk functions reported an error
    fat_broken,      // inconsistent structures on the volume
    fat_not_found,   // no such file
    fat_no_path,     // a directory on the way is missing
    fat_bad_name,    // empty or invalid path component
    fat_refused,     // wrong access mode, directory opened as file, volume full
    fat_exists,      // the name is taken
    fat_bad_object,  // closed or never opened handle
    fat_bad_drive,   // drive other than 0
    fat_no_volume,   // not mounted / no FAT volume on the disk
};

// Open modes (combine with |).
enum : uint8_t {
    fat_mode_read = 0x01,
    fat_mode_write = 0x02,
    fat_mode_create = 0x04,   // create when missing
    fat_mode_truncate = 0x08, // empty an existing file
    fat_mode_append = 0x10,   // start at the end
};

enum : uint8_t {
    fat_attr_read_only = 0x01,
    fat_attr_hidden = 0x02,
    fat_attr_system = 0x04,
    fat_attr_label = 0x08,
    fat_attr_dir = 0x10,
    fat_attr_archive = 0x20,
};

struct fat_file {
    bool open = false;
    uint8_t mode = 0;
    bool dirty_entry = false;
    uint32_t first_cluster = 0;
    uint32_t size = 0;
    uint32_t pos = 0;
    uint32_t cluster = 0;       // cluster holding pos (0 before the first byte)
    uint32_t cluster_index = 0; // its index in the chain
    uint32_t entry_sector = 0;  // where the directory entry lives
    uint16_t entry_offset = 0;
};

constexpr int fat_name_max = 768; // 255 UTF-16 units as UTF-8, with the terminator

struct fat_dir {
    bool open = false;
    uint32_t start_cluster = 0; // 0: the root directory
    uint32_t index = 0;         // next entry
};

struct fat_dirent {
    char name[fat_name_max]; // long name when present, else the short name
    char short_name[13];     // "NAME.EXT"
    uint8_t attr;
    uint32_t size;
    uint32_t first_cluster;
};

// Mounts the volume of the drive named by path ("0:" or "") at once.
fat_result fat_mount(const char *path);
void fat_unmount();
bool fat_mounted();
// Makes the drive named by path ("0:") the current drive.
fat_result fat_set_current_drive(const char *path);

fat_result fat_file_open(fat_file &f, const char *path, uint8_t mode);
fat_result fat_file_close(fat_file &f);
fat_result fat_file_read(fat_file &f, void *buffer, uint32_t bytes, uint32_t *done);
fat_result fat_file_write(fat_file &f, const void *buffer, uint32_t bytes, uint32_t *done);
// Moves to pos; past the end of a writable file the file grows, of a read-only one the
// position stops at the end.
fat_result fat_file_seek(fat_file &f, uint32_t pos);
fat_result fat_file_sync(fat_file &f);
inline uint32_t fat_file_size(const fat_file &f) { return f.size; }
inline uint32_t fat_file_tell(const fat_file &f) { return f.pos; }

fat_result fat_dir_open(fat_dir &d, const char *path);
// Next entry ("." and ".." and volume labels skipped); name[0] == 0 at the end.
fat_result fat_dir_next(fat_dir &d, fat_dirent &e);
fat_result fat_dir_close(fat_dir &d);

fat_result fat_make_dir(const char *path);
fat_result fat_stat(const char *path, fat_dirent &e);

// Free clusters and the cluster size in bytes of the mounted volume.
fat_result fat_free_space(uint32_t *free_clusters, uint32_t *cluster_bytes);

// Name helpers shared with the image generator.
uint8_t fat_short_name_checksum(const uint8_t short_name[11]);
// ASCII case-insensitive comparison of two UTF-8 names.
bool fat_name_equal(const char *a, const char *b);
