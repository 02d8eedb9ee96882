// Real FAT tools against our image and our writer, and our reader against what mtools wrote.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/resdisk/helpers.h"

using namespace resdisk_test;

namespace {

// Prefixed to every mtools command so that names are handled as UTF-8 and long (VFAT) names are
// used.
const char *utf8_env = "LC_ALL=C.UTF-8 MTOOLS_NO_VFAT=0";

// Checks only for fsck.fat, mtype and mcopy; the tests skip when any of them is absent.
bool tools_present() { return have_tool("fsck.fat") && have_tool("mtype") && have_tool("mcopy"); }

// Saves an image and its partition (from sector 1) as files in dir.
void save_image(const std::vector<uint8_t> &img, const std::string &dir, std::string *image,
                std::string *part)
{
    *image = dir + "/disk.img";
    *part = dir + "/part.img";
    // The whole image is for mtools, which reaches the partition through the "@@512" offset. The
    // partition alone is for fsck.fat and starts at byte 512, where the MBR places sector 1.
    ASSERT_TRUE(write_file(*image, img));
    ASSERT_TRUE(write_file(*part, std::vector<uint8_t>(img.begin() + 512, img.end())));
}

void expect_fsck_clean(const std::string &part)
{
    std::string out;
    // -n checks without changing anything. A clean result needs exit code 0 and none of these
    // words, which fsck.fat prints when it finds or would fix damage.
    int rc = run("fsck.fat -n '" + part + "'", &out);
    EXPECT_EQ(rc, 0) << out;
    for (const char *bad :
         {"invalid", "Invalid", "differ", "lost", "Lost", "fix", "Fix", "free cluster", "marked"})
        EXPECT_EQ(out.find(bad), std::string::npos) << out;
}

std::string mtype(const std::string &image, const std::string &path)
{
    std::string out;
    // mtype writes the file to stdout, so the captured output is the file's bytes; "::" names the
    // image's drive.
    EXPECT_EQ(run(std::string(utf8_env) + " mtype -i '" + image + "@@512' '::" + path + "'", &out),
              0)
        << out;
    return out;
}

} // namespace

TEST(FatTools, FsckAndMtoolsAcceptTheBuiltImage)
{
    if (!tools_present())
        GTEST_SKIP() << "dosfstools or mtools missing";
    std::string dir = temp_dir(), image, part;
    save_image(builtin_copy(), dir, &image, &part);
    expect_fsck_clean(part);
    std::string out;
    // mdir -/ lists recursively, so one listing covers upper-case folders and long names inside
    // subfolders.
    ASSERT_EQ(run(std::string(utf8_env) + " mdir -/ -i '" + image + "@@512' ::", &out), 0) << out;
    for (const char *want :
         {"FONT", "CH_ICONS", "kl57_ui.ttf", "01.消除_Clear.png", "13.底鼓(大鼓)_Kick.png",
          "img_slider_orange.png", "png_icon_wifi_disconn.png", "img_loading.gif"})
        EXPECT_NE(out.find(want), std::string::npos) << want;
    std::vector<uint8_t> src;
    ASSERT_TRUE(read_file(source_dir() + "/assets/disk/res/ch_icons/59.右_Right.png", &src));
    // mtools must read this long Chinese-named file back byte for byte equal to its source.
    std::string got = mtype(image, "/res/ch_icons/59.右_Right.png");
    EXPECT_TRUE(std::vector<uint8_t>(got.begin(), got.end()) == src);
}

