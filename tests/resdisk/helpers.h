// Shared pieces of the resource disk tests: images in memory and on disk, external tools.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/fat12.h"

namespace resdisk_test {

// A copy of the image built into the program.
std::vector<uint8_t> builtin_copy();

// Serves an image as drive 0 and mounts it while alive; afterwards the built-in image
// is attached again (not mounted).
struct mounted_image {
    std::vector<uint8_t> bytes;
    int mount_result;
    explicit mounted_image(std::vector<uint8_t> image);
    ~mounted_image();
};

std::string temp_dir();
std::string source_dir();
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes);
bool read_file(const std::string &path, std::vector<uint8_t> *bytes);
// Runs a shell command line built by the test from its own temporary paths; returns the
// exit status and fills out with standard output and error.
int run(const std::string &cmd, std::string *out = nullptr);
bool have_tool(const char *name);
// The image mkresdisk builds from a folder; empty when it fails.
std::vector<uint8_t> image_from_folder(const std::string &folder);
// Whole file through our FAT layer; false when it cannot be opened or read.
bool fat_read_all(const char *path, std::vector<uint8_t> *out);
std::vector<uint8_t> pattern(size_t size, uint32_t seed);

} // namespace resdisk_test
