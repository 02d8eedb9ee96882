// File-system layer with drive letters: "0:res/common/img_back.png" goes to the driver of
// drive '0'. A path without a registered drive letter is opened as a plain file path.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gui {

enum class fs_whence : uint8_t { set, cur, end };

// A driver: callbacks on the path after "X:". Every callback may fail by returning
// null / false. user is the driver's own data.
struct fs_driver {
    char letter;
    void *user;
    void *(*open)(fs_driver *d, const char *path); // read-only
    bool (*read)(fs_driver *d, void *file, void *buf, uint32_t len, uint32_t *got);
    bool (*seek)(fs_driver *d, void *file, int64_t pos, fs_whence whence);
    bool (*tell)(fs_driver *d, void *file, uint32_t *pos);
    void (*close)(fs_driver *d, void *file);
    void *(*dir_open)(fs_driver *d, const char *path);
    // Next entry name into name (size bytes); a directory's name starts with '/'.
    // An empty name means the end.
    bool (*dir_read)(fs_driver *d, void *dir, char *name, uint32_t size);
    void (*dir_close)(fs_driver *d, void *dir);
};

// The driver struct must stay alive; a driver for the same letter is replaced.
bool fs_register(fs_driver *d);
void fs_unregister(char letter);
fs_driver *fs_driver_for(char letter);
// A driver serving a plain folder (for tests and development). The folder string is copied.
bool fs_register_folder(char letter, const char *folder);

struct fs_file;
fs_file *fs_open(const char *path);
bool fs_read(fs_file *f, void *buf, uint32_t len, uint32_t *got);
bool fs_seek(fs_file *f, int64_t pos, fs_whence whence);
bool fs_tell(fs_file *f, uint32_t *pos);
bool fs_size(fs_file *f, uint32_t *size);
void fs_close(fs_file *f);
// Whole file into a malloc'ed buffer (free() it); null on failure.
uint8_t *fs_read_all(const char *path, size_t *size);

struct fs_dir;
fs_dir *fs_dir_open(const char *path);
bool fs_dir_read(fs_dir *d, char *name, uint32_t size);
void fs_dir_close(fs_dir *d);

} // namespace gui
