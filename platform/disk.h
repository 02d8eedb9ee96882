// The in-memory resource disk: 5120 sectors of 512 bytes, drive 0.
// The FAT layer reaches the disk only through these four functions.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t disk_sector_size = 512;
constexpr uint32_t disk_sector_count = 5120;
constexpr size_t disk_image_bytes = size_t(disk_sector_size) * disk_sector_count;

// Status bits returned by disk_initialize.
enum : uint8_t { disk_not_initialised = 0x01 };

enum disk_result : int {
    disk_ok = 0,
    disk_error = 1,
    disk_not_ready = 3,
    disk_param_error = 4,
};

enum disk_command : uint8_t {
    disk_cmd_sync = 0,
    disk_cmd_sector_count = 1,
    disk_cmd_sector_size = 2,
    disk_cmd_block_size = 3,
};

// Drive 0: checks the image size (prints "RAMDISK ERROR!" and drops the image when it is
// too small) and returns 0 (ready). Other drives: disk_not_initialised.
uint8_t disk_initialize(uint8_t drive);
disk_result disk_read(uint8_t drive, uint8_t *buffer, uint32_t sector, uint32_t count);
disk_result disk_write(uint8_t drive, const uint8_t *buffer, uint32_t sector, uint32_t count);
disk_result disk_ioctl(uint8_t drive, uint8_t command, void *buffer);

// The image served as drive 0: the one built into the program unless another was
// attached (tests attach their own). The memory stays the caller's.
void disk_attach(uint8_t *image, size_t size);
void disk_attach_builtin();
uint8_t *disk_image();
size_t disk_image_size();