TEST(FatTools, OurReaderReadsWhatMtoolsWrote)
{
    if (!tools_present())
        GTEST_SKIP() << "dosfstools or mtools missing";
    std::string dir = temp_dir(), image, part;
    save_image(builtin_copy(), dir, &image, &part);
    // Files of awkward sizes and names, a folder large enough to span clusters, and
    // deleted entries between live ones.
    std::map<std::string, std::vector<uint8_t>> files = {
        {"empty.bin", {}},
        {"one byte.txt", pattern(1, 1)},
        {"Exactly One Cluster.dat", pattern(1024, 2)},
        {"one more than a cluster.dat", pattern(1025, 3)},
        {"大文件_Large file with a long name.bin", pattern(150000, 4)},
        {"MiXeD.CaSe", pattern(700, 5)},
        {"UPPER.TXT", pattern(10, 6)},
    };
    // Sizes 0, 1, 1024 and 1025 hit the empty file and both sides of a 1024-byte cluster, while
    // 150000 spans many clusters. "MiXeD.CaSe" needs a long name to keep its case, while
    // "UPPER.TXT" fits a short one. mmd gets the parent before the child.
    std::string cmds = std::string(utf8_env) + " mmd -i '" + image + "@@512' ::/new ::/new/deeper";
    ASSERT_EQ(run(cmds), 0);
    int k = 0;
    for (auto &[name, bytes] : files) {
        // The local copies get plain numbered names, so only the target names inside the image
        // carry spaces and Chinese.
        std::string local = dir + "/f" + std::to_string(k++);
        ASSERT_TRUE(write_file(local, bytes));
        std::string out;
        ASSERT_EQ(run(std::string(utf8_env) + " mcopy -i '" + image + "@@512' '" + local +
                          "' '::/new/deeper/" + name + "'",
                      &out),
                  0)
            << out;
    }
    // Each name like "note number 10.txt" takes two long-name records plus its short one. So 40
    // notes need about 120 records of 32 bytes, more than the 32 that fit a 1024-byte cluster, and
    // the folder spans clusters. The note sizes are i*37 bytes.
    for (int i = 0; i < 40; i++) {
        std::string local = dir + "/n" + std::to_string(i);
        ASSERT_TRUE(write_file(local, pattern(size_t(i * 37), uint32_t(100 + i))));
        std::string name = "note number " + std::to_string(i) + ".txt";
        ASSERT_EQ(run(std::string(utf8_env) + " mcopy -i '" + image + "@@512' '" + local +
                      "' '::/new/" + name + "'"),
                  0);
    }
    // Deletes notes 0, 3, ..., 39 (14 files), leaving deleted records between live ones.
    for (int i = 0; i < 40; i += 3)
        ASSERT_EQ(run(std::string(utf8_env) + " mdel -i '" + image + "@@512' '::/new/note number " +
                      std::to_string(i) + ".txt'"),
                  0);
    std::vector<uint8_t> img;
    ASSERT_TRUE(read_file(image, &img));
    // The changed image is read back and saved again, so the partition file fsck sees holds what
    // mtools wrote.
    save_image(img, dir, &image, &part);
    expect_fsck_clean(part);

    mounted_image m(img);
    ASSERT_EQ(m.mount_result, fat_ok);
    for (auto &[name, bytes] : files) {
        std::vector<uint8_t> got;
        // "NEW/Deeper" differs in case from what mmd created, so the lookup must fold case.
        std::string path = "0:NEW/Deeper/" + name;
        ASSERT_TRUE(fat_read_all(path.c_str(), &got)) << name;
        EXPECT_TRUE(got == bytes) << name;
    }
    fat_dir d;
    ASSERT_EQ(fat_dir_open(d, "0:new"), fat_ok);
    fat_dirent e;
    int live = 0;
    while (fat_dir_next(d, e) == fat_ok && e.name[0]) {
        if (e.attr & fat_attr_dir)
            continue;
        // "note number " is 12 characters, so the rest starts with the number and stoi stops at
        // ".txt".
        int i = std::stoi(std::string(e.name).substr(12));
        EXPECT_NE(i % 3, 0) << e.name;
        std::vector<uint8_t> got;
        ASSERT_TRUE(fat_read_all((std::string("0:new/") + e.name).c_str(), &got));
        EXPECT_TRUE(got == pattern(size_t(i * 37), uint32_t(100 + i))) << e.name;
        live++;
    }
    // 40 notes minus the 14 deleted.
    EXPECT_EQ(live, 40 - 14);
}

