/*
 * Serves one in-memory image of 5120 sectors as drive 0: either the image linked into the program
 * or a buffer the caller attached. disk_attach and disk_attach_builtin only pick the source and
 * drop any accepted image. disk_initialize must run again before disk_read or disk_write can
 * succeed; until then they return disk_not_ready. Reads and writes copy whole sectors to and from
 * that memory, so writes change it in place.
 */
#include "platform/disk.h"

#include <cstdio>
#include <cstring>

// The image built from assets/ at build time (tools/), in a writable section.
extern "C" uint8_t kl57_resdisk_start[];
extern "C" uint8_t kl57_resdisk_end[];

namespace {

uint8_t *g_attached = nullptr;
size_t g_attached_size = 0;
bool g_use_attached = false;
uint8_t *g_image = nullptr; // null until disk_initialize accepted the image

// The attached buffer is used while g_use_attached is set, even when it is null; disk_initialize
// then rejects it.
uint8_t *source() { return g_use_attached ? g_attached : kl57_resdisk_start; }

size_t source_size()
{
    return g_use_attached ? g_attached_size : size_t(kl57_resdisk_end - kl57_resdisk_start);
}

// The test is written as count <= total - sector so that sector + count cannot wrap. With 5120
// sectors, sector 5119 passes with count 1 and fails with count 2; count 0 is always refused.
bool range_ok(uint32_t sector, uint32_t count)
{
    return count > 0 && sector < disk_sector_count && count <= disk_sector_count - sector;
}

} // namespace

void disk_attach(uint8_t *image, size_t size)
{
    g_attached = image;
    g_attached_size = size;
    g_use_attached = true;
    g_image = nullptr;
}

void disk_attach_builtin()
{
    g_use_attached = false;
    g_image = nullptr;
}

uint8_t *disk_image() { return source(); }
size_t disk_image_size() { return source_size(); }

uint8_t disk_initialize(uint8_t drive)
{
    if (drive != 0)
        return disk_not_initialised;
    // A short image is dropped, not clamped, so every later read and write returns disk_not_ready
    // even though 0 (ready) is returned.
    if (source() == nullptr || source_size() < disk_image_bytes) {
        std::printf("RAMDISK ERROR!\n");
        g_image = nullptr;
    } else {
        g_image = source();
    }
    return 0;
}

disk_result disk_read(uint8_t drive, uint8_t *buffer, uint32_t sector, uint32_t count)
{
    if (drive != 0 || buffer == nullptr || !range_ok(sector, count))
        return disk_param_error;
    if (g_image == nullptr)
        return disk_not_ready;
    std::memcpy(buffer, g_image + size_t(sector) * disk_sector_size,
                size_t(count) * disk_sector_size);
    return disk_ok;
}

disk_result disk_write(uint8_t drive, const uint8_t *buffer, uint32_t sector, uint32_t count)
{
    if (drive != 0 || buffer == nullptr || !range_ok(sector, count))
        return disk_param_error;
    if (g_image == nullptr)
        return disk_not_ready;
    std::memcpy(g_image + size_t(sector) * disk_sector_size, buffer,
                size_t(count) * disk_sector_size);
    return disk_ok;
}

disk_result disk_ioctl(uint8_t drive, uint8_t command, void *buffer)
{
    if (drive != 0 && drive != 3)
        return disk_param_error;
    switch (command) {
    // Nothing is buffered, so a sync has nothing to write.
    case disk_cmd_sync: return disk_ok;
    case disk_cmd_sector_count: {
        uint32_t v = disk_sector_count;
        if (buffer == nullptr)
            return disk_param_error;
        std::memcpy(buffer, &v, sizeof v);
        return disk_ok;
    }
    case disk_cmd_sector_size: {
        uint16_t v = disk_sector_size;
        if (buffer == nullptr)
            return disk_param_error;
        std::memcpy(buffer, &v, sizeof v);
        return disk_ok;
    }
    // The block size is sent as a 32-bit value and the sector size as 16 bits, so the caller's
    // buffer must match each command's width.
    case disk_cmd_block_size: {
        uint32_t v = 1;
        if (buffer == nullptr)
            return disk_param_error;
        std::memcpy(buffer, &v, sizeof v);
        return disk_ok;
    }
    default: return disk_param_error;
    }
}
