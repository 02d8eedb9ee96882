// The disk functions, the image layout and our FAT layer over the built-in image.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tests/resdisk/helpers.h"

using namespace resdisk_test;
namespace fs = std::filesystem;

namespace {

// Reads a little-endian 32-bit field of the image. The top byte is widened to uint32_t first, so
// shifting it by 24 cannot overflow a signed int.
uint32_t le32(const uint8_t *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

// Lists a folder as names, in the order fat_dir_next yields them, with folders given a leading
// slash. If the folder fails to open, the list is empty.
std::vector<std::string> listing(const char *path)
{
    std::vector<std::string> names;
    fat_dir d;
    if (fat_dir_open(d, path) != fat_ok)
        return names;
    fat_dirent e;
    // The loop ends on an error or on an entry whose name is empty, which marks the end of the
    // folder.
    while (fat_dir_next(d, e) == fat_ok && e.name[0])
        names.push_back(std::string(e.attr & fat_attr_dir ? "/" : "") + e.name);
    fat_dir_close(d);
    return names;
}

} // namespace

TEST(Disk, ReadsAndWritesOnlyWholeSectorsOfDriveZero)
{
    mounted_image m(builtin_copy());
    uint8_t buf[2 * 512];
    // The image has 5120 sectors of 512 bytes, so 5119 is the last one. 5118+2 ends exactly at the
    // end and passes, while 5119+2 and 5120+1 reach past it. 0xFFFFFFFF+2 wraps to 1 in 32-bit
    // arithmetic and must still be refused, as must a count of zero and any drive but 0.
    struct {
        uint8_t drive;
        uint32_t sector, count;
        disk_result want;
    } cases[] = {
        {0, 0, 1, disk_ok},
        {0, 5119, 1, disk_ok},
        {0, 5118, 2, disk_ok},
        {0, 5120, 1, disk_param_error},
        {0, 5119, 2, disk_param_error},
        {0, 0xFFFFFFFF, 2, disk_param_error},
        {0, 0, 0, disk_param_error},
        {1, 0, 1, disk_param_error},
        {3, 0, 1, disk_param_error},
    };
    for (auto &c : cases) {
        EXPECT_EQ(disk_read(c.drive, buf, c.sector, c.count), c.want)
            << int(c.drive) << " " << c.sector << "+" << c.count;
        // Writes are held to the same bounds as reads, using the same buffer.
        EXPECT_EQ(disk_write(c.drive, buf, c.sector, c.count), c.want)
            << int(c.drive) << " " << c.sector << "+" << c.count;
    }
    // Writes land in the image.
    std::memset(buf, 0x5A, 512);
    // Sector 5000 starts at byte 5000*512 = 2560000 of the backing bytes, so any byte of that
    // sector, here byte 17, shows the write.
    ASSERT_EQ(disk_write(0, buf, 5000, 1), disk_ok);
    EXPECT_EQ(m.bytes[5000 * 512 + 17], 0x5A);
}

TEST(Disk, IoctlAnswersForDrivesZeroAndThree)
{
    disk_attach_builtin();
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    // Drive 3 answers the sector count even though reads and writes on it are refused above. Drive
    // 1 is refused, as is a command number outside the handled ones.
    EXPECT_EQ(disk_ioctl(3, disk_cmd_sector_count, &u32), disk_ok);
    EXPECT_EQ(u32, 5120u);
    EXPECT_EQ(disk_ioctl(0, disk_cmd_sector_size, &u16), disk_ok);
    EXPECT_EQ(u16, 512);
    EXPECT_EQ(disk_ioctl(0, disk_cmd_block_size, &u32), disk_ok);
    EXPECT_EQ(u32, 1u);
    EXPECT_EQ(disk_ioctl(0, disk_cmd_sync, nullptr), disk_ok);
    EXPECT_EQ(disk_ioctl(1, disk_cmd_sync, nullptr), disk_param_error);
    EXPECT_EQ(disk_ioctl(0, 9, &u32), disk_param_error);
    EXPECT_EQ(disk_initialize(1), disk_not_initialised);
}

TEST(Disk, ImageTooSmallIsReportedAndNothingMounts)
{
    std::vector<uint8_t> small = builtin_copy();
    // One sector short of the 5120 the layout needs: 5119*512 bytes.
    small.resize(5119 * 512);
    // Stdout is captured around the whole scope, so the error text is seen whether it is printed
    // while mounting, reading or tearing down the image.
    testing::internal::CaptureStdout();
    {
        mounted_image m(small);
        EXPECT_NE(m.mount_result, fat_ok);
        uint8_t buf[512];
        EXPECT_NE(disk_read(0, buf, 0, 1), disk_ok);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("RAMDISK ERROR!"), std::string::npos);
}

TEST(Image, HasThePartitionAndBootSectorValues)
{
    std::vector<uint8_t> img = builtin_copy();
    // 2621440 = 5120 sectors * 512 bytes.
    ASSERT_EQ(img.size(), 2621440u);
    const uint8_t *mbr = img.data();
    // The first MBR partition entry starts at byte 446: its type byte is at +4, its first sector
    // at +8 and its sector count at +12. So the partition covers sectors 1 to 5119.
    EXPECT_EQ(mbr[446 + 4], 0x01);
    EXPECT_EQ(le32(mbr + 446 + 8), 1u);
    EXPECT_EQ(le32(mbr + 446 + 12), 5119u);
    // The other three 16-byte entries have type 0, which leaves them unused.
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(mbr[446 + i * 16 + 4], 0) << "entry " << i;
    EXPECT_EQ(mbr[510], 0x55);
    EXPECT_EQ(mbr[511], 0xAA);
    // The FAT boot sector is sector 1, where the partition starts. Its fields are: bytes per
    // sector at 11, sectors per cluster at 13, reserved sectors at 14, number of FATs at 16, root
    // entries at 17, total sectors at 19, media byte at 21, sectors per FAT at 22, and the type
    // label at 54.
    const uint8_t *b = img.data() + 512;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b + 3), 8), "MSDOS5.0");
    EXPECT_EQ(le16(b + 11), 512);
    // Two sectors per cluster give the 1024-byte clusters the FAT tests expect.
    EXPECT_EQ(b[13], 2);
    EXPECT_EQ(le16(b + 14), 1);
    EXPECT_EQ(b[16], 2);
    EXPECT_EQ(le16(b + 17), 512);
    EXPECT_EQ(le16(b + 19), 5119);
    EXPECT_EQ(b[21], 0xF8);
    EXPECT_EQ(le16(b + 22), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b + 54), 8), "FAT12   ");
    EXPECT_EQ(b[510], 0x55);
    EXPECT_EQ(b[511], 0xAA);
}