// Our writer: folders, long and Chinese names, growing and shrinking files, a full disk.
TEST(FatTools, WhatOurWriterWroteIsCleanForFsckAndMtools)
{
    if (!tools_present())
        GTEST_SKIP() << "dosfstools or mtools missing";
    mounted_image m(builtin_copy());
    ASSERT_EQ(m.mount_result, fat_ok);
    ASSERT_EQ(fat_make_dir("0:saved"), fat_ok);
    // Folder names are compared without case, so the upper-case name counts as taken.
    EXPECT_EQ(fat_make_dir("0:SAVED"), fat_exists);
    auto put = [](const std::string &path, const std::vector<uint8_t> &bytes, uint8_t mode) {
        fat_file f;
        ASSERT_EQ(fat_file_open(f, path.c_str(), mode), fat_ok) << path;
        uint32_t n = 0;
        ASSERT_EQ(fat_file_write(f, bytes.data(), uint32_t(bytes.size()), &n), fat_ok) << path;
        ASSERT_EQ(n, bytes.size());
        ASSERT_EQ(fat_file_close(f), fat_ok);
    };
    const uint8_t create = fat_mode_write | fat_mode_create | fat_mode_truncate;
    put("0:saved/场景 scene 1.scn", pattern(5000, 1), create);
    // Rewriting with truncate shrinks the file from 5000 to 300 bytes, so the clusters it gives
    // back are checked by fsck too.
    put("0:saved/场景 scene 1.scn", pattern(300, 2), create); // truncated and rewritten
    put("0:saved/log.txt", pattern(100, 3), create);
    // Append mode adds 2000 bytes after the first 100, giving a 2100-byte file.
    put("0:saved/log.txt", pattern(2000, 4), fat_mode_write | fat_mode_append);
    // Fifty long-named files of sizes 0 to 49 bytes go into one folder.
    for (int i = 0; i < 50; i++)
        put("0:saved/many files " + std::to_string(i) + ".bin", pattern(size_t(i), uint32_t(i)),
            create);
    {
        fat_file f;
        ASSERT_EQ(fat_file_open(f, "0:saved/sparse.bin", create | fat_mode_read), fat_ok);
        // Unlike the read-only case, seeking past the end of a writable file extends it, here to
        // 3000 zero bytes.
        ASSERT_EQ(fat_file_seek(f, 3000), fat_ok); // grows with zeros
        EXPECT_EQ(fat_file_size(f), 3000u);
        ASSERT_EQ(fat_file_close(f), fat_ok);
    }
    // The root holds 512 records; creating past them is refused.
    fat_result r = fat_ok;
    // Names like "D17" fit one short record each. The root's 512 records, some already held by
    // FONT, RES and saved, run out before 600, and the loop stops at the first failure.
    for (int i = 0; i < 600 && r == fat_ok; i++)
        r = fat_make_dir(("0:D" + std::to_string(i)).c_str());
    EXPECT_NE(r, fat_ok);
    // Fill the disk: the write stops with an error and the volume stays consistent.
    {
        fat_file f;
        ASSERT_EQ(fat_file_open(f, "0:saved/filler.bin", create), fat_ok);
        // 64 chunks of 64 KiB make 4 MiB, more than the 2.5 MiB image, so the disk fills before
        // the loop ends.
        std::vector<uint8_t> chunk = pattern(64 * 1024, 9);
        fat_result r = fat_ok;
        for (int i = 0; i < 64 && r == fat_ok; i++)
            r = fat_file_write(f, chunk.data(), uint32_t(chunk.size()), nullptr);
        EXPECT_EQ(r, fat_refused);
        fat_file_close(f);
        // Starts at 1, so a call that leaves the value untouched fails the check. Null is passed
        // for the cluster size, which is not needed here.
        uint32_t free_clusters = 1;
        fat_free_space(&free_clusters, nullptr);
        EXPECT_EQ(free_clusters, 0u);
    }
    // The volume is unmounted before its bytes are saved, so the tools see it as the writer leaves
    // it.
    fat_unmount();

    std::string dir = temp_dir(), image, part;
    // m.bytes is the image our writer changed in place.
    save_image(m.bytes, dir, &image, &part);
    expect_fsck_clean(part);
    std::string got = mtype(image, "/saved/场景 scene 1.scn");
    EXPECT_TRUE(std::vector<uint8_t>(got.begin(), got.end()) == pattern(300, 2));
    // The expected log is the first 100 bytes followed by the 2000 appended ones.
    std::vector<uint8_t> log = pattern(100, 3), tail = pattern(2000, 4);
    log.insert(log.end(), tail.begin(), tail.end());
    got = mtype(image, "/saved/log.txt");
    EXPECT_TRUE(std::vector<uint8_t>(got.begin(), got.end()) == log);
    got = mtype(image, "/saved/many files 49.bin");
    EXPECT_TRUE(std::vector<uint8_t>(got.begin(), got.end()) == pattern(49, 49));
    got = mtype(image, "/saved/sparse.bin");
    // The region grown by the seek reads back as zeros.
    EXPECT_EQ(got, std::string(3000, '\0'));
}
