/*
 * Routes "X:rest" paths to the driver registered for letter X in a 256-entry table, and every
 * other path to a built-in driver over stdio and dirent. fs_open and fs_dir_open pair the chosen
 * driver with its handle, so later calls dispatch through the driver's function pointers; optional
 * entries such as seek, tell and the directory calls are checked before use. Folder drivers are
 * copies of the built-in driver whose open calls first join a root folder to the path. fs_read_all
 * returns a malloc'd buffer the caller frees with free.
 */
#include "gui/fs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gui {

namespace {

fs_driver *drivers[256];

// Plain files when the path has no registered drive letter.
struct posix_dir {
    DIR *d;
    std::string path;
};

void *posix_open(fs_driver *, const char *path) { return fopen(path, "rb"); }
bool posix_read(fs_driver *, void *f, void *buf, uint32_t len, uint32_t *got)
{
    size_t n = fread(buf, 1, len, (FILE *)f);
    if (got)
        *got = (uint32_t)n;
    // A short read still succeeds when it stopped at end of file rather than on an error.
    return n == len || !ferror((FILE *)f);
}
bool posix_seek(fs_driver *, void *f, int64_t pos, fs_whence w)
{
    int wh = w == fs_whence::set ? SEEK_SET : w == fs_whence::cur ? SEEK_CUR : SEEK_END;
    return fseek((FILE *)f, (long)pos, wh) == 0;
}
bool posix_tell(fs_driver *, void *f, uint32_t *pos)
{
    long p = ftell((FILE *)f);
    if (p < 0)
        return false;
    *pos = (uint32_t)p;
    return true;
}
void posix_close(fs_driver *, void *f) { fclose((FILE *)f); }
void *posix_dir_open(fs_driver *, const char *path)
{
    DIR *d = opendir(path);
    if (!d)
        return nullptr;
    return new posix_dir {d, path};
}
bool posix_dir_read(fs_driver *, void *dir, char *name, uint32_t size)
{
    posix_dir *pd = (posix_dir *)dir;
    // A zero-size buffer cannot even hold the terminator.
    if (size == 0)
        return false;
    for (;;) {
        dirent *e = readdir(pd->d);
        if (!e) {
            // An empty name returned with true marks the end of the listing.
            name[0] = 0;
            return true;
        }
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        std::string full = pd->path + "/" + e->d_name;
        struct stat st;
        bool is_dir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // Directories get a leading '/', found by stat on the full path.
        snprintf(name, size, "%s%s", is_dir ? "/" : "", e->d_name);
        return true;
    }
}
void posix_dir_close(fs_driver *, void *dir)
{
    posix_dir *pd = (posix_dir *)dir;
    closedir(pd->d);
    delete pd;
}

// Letter 0 and no user data, with every function filled in.
fs_driver posix_driver = {0,          nullptr,     posix_open,     posix_read,     posix_seek,
                          posix_tell, posix_close, posix_dir_open, posix_dir_read, posix_dir_close};

// Folder drivers prefix the path with their folder.
struct folder_user {
    std::string root;
};
std::string folder_path(fs_driver *d, const char *path)
{
    std::string p = ((folder_user *)d->user)->root;
    if (!p.empty() && p.back() != '/')
        p += '/';
    // Example: root "res" and path "\img\a.png" give "res/img/a.png"; leading separators are
    // dropped and backslashes become '/'.
    while (*path == '/' || *path == '\\')
        path++;
    for (const char *c = path; *c; c++)
        p += (*c == '\\') ? '/' : *c;
    return p;
}
void *folder_open(fs_driver *d, const char *path)
{
    return fopen(folder_path(d, path).c_str(), "rb");
}
void *folder_dir_open(fs_driver *d, const char *path)
{
    return posix_dir_open(d, folder_path(d, path).c_str());
}

// Splits "X:rest" into its driver and rest; plain paths go to the posix driver.
fs_driver *route(const char *path, const char **rest)
{
    // A path whose letter has no driver keeps its colon and goes whole to the built-in driver.
    if (path && path[0] && path[1] == ':') {
        fs_driver *d = drivers[(uint8_t)path[0]];
        if (d) {
            *rest = path + 2;
            return d;
        }
    }
    *rest = path;
    return &posix_driver;
}

} // namespace

struct fs_file {
    fs_driver *drv;
    void *handle;
};
struct fs_dir {
    fs_driver *drv;
    void *handle;
};

bool fs_register(fs_driver *d)
{
    // open, read and close are required, while seek, tell and the directory functions may be null;
    // a driver already on this letter is replaced.
    if (!d || !d->open || !d->read || !d->close)
        return false;
    drivers[(uint8_t)d->letter] = d;
    return true;
}

