// A damaged resource disk: the input overlays the start of the image (boot
// sector, tables, root directory, first clusters). Mounting, listing every
// directory, reading every file and writing a new one must stay safe whatever
// the structures say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/disk.h"
#include "platform/fat12.h"

// The built-in image is not part of this program; only attached images are used.
extern "C" {
uint8_t kl57_resdisk_start[1];
uint8_t kl57_resdisk_end[1];
}

namespace {

uint8_t image[disk_image_bytes];
uint8_t buffer[4096];

void check_entry(const fat_dirent &e)
{
    if (!std::memchr(e.name, 0, sizeof e.name) ||
        !std::memchr(e.short_name, 0, sizeof e.short_name))
        std::abort();
}

void read_file(const char *path, const fat_dirent &e)
{
    fat_file f;
    if (fat_file_open(f, path, fat_mode_read) != fat_ok)
        return;
    uint32_t total = 0;
    // At most 256 KiB per file: a damaged chain may be long.
    for (int i = 0; i < 64; i++) {
        uint32_t done = 0;
        if (fat_file_read(f, buffer, sizeof buffer, &done) != fat_ok || done == 0)
            break;
        if (done > sizeof buffer)
            std::abort();
        total += done;
        if (total > fat_file_size(f) || fat_file_tell(f) > fat_file_size(f))
            std::abort();
    }
    (void)e;
    fat_file_close(f);
}

void walk(const char *dir, int depth)
{
    fat_dir d;
    if (fat_dir_open(d, dir) != fat_ok)
        return;
    fat_dirent e;
    for (int n = 0; n < 256 && fat_dir_next(d, e) == fat_ok && e.name[0]; n++) {
        check_entry(e);
        if (std::strcmp(e.name, ".") == 0 || std::strcmp(e.name, "..") == 0)
            continue;
        char path[1024];
        std::snprintf(path, sizeof path, depth ? "%s/%s" : "%s%s", dir, e.name);
        if (e.attr & fat_attr_dir) {
            if (depth < 4)
                walk(path, depth + 1);
        } else {
            read_file(path, e);
        }
    }
    fat_dir_close(d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > sizeof image)
        size = sizeof image;
    std::memset(image, 0, sizeof image);
    std::memcpy(image, data, size);
    disk_attach(image, sizeof image);
    if (fat_mount("0:") != fat_ok)
        return 0;
    walk("0:", 0);
    fat_dirent st;
    fat_stat("0:res/common", st);
    uint32_t free_clusters, cluster_bytes;
    fat_free_space(&free_clusters, &cluster_bytes);

    fat_file f;
    if (fat_file_open(f, "0:fuzz.txt", fat_mode_write | fat_mode_create | fat_mode_truncate) ==
        fat_ok) {
        std::memset(buffer, 'x', sizeof buffer);
        uint32_t done = 0;
        fat_file_write(f, buffer, 3000, &done);
        if (done > 3000)
            std::abort();
        fat_file_close(f);
    }
    fat_make_dir("0:new");
    fat_unmount();
    return 0;
}
