// Resource paths, the FreeType file functions, the font search, the channel icon list and
// decoding images from the disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "gui/display.h"
#include "gui/font.h"
#include "gui/fs.h"
#include "gui/image.h"
#include "gui/style.h"
#include "platform/resdisk.h"
#include "tests/resdisk/helpers.h"

using namespace resdisk_test;
namespace fs = std::filesystem;

namespace {

// A disk image made by mkresdisk from files named in a list (contents are their names).
std::vector<uint8_t> image_with(const std::vector<std::string> &files)
{
    // Every call makes a fresh mkdtemp folder, so files from one case never show up in the image
    // of another.
    std::string dir = temp_dir() + "/disk";
    for (auto &f : files) {
        fs::path p = fs::path(dir) / f;
        fs::create_directories(p.parent_path());
        write_file(p.string(), std::vector<uint8_t>(f.begin(), f.end()));
    }
    // This runs after the loop as well, so an empty list still gives mkresdisk an existing, empty
    // folder.
    fs::create_directories(dir);
    return image_from_folder(dir);
}

struct ResdiskTest : testing::Test {
    void SetUp() override
    {
        // Caches are cleared on both sides of each test, so a font or icon list found on one
        // test's image is not reused with the next image.
        resdisk_reset_caches();
        resdisk_register_drive();
    }
    void TearDown() override { resdisk_reset_caches(); }
};

} // namespace

// res_path returns the same buffer on every call, so the second call overwrites the text that a
// points to.
TEST_F(ResdiskTest, ResPathPrefixesDriveZeroInOneSharedBuffer)
{
    const char *a = res_path("res/common/img_back.png");
    EXPECT_STREQ(a, "0:res/common/img_back.png");
    const char *b = res_path("x");
    EXPECT_EQ(a, b);
    EXPECT_STREQ(b, "0:x");
}