void fs_unregister(char letter)
{
    fs_driver *d = drivers[(uint8_t)letter];
    drivers[(uint8_t)letter] = nullptr;
    // Only folder drivers are deleted, since fs_register_folder allocated them; other drivers stay
    // with their owner.
    if (d && d->open == folder_open) {
        delete (folder_user *)d->user;
        delete d;
    }
}
fs_driver *fs_driver_for(char letter) { return drivers[(uint8_t)letter]; }

bool fs_register_folder(char letter, const char *folder)
{
    if (!folder)
        return false;
    fs_driver *old = drivers[(uint8_t)letter];
    // Registering a folder again on a folder letter only changes the root.
    if (old && old->open == folder_open) {
        ((folder_user *)old->user)->root = folder;
        return true;
    }
    // Folder drivers live for the whole process.
    fs_driver *d = new fs_driver(posix_driver);
    d->letter = letter;
    d->user = new folder_user {folder};
    d->open = folder_open;
    d->dir_open = folder_dir_open;
    return fs_register(d);
}

fs_file *fs_open(const char *path)
{
    if (!path)
        return nullptr;
    const char *rest;
    fs_driver *d = route(path, &rest);
    void *h = d->open(d, rest);
    if (!h)
        return nullptr;
    return new fs_file {d, h};
}

bool fs_read(fs_file *f, void *buf, uint32_t len, uint32_t *got)
{
    if (!f)
        return false;
    // Drivers can always write the count, even when the caller passes null.
    uint32_t dummy;
    return f->drv->read(f->drv, f->handle, buf, len, got ? got : &dummy);
}

bool fs_seek(fs_file *f, int64_t pos, fs_whence whence)
{
    return f && f->drv->seek && f->drv->seek(f->drv, f->handle, pos, whence);
}

bool fs_tell(fs_file *f, uint32_t *pos)
{
    return f && f->drv->tell && f->drv->tell(f->drv, f->handle, pos);
}

bool fs_size(fs_file *f, uint32_t *size)
{
    uint32_t here;
    // Records the position, seeks to the end to read the size, then returns to the recorded place;
    // a driver without seek or tell fails here.
    if (!fs_tell(f, &here) || !fs_seek(f, 0, fs_whence::end) || !fs_tell(f, size))
        return false;
    return fs_seek(f, here, fs_whence::set);
}

void fs_close(fs_file *f)
{
    if (!f)
        return;
    f->drv->close(f->drv, f->handle);
    delete f;
}

uint8_t *fs_read_all(const char *path, size_t *size)
{
    fs_file *f = fs_open(path);
    if (!f)
        return nullptr;
    uint32_t n = 0;
    uint8_t *buf = nullptr;
    if (fs_size(f, &n)) {
        // At least one byte, so an empty file still yields a non-null buffer.
        buf = (uint8_t *)malloc(n ? n : 1);
        uint32_t got = 0;
        if (buf && (!fs_read(f, buf, n, &got) || got != n)) {
            free(buf);
            buf = nullptr;
        }
    } else {
        // No seeking: read in chunks.
        size_t cap = 0, len = 0;
        for (;;) {
            // Keeps 4096 free bytes before each read: capacity starts at 8192 and doubles, e.g.
            // reaching len 8192 grows it to 16384.
            if (len + 4096 > cap) {
                cap = cap ? cap * 2 : 8192;
                uint8_t *nb = (uint8_t *)realloc(buf, cap);
                if (!nb) {
                    free(buf);
                    buf = nullptr;
                    break;
                }
                buf = nb;
            }
            uint32_t got = 0;
            if (!fs_read(f, buf + len, 4096, &got)) {
                free(buf);
                buf = nullptr;
                break;
            }
            len += got;
            // A short read is taken as end of file.
            if (got < 4096)
                break;
        }
        n = (uint32_t)len;
    }
    fs_close(f);
    // *size is written only on success.
    if (buf && size)
        *size = n;
    return buf;
}

fs_dir *fs_dir_open(const char *path)
{
    if (!path)
        return nullptr;
    const char *rest;
    fs_driver *d = route(path, &rest);
    // A driver without directory support gives null.
    if (!d->dir_open)
        return nullptr;
    void *h = d->dir_open(d, rest);
    if (!h)
        return nullptr;
    return new fs_dir {d, h};
}

bool fs_dir_read(fs_dir *d, char *name, uint32_t size)
{
    return d && d->drv->dir_read && d->drv->dir_read(d->drv, d->handle, name, size);
}

void fs_dir_close(fs_dir *d)
{
    if (!d)
        return;
    if (d->drv->dir_close)
        d->drv->dir_close(d->drv, d->handle);
    delete d;
}

} // namespace gui
