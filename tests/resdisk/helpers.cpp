/*
 * Test helpers that swap the disk layer between the built-in image and byte buffers owned by a
 * test, create temporary folders and files, run shell commands, build images with the mkresdisk
 * tool and read whole files through the FAT layer. mounted_image keeps its bytes alive for as long
 * as they are attached, and its destructor unmounts before the built-in image is attached again.
 * pattern gives repeatable pseudo-random file contents from a seed.
 */
#include "tests/resdisk/helpers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace resdisk_test {

std::vector<uint8_t> builtin_copy()
{
    // Attaching the built-in image first makes disk_image() describe it even while a test image is
    // attached.
    disk_attach_builtin();
    return std::vector<uint8_t>(disk_image(), disk_image() + disk_image_size());
}

mounted_image::mounted_image(std::vector<uint8_t> image)
    : bytes(std::move(image))
{
    // Unmount first so that no earlier mount stays on a disk that is about to be replaced.
    fat_unmount();
    disk_attach(bytes.data(), bytes.size());
    // The result is only stored; callers compare it with fat_ok themselves.
    mount_result = fat_mount("0:");
}

mounted_image::~mounted_image()
{
    fat_unmount();
    disk_attach_builtin();
}

std::string temp_dir()
{
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, and mkdtemp replaces the six X's in place,
    // which is why the template is copied into a writable, NUL-terminated buffer.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/resdisk_test.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        return "";
    return buf.data();
}

std::string source_dir()
{
    const char *s = std::getenv("KL57_SOURCE_DIR");
    return s && *s ? s : KL57_SOURCE_DIR_DEFAULT;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The stream's state after the write is false if either the open or the write failed; an empty
    // vector writes nothing but still truncates the file.
    return bool(
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size())));
}

bool read_file(const std::string &path, std::vector<uint8_t> *bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int run(const std::string &cmd, std::string *out)
{
    // Standard error is redirected into the pipe, so the captured text holds both streams in the
    // order they arrive.
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int status = pclose(p);
    if (out)
        *out = text;
    // Gives -1 when popen fails or the command did not exit normally, for example when it was
    // killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_tool(const char *name) { return run(std::string("command -v ") + name) == 0; }

std::vector<uint8_t> image_from_folder(const std::string &folder)
{
    std::string img = folder + ".img";
    std::vector<uint8_t> bytes;
    // The image is written next to the folder, so "/tmp/resdisk_test.ab12cd/disk" becomes
    // "/tmp/resdisk_test.ab12cd/disk.img".
    if (run(std::string("'") + KL57_MKRESDISK + "' '" + folder + "' '" + img + "'") != 0)
        return bytes;
    read_file(img, &bytes);
    return bytes;
}

bool fat_read_all(const char *path, std::vector<uint8_t> *out)
{
    fat_file f;
    if (fat_file_open(f, path, fat_mode_read) != fat_ok)
        return false;
    out->assign(fat_file_size(f), 0);
    uint32_t got = 0;
    fat_result r = fat_file_read(f, out->data(), uint32_t(out->size()), &got);
    fat_file_close(f);
    // A short read counts as failure, not only an error result.
    return r == fat_ok && got == out->size();
}

std::vector<uint8_t> pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> v(size);
    // For seed 0 the state starts at 1 rather than 0; from 0 the shift-and-xor steps would only
    // ever produce zeros.
    uint32_t x = seed * 2654435761u + 1;
    for (auto &b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return v;
}

} // namespace resdisk_test