TEST_F(ResdiskTest, FtFopenModes)
{
    // Writes in this test change only the copy held by m, never the built-in image.
    mounted_image m(builtin_copy());
    ASSERT_EQ(m.mount_result, fat_ok);
    struct {
        const char *path;
        const char *mode;
        bool opens, can_read, can_write;
    } cases[] = {
        {"0:res/png_icon_back.png", "r", true, true, false},
        {"0:res/png_icon_back.png", "rb", true, true, false},
        {"res/png_icon_back.png", "rb", true, true, false}, // no drive prefix
        {"0:res/png_icon_back.png", "r+", true, true, true},
        {"0:res/png_icon_back.png", "rb+", true, true, true},
        {"0:res/missing.png", "r", false, false, false},
        {"0:res/png_icon_back.png", "x", false, false, false},
        {"0:res/png_icon_back.png", "", false, false, false},
        {"0:res/new file.txt", "w", true, false, true},
        {"0:res/new file.txt", "wb+", true, true, true},
        {"0:res/appended.txt", "a", true, false, true},
        {"0:", "r", false, false, false},
    };
    for (auto &c : cases) {
        ft_file *f = ft_fopen(c.path, c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << c.path << " " << c.mode;
        if (!f)
            continue;
        fat_file *ff = reinterpret_cast<fat_file *>(f); // ft_file is the FAT layer's file object
        uint8_t byte = 0;
        uint32_t n = 0;
        // Only fat_refused counts as "cannot read"; hitting the end of a just-created file is
        // still a permitted read.
        EXPECT_EQ(fat_file_read(*ff, &byte, 1, &n) != fat_refused, c.can_read)
            << c.path << " " << c.mode;
        // Rewind so the test write lands at offset 0 for every mode except "a", which writes at
        // the end.
        ft_fseek(f, 0, 0);
        EXPECT_EQ(fat_file_write(*ff, "z", 1, &n) == fat_ok && n == 1, c.can_write)
            << c.path << " " << c.mode;
        EXPECT_EQ(ft_fclose(f), 0);
    }
    // "a" writes at the end of what is there.
    for (int i = 0; i < 2; i++) {
        ft_file *f = ft_fopen("0:res/appended.txt", "a");
        ASSERT_NE(f, nullptr);
        fat_file_write(*reinterpret_cast<fat_file *>(f), "ab", 2, nullptr);
        ft_fclose(f);
    }
    std::vector<uint8_t> got;
    ASSERT_TRUE(fat_read_all("0:res/appended.txt", &got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "zabab");
    // A null file is reported with fat_bad_object instead of the 0 that a successful close
    // returns.
    EXPECT_EQ(ft_fclose(nullptr), fat_bad_object);
}

TEST_F(ResdiskTest, FtReadSeekTell)
{
    mounted_image m(builtin_copy());
    std::vector<uint8_t> want;
    // The reference bytes come from the source checkout, so source_dir() has to point at it.
    ASSERT_TRUE(read_file(source_dir() + "/assets/disk/res/png_icon_back.png", &want));
    long size = long(want.size());
    ft_file *f = ft_fopen("0:res/png_icon_back.png", "rb");
    ASSERT_NE(f, nullptr);
    uint8_t buf[64];
    // Three items of 4 bytes move the position by 12, which ftell then reports.
    EXPECT_EQ(ft_fread(buf, 4, 3, f), 3u); // counts of size, not bytes
    EXPECT_EQ(ft_ftell(f), 12);
    EXPECT_EQ(std::memcmp(buf, want.data(), 12), 0);
    // Origins 0, 1 and 2 act as start, current and end: 10, then 10 + 5 = 15, then size - 4.
    EXPECT_EQ(ft_fseek(f, 10, 0), 10);
    EXPECT_EQ(ft_fseek(f, 5, 1), 15);
    EXPECT_EQ(ft_fseek(f, -4, 2), size - 4);
    EXPECT_EQ(ft_fseek(f, 100, 7), size - 4); // an unknown origin does not move
    // With 4 bytes left, a second 3-byte item cannot be completed, so the count returned is 1.
    EXPECT_EQ(ft_fread(buf, 3, 2, f), 1u);    // 4 bytes left: one whole item of 3
    EXPECT_EQ(ft_fread(buf, 0, 5, f), 0u);
    // A negative absolute offset stops at 0 and one past the end stops at size; neither call
    // fails.
    EXPECT_EQ(ft_fseek(f, -5, 0), 0);
    EXPECT_EQ(ft_fseek(f, size + 50, 0), size); // a read-only file ends where it ends
    ft_fclose(f);
}

TEST_F(ResdiskTest, FontFileIsTheFirstTtfOfTheFontFolder)
{
    {
        mounted_image m(builtin_copy());
        EXPECT_STREQ(font_file_path(), "0:font/kl57_ui.ttf");
    }
    struct {
        std::vector<std::string> files;
        const char *want;
    } cases[] = {
        {{"font/ttf", "font/Ui.TTF"},
         "0:font/Ui.TTF"}, // capitals match, a name without dot does not
        {{"font/ttf", "font/readme.txt"}, ""},
        {{"font/a.ttf.bak", "font/B.ttf"}, "0:font/B.ttf"},         // the last dot counts
        {{"font/sub.ttf/inner.txt", "font/z.ttf"}, "0:font/z.ttf"}, // folders are skipped
        {{"res/x.png"}, ""},                                        // no font folder
    };
    // Each case mounts its own image; the cases show that the .ttf match ignores case, uses the
    // last dot, skips folders and gives an empty string when there is no match.
    for (auto &c : cases) {
        mounted_image m(image_with(c.files));
        ASSERT_EQ(m.mount_result, fat_ok);
        EXPECT_STREQ(font_file_path(), c.want) << c.files[0];
    }
}

TEST_F(ResdiskTest, FontsComeFromTheDiskAndFallBackToTheScreenFont)
{
    mounted_image m(builtin_copy());
    // The fonts are cached by pixel size, so asking for 16 twice returns the same object.
    const gui::font *f16 = font_get(16);
    ASSERT_NE(f16, nullptr);
    EXPECT_EQ(font_get(16), f16); // cached
    EXPECT_EQ(gui::font_px(f16), 16);
    EXPECT_GT(gui::glyph_advance(f16, U'页'), 10);
    EXPECT_GT(gui::glyph_advance(f16, 0xF00D), 0);
    // Sizes 0, 65 and -1 all give one shared fallback that is not the 16 px disk font.
    const gui::font *fallback = font_get(0);
    EXPECT_NE(fallback, f16);
    EXPECT_EQ(font_get(65), fallback);
    EXPECT_EQ(font_get(-1), fallback);
    fonts_create();
    // Entry i is 10 + 2i pixels high: entry 0 is 10 px and entry 5 is 20 px.
    for (int i = 0; i < font_table_count; i++) {
        ASSERT_NE(font_table[i], nullptr);
        EXPECT_EQ(gui::font_px(font_table[i]), 10 + 2 * i);
    }
    EXPECT_EQ(gui::font_px(font_large), 30);
}

TEST_F(ResdiskTest, NoFontFileMeansTheScreenFont)
{
    mounted_image m(image_with({"res/x.png"}));
    // Both sizes give the screen font: a real font, not two null pointers.
    gui::obj *scr = gui::screen_active();
    // The expected font is the active screen's text font, or the toolkit default when there is no
    // screen.
    const gui::font *screen = scr ? gui::get_text_font(scr) : nullptr;
    if (!screen)
        screen = gui::font_default();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(font_get(16), screen);
    EXPECT_EQ(font_get(0), screen);
    EXPECT_GT(gui::font_px(font_get(16)), 0);
}

TEST_F(ResdiskTest, ChannelIconsAreSortedAndOutOfRangeIsBlank)
{
    mounted_image m(builtin_copy());
    ch_icons_load();
    // 60 names in strcmp order; "!BLANK.PNG" is first because '!' sorts before the digits.
    ASSERT_EQ(ch_icons_count(), 60);
    EXPECT_STREQ(ch_icon_name(0), "!BLANK.PNG");
    EXPECT_STREQ(ch_icon_name(1), "01.消除_Clear.png");
    EXPECT_STREQ(ch_icon_name(13), "13.底鼓(大鼓)_Kick.png");
    EXPECT_STREQ(ch_icon_name(59), "59.右_Right.png");
    for (int i = 1; i < 60; i++)
        EXPECT_LT(std::strcmp(ch_icon_name(i - 1), ch_icon_name(i)), 0);
    EXPECT_STREQ(ch_icon_path(5), "0:res/ch_icons/05.男声_Male.png");
    // Indexes outside 0..59 give the lower-case blank path rather than failing.
    EXPECT_STREQ(ch_icon_path(-1), "0:res/ch_icons/!blank.png");
    EXPECT_STREQ(ch_icon_path(60), "0:res/ch_icons/!blank.png");
    // The lower-case blank path still finds the file.
    gui::fs_file *f = gui::fs_open(ch_icon_path(60));
    EXPECT_NE(f, nullptr);
    gui::fs_close(f);
}

TEST_F(ResdiskTest, ChannelIconListKeepsOnlyPngAndIsEmptyWithoutTheFolder)
{
    {
        mounted_image m(
            image_with({"res/ch_icons/b.PNG", "res/ch_icons/a.png", "res/ch_icons/c.gif",
                        "res/ch_icons/png", "res/ch_icons/sub.png/x.txt"}));
        // Only names ending in .png in any case are kept: c.gif, the bare "png" and the folder
        // sub.png are dropped, and a.png sorts before b.PNG.
        ch_icons_load();
        ASSERT_EQ(ch_icons_count(), 2);
        EXPECT_STREQ(ch_icon_name(0), "a.png");
        EXPECT_STREQ(ch_icon_name(1), "b.PNG");
    }
    // Cleared here so the second load starts from an empty list rather than the two names just
    // loaded.
    resdisk_reset_caches();
    mounted_image m(image_with({"res/x.png"}));
    ch_icons_load();
    EXPECT_EQ(ch_icons_count(), 0);
    EXPECT_STREQ(ch_icon_path(0), "0:res/ch_icons/!blank.png");
}

TEST_F(ResdiskTest, ImagesDecodeToMemory)
{
    mounted_image m(builtin_copy());
    gui::image *body = img_load_decoded("0:res/media/img_disc_body.png");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->header.w, 220);
    EXPECT_EQ(body->header.h, 220);
    // owns_data marks the pixel buffer as belonging to the image, so image_free releases it too.
    EXPECT_TRUE(body->owns_data);
    gui::image_free(body);
    // A GIF and a missing file both give null from this decoder.
    EXPECT_EQ(img_load_decoded("0:res/common/img_loading.gif"), nullptr);
    EXPECT_EQ(img_load_decoded("0:res/media/nothing.png"), nullptr);
}