TEST(Fat, ListsShortUpperCaseFoldersAndLongFileNames)
{
    mounted_image m(builtin_copy());
    ASSERT_EQ(m.mount_result, fat_ok);
    // The root holds just these two folders, and in this order.
    EXPECT_EQ(listing("0:"), (std::vector<std::string> {"/FONT", "/RES"}));
    std::vector<std::string> res = listing("0:res");
    for (const char *d : {"/ASSETS", "/CH_ICONS", "/COMMON", "/MEDIA", "/SETTING"})
        EXPECT_NE(std::find(res.begin(), res.end(), d), res.end()) << d;
    std::vector<std::string> icons = listing("0:res/ch_icons");
    // The channel icon folder has 60 entries. The names checked mix long names with Chinese and
    // parentheses, names with digits and a leading '!'.
    EXPECT_EQ(icons.size(), 60u);
    std::set<std::string> names(icons.begin(), icons.end());
    for (const char *n : {"!BLANK.PNG", "01.消除_Clear.png", "05.男声_Male.png",
                          "13.底鼓(大鼓)_Kick.png", "20.48V_Condenser.png", "59.右_Right.png"})
        EXPECT_TRUE(names.count(n)) << n;
    uint32_t free_clusters = 0, cluster = 0;
    ASSERT_EQ(fat_free_space(&free_clusters, &cluster), fat_ok);
    EXPECT_EQ(cluster, 1024u);
    // The free count depends on the assets, so it is only recorded, not checked.
    RecordProperty("free_clusters", int(free_clusters));
    std::printf("resource disk: %u free clusters of 1024 bytes\n", free_clusters);
}

