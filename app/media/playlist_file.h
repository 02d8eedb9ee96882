// The play list cache `playlist.json`: folder rows with their files, as the walk
// of the USB disk found them, so that an unchanged disk is not walked again.
//
//   {"folders":[{"c":"0","n":"Live","files":[{"c":"4096","n":"Intro.mp3"}, ...]}, ...]}
//
// A file's "c" is its location, the big-endian value of the module's four
// location bytes, as unsigned decimal text. Keys are matched ignoring case.
// The reader takes outside input: it reads at most PLAYLIST_FILE_MAX bytes, checks
// every element and skips what has the wrong type or value. Free of the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int PLAY_NAME_MAX = 99;           // characters (bytes) of a file name kept
constexpr int PLAY_FOLDER_NAME_MAX = 126;   // bytes of a folder name kept
constexpr long PLAYLIST_FILE_MAX = 8 << 20; // larger files are not read
constexpr int PLAYLIST_FILES_MAX = 65535;   // files kept from one file

struct play_file {
    uint32_t location;
    char name[PLAY_NAME_MAX + 1];
};

struct play_folder {
    char name[PLAY_FOLDER_NAME_MAX + 1];
    std::vector<play_file> files;
};

struct play_list {
    std::vector<play_folder> folders;
};

int playlist_file_count(const play_list &list);

enum playlist_result : int {
    PLAYLIST_OK = 0,
    PLAYLIST_MISSING = -1, // no file, or an empty one
    PLAYLIST_TOO_LARGE = -2,
    PLAYLIST_UNREADABLE = -3,
    PLAYLIST_BAD_JSON = -4, // not JSON, or no "folders" array
};

// Parses the text into `out` (emptied first). Elements of the wrong type are
// skipped; on an error `out` stays empty.
playlist_result playlist_parse(const char *text, size_t length, play_list *out);
// Reads and parses the file at `path` (at most PLAYLIST_FILE_MAX bytes); *size
// gets the file's size in bytes (0 when missing).
playlist_result playlist_load(const char *path, play_list *out, long *size);
// The JSON text of the list (malloc'd, free it with free); nullptr when out of memory.
char *playlist_print(const play_list &list);
// Writes the list to `path` through a temporary file renamed over it, so that a
// failed write leaves the old file whole. False on failure.
bool playlist_save(const char *path, const play_list &list);
// Decimal text of an unsigned 32-bit number ("0".."4294967295", digits only).
bool playlist_parse_location(const char *text, uint32_t *out);
// Copies a name cut to `max` bytes at a character boundary.
void playlist_copy_name(char *out, const char *name, int max);