TEST(Fat, LooksUpPathsIgnoringCase)
{
    mounted_image m(builtin_copy());
    struct {
        const char *path;
        fat_result want;
    } cases[] = {
        {"0:res/common/img_back.png", fat_ok},
        {"RES/COMMON/IMG_BACK.PNG", fat_ok},
        {"0:/res//Common/img_back.png", fat_ok},
        {"0:res/./common/../common/img_back.png", fat_ok},
        {"0:res/ch_icons/13.底鼓(大鼓)_KICK.PNG", fat_ok},
        {"0:res/ch_icons/!blank.png", fat_ok},
        {"0:res/common/img_back.pn", fat_not_found},
        {"0:res/nothing/img_back.png", fat_no_path},
        {"0:res/common/img_back.png/x", fat_no_path},
        {"1:res/common/img_back.png", fat_bad_drive},
        {"0:res/common", fat_refused},
    };
    // Lookups fold case in both short and long names, skip empty and "." segments and resolve
    // "..". A missing last part gives fat_not_found, while a missing or non-folder middle part
    // gives fat_no_path; opening a folder as a file is fat_refused.
    for (auto &c : cases) {
        fat_file f;
        EXPECT_EQ(fat_file_open(f, c.path, fat_mode_read), c.want) << c.path;
        // Only files that opened are closed, since most failing cases leave nothing open.
        if (f.open)
            fat_file_close(f);
    }
}

// Every file of the disk, read whole and in pieces after seeks, equals its source.
TEST(Fat, ReadsEveryAssetAsItIs)
{
    mounted_image m(builtin_copy());
    fs::path root = fs::path(source_dir()) / "assets" / "disk";
    int files = 0;
    for (auto &e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        files++;
        std::vector<uint8_t> want, got;
        ASSERT_TRUE(read_file(e.path().string(), &want));
        // Each source file maps to "0:" plus its path relative to assets/disk.
        std::string path = "0:" + fs::relative(e.path(), root).generic_string();
        ASSERT_TRUE(fat_read_all(path.c_str(), &got)) << path;
        ASSERT_TRUE(got == want) << path;
        fat_file f;
        ASSERT_EQ(fat_file_open(f, path.c_str(), fat_mode_read), fat_ok);
        // Offsets 1023 and 1024 sit around the first cluster boundary, so a 700-byte read from
        // 1023 crosses into the second cluster. Positions past the end of small files are skipped.
        for (uint32_t pos :
             {uint32_t(want.size() / 2), 1023u, 1024u, 0u, uint32_t(want.size() - 1)}) {
            if (pos >= want.size())
                continue;
            uint8_t buf[700];
            uint32_t n = 0;
            ASSERT_EQ(fat_file_seek(f, pos), fat_ok);
            ASSERT_EQ(fat_file_read(f, buf, sizeof buf, &n), fat_ok);
            // Near the end a read returns only what is left; for example, a 1500-byte file read
            // from 1499 gives 1 byte.
            ASSERT_EQ(n, std::min<uint32_t>(sizeof buf, uint32_t(want.size()) - pos));
            ASSERT_EQ(std::memcmp(buf, want.data() + pos, n), 0) << path << " at " << pos;
        }
        // A read-only file stops at its end.
        EXPECT_EQ(fat_file_seek(f, uint32_t(want.size()) + 100), fat_ok);
        // Seeking 100 bytes past the end of a file opened only for reading leaves the position at
        // its size.
        EXPECT_EQ(fat_file_tell(f), want.size());
        fat_file_close(f);
    }
    EXPECT_GT(files, 120);
}
