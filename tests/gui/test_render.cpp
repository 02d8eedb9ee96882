// Invalidation, merged areas, idle behaviour, drawing order, and the file, image and text layers.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/gui/fixture.h"

using namespace gui;
using guitest::GuiTest;

namespace {
// Builds a solid rectangle with every theme style removed, so its only background is c at full
// cover and pixel checks see exactly that color.
obj *block(obj *parent, coord x, coord y, coord w, coord h, color c)
{
    obj *o = obj_create(parent);
    // Without this, a theme's background or border could change the pixels the tests compare.
    obj_remove_all_styles(o);
    obj_resize(o, w, h);
    obj_move_to(o, x, y);
    set_bg_color(o, c);
    set_bg_opa(o, opa_cover);
    return o;
}
} // namespace

TEST_F(GuiTest, OnlyInvalidatedAreasAreDrawnAndIdleDrawsNothing)
{
    obj *a = block(scr, 10, 10, 20, 20, 0xF800);
    obj *b = block(scr, 100, 100, 30, 10, 0x001F);
    // The first refresh draws everything; the counters read after it are the baseline for the idle
    // check.
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 15, 15), 0xF800);
    uint32_t flushes = headless_flush_count(disp);
    uint64_t pixels = headless_flushed_pixels(disp);
    advance(1000); // timers, input reads and refresh timers run; nothing changed
    EXPECT_EQ(headless_flush_count(disp), flushes);
    EXPECT_EQ(headless_flushed_pixels(disp), pixels);

    set_bg_color(a, 0x07E0);
    display_refresh(disp);
    // Only a's 20x20 area is redrawn, so 20 * 20 = 400 pixels are flushed.
    EXPECT_EQ(headless_flushed_pixels(disp) - pixels, 400u);
    EXPECT_EQ(headless_pixel(disp, 15, 15), 0x07E0);

    // Two far-apart changes stay two areas; overlapping ones merge.
    pixels = headless_flushed_pixels(disp);
    set_bg_color(a, 0x0000);
    set_bg_color(b, 0x0000);
    // display_refresh returns the number of areas drawn. Here a (20x20 = 400) and b (30x10 = 300)
    // are far apart, so they stay two areas totalling 700 pixels.
    EXPECT_EQ(display_refresh(disp), 2u);
    EXPECT_EQ(headless_flushed_pixels(disp) - pixels, 400u + 300u);
    obj_invalidate_area(b, area_of(100, 100, 10, 10));
    obj_invalidate_area(b, area_of(105, 100, 10, 10));
    // The two 10x10 areas overlap at x 105..109, so they merge into a single area.
    EXPECT_EQ(display_refresh(disp), 1u);
    // Setting a value that is already there redraws nothing.
    pixels = headless_flushed_pixels(disp);
    set_bg_color(a, 0x0000);
    display_refresh(disp);
    // No new pixels: writing the color already set invalidated nothing.
    EXPECT_EQ(headless_flushed_pixels(disp), pixels);
}

TEST_F(GuiTest, ManySmallChangesDoNotRedrawTheWholeScreen)
{
    // 48 narrow columns 6 px apart: more areas than the list holds. The overflow grows the
    // nearest areas instead of falling back to the whole screen.
    obj *cols[48];
    // Column i sits at x = 2 + 6i, 2 px wide and 100 px tall. The last one, i = 47, covers x
    // 284..285.
    for (int i = 0; i < 48; i++)
        cols[i] = block(scr, 2 + i * 6, 50, 2, 100, 0x0000);
    display_refresh(disp);
    uint64_t pixels = headless_flushed_pixels(disp);
    for (int i = 0; i < 48; i++)
        set_bg_color(cols[i], 0xF800);
    display_refresh(disp);
    uint64_t drawn = headless_flushed_pixels(disp) - pixels;
    // 286 * 100 is the band from x 0 to 285 over the 100 rows, so a redraw wider than the columns'
    // band fails this bound.
    EXPECT_LE(drawn, 286u * 100u);     // within the band of the columns, not the screen
    // 48 columns of 2 x 100 pixels, 9600 in all, is the least that can show every change.
    EXPECT_GE(drawn, 48u * 2u * 100u); // every column at least
    for (int i = 0; i < 48; i++)
        EXPECT_EQ(headless_pixel(disp, 2 + i * 6, 60), 0xF800) << i;
}

TEST_F(GuiTest, MovingHidingAndDeletingRedrawOldAndNewPlaces)
{
    set_bg_color(scr, 0xFFFF);
    obj *a = block(scr, 10, 10, 20, 20, 0xF800);
    display_refresh(disp);
    obj_move_to(a, 50, 10);
    display_refresh(disp);
    // The move must invalidate both the old spot, now showing the screen's 0xFFFF, and the new
    // one.
    EXPECT_EQ(headless_pixel(disp, 15, 15), 0xFFFF);
    EXPECT_EQ(headless_pixel(disp, 55, 15), 0xF800);
    obj_show(a, false);
    // Hiding redraws the area the object covered, so the screen background shows there.
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 55, 15), 0xFFFF);
    obj_show(a, true);
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 55, 15), 0xF800);
    obj_delete(a);
    // Deleting also invalidates the area the object covered.
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 55, 15), 0xFFFF);
}

TEST_F(GuiTest, DrawOrderChildrenClippedLayersOnTopAndFrontBack)
{
    obj *a = block(scr, 10, 10, 40, 40, 0xF800);
    // Added after a, this block is drawn above a and a's child where they overlap (x and y
    // 30..49).
    block(scr, 30, 30, 40, 40, 0x001F);
    // Unclipped, the child would cover screen x and y 0..99; clipping to a limits it to a's box
    // 10..49.
    obj *child = block(a, -10, -10, 100, 100, 0x07E0); // clipped to a
    (void)child;
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 35, 35), 0x001F); // b above a's child
    EXPECT_EQ(headless_pixel(disp, 15, 15), 0x07E0);
    // (55,5) lies inside the child's unclipped box but outside a, so the child's color must not
    // appear there.
    EXPECT_NE(headless_pixel(disp, 55, 5), 0x07E0); // outside a: clipped
    obj_bring_to_front(a);
    display_refresh(disp);
    // After bring_to_front, a and its child draw over the second block at (35,35).
    EXPECT_EQ(headless_pixel(disp, 35, 35), 0x07E0);
    obj_send_to_back(a);
    obj *top = block(layer_top(disp), 0, 0, 5, 5, 0xFFE0);
    (void)top;
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 2, 2), 0xFFE0);
    // send_to_back put a under the second block again, so (35,35) shows that block once more.
    EXPECT_EQ(headless_pixel(disp, 35, 35), 0x001F);
}

TEST_F(GuiTest, DrawEventsComeInOrderWithTheClip)
{
    // Static so the capture-less lambda can reach it, because such a lambda converts to the plain
    // function pointer obj_listen takes.
    static std::string order;
    order.clear();
    obj *o = block(scr, 10, 10, 50, 50, 0x0000);
    auto note = [](event *e) {
        switch (e->code) {
        case ev_draw_main_begin: order += "B"; break;
        case ev_draw_main: order += "M"; break;
        case ev_draw_main_end: order += "E"; break;
        case ev_draw_post: order += "P"; break;
        case ev_draw_post_end: order += "Q"; break;
        default: break;
        }
    };
    // ev_all delivers every event code to note, which ignores the ones that are not draw events.
    obj_listen(o, note, ev_all, nullptr);
    display_refresh(disp);
    // Main drawing is bracketed by begin and end, and the post phase follows: B M E P Q.
    EXPECT_EQ(order, "BMEPQ");
    order.clear();
    obj_invalidate(scr);
    obj_show(o, false);
    display_refresh(disp);
    // A hidden object gets no draw events even though the whole screen was invalidated.
    EXPECT_EQ(order, "");
}

TEST_F(GuiTest, ScreensLoadAndDisplayTheActiveOne)
{
    obj *s2 = screen_create(disp);
    set_bg_color(s2, 0x001F);
    set_bg_color(scr, 0xF800);
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 1, 1), 0xF800);
    // screen_load makes s2 the active screen, so the next refresh draws it instead of scr.
    screen_load(s2);
    EXPECT_EQ(screen_active(disp), s2);
    display_refresh(disp);
    EXPECT_EQ(headless_pixel(disp, 1, 1), 0x001F);
    obj_delete(s2);
    // Deleting the active screen leaves none active; scr is loaded back right after.
    EXPECT_EQ(screen_active(disp), nullptr);
    screen_load(scr);
}

TEST(GuiFs, DriveLettersFolderDriverAndDirectories)
{
    char tmpl[] = "/tmp/guifsXXXXXX";
    // mkdtemp rewrites the XXXXXX in tmpl in place and returns null on failure.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    mkdir((root + "/res").c_str(), 0755);
    mkdir((root + "/res/sub").c_str(), 0755);
    FILE *f = fopen((root + "/res/a.txt").c_str(), "wb");
    fputs("hello", f);
    fclose(f);
    // Maps drive letter Z to root, so Z:res/a.txt resolves to root/res/a.txt.
    ASSERT_TRUE(fs_register_folder('Z', root.c_str()));
    size_t n = 0;
    // fs_read_all returns a buffer the caller frees with free, and puts its length in n.
    uint8_t *data = fs_read_all("Z:res/a.txt", &n);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string((char *)data, n), "hello");
    free(data);
    EXPECT_EQ(fs_read_all("Z:res/missing.txt", &n), nullptr);
    // A slash after the drive letter is accepted as well.
    fs_file *fh = fs_open("Z:/res/a.txt");
    ASSERT_NE(fh, nullptr);
    uint32_t size = 0, pos = 0, got = 0;
    EXPECT_TRUE(fs_size(fh, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(fs_seek(fh, 2, fs_whence::set));
    char buf[8] = {};
    // Asking for 8 bytes at offset 2 of the 5-byte file gives the 3 remaining ones. buf was
    // zeroed, so it reads as the string "llo".
    EXPECT_TRUE(fs_read(fh, buf, 8, &got));
    EXPECT_EQ(got, 3u);
    EXPECT_STREQ(buf, "llo");
    EXPECT_TRUE(fs_tell(fh, &pos));
    // The position is 2 + 3 bytes read = 5.
    EXPECT_EQ(pos, 5u);
    fs_close(fh);
    fs_dir *d = fs_dir_open("Z:res");
    ASSERT_NE(d, nullptr);
    std::string names;
    char name[64];
    // Each call fills name with the next entry, and an empty name ends the listing. Directories
    // come back with a leading slash, as /sub.
    while (fs_dir_read(d, name, sizeof(name)) && name[0])
        names += std::string(name) + ";";
    fs_dir_close(d);
    EXPECT_TRUE(names.find("a.txt;") != std::string::npos);
    EXPECT_TRUE(names.find("/sub;") != std::string::npos);
    // Unknown letters are not drives; a plain path still opens.
    EXPECT_EQ(fs_open("Q:res/a.txt"), nullptr);
    // A path without a drive prefix goes to the host file system as it stands.
    data = fs_read_all((root + "/res/a.txt").c_str(), &n);
    EXPECT_NE(data, nullptr);
    free(data);
    fs_unregister('Z');
    // Once unregistered, Z: no longer resolves.
    EXPECT_EQ(fs_open("Z:res/a.txt"), nullptr);
    // Removes everything in reverse order of creation, since rmdir needs each directory empty.
    unlink((root + "/res/a.txt").c_str());
    rmdir((root + "/res/sub").c_str());
    rmdir((root + "/res").c_str());
    rmdir(root.c_str());
}

TEST(GuiImage, PngThroughDriveCacheAndInfo)
{
    char tmpl[] = "/tmp/guiimgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    color px[6] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    // Writes px as a PNG 3 pixels wide and 2 high.
    ASSERT_TRUE(png_write_565((root + "/p.png").c_str(), px, 3, 2, 3));
    fs_register_folder('0', root.c_str());
    image_header h {};
    ASSERT_TRUE(image_info("0:p.png", &h));
    EXPECT_EQ(h.w, 3);
    EXPECT_EQ(h.h, 2);
    // A null path empties the whole cache, so the next lookup decodes from the file.
    image_cache_drop(nullptr);
    const image *a = image_cached("0:p.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->header.cf, color_format::rgb565);
    // Pixels come back row by row: index 1 is the second pixel of the top row and index 5 the last
    // of the bottom row, matching px.
    EXPECT_EQ(image_colors(a)[1], 0x07E0);
    EXPECT_EQ(image_colors(a)[5], 0x8410);
    EXPECT_EQ(image_cached("0:p.png"), a); // second call: from the cache
    // 3 x 2 pixels at 2 bytes each in rgb565 is 12 bytes.
    EXPECT_EQ(image_cache_bytes(), 12u);
    image_cache_drop("0:p.png");
    EXPECT_EQ(image_cache_bytes(), 0u);
    EXPECT_EQ(image_cached("0:nothing.png"), nullptr);
    EXPECT_FALSE(image_info("0:nothing.png", &h));
    // Not a PNG.
    const uint8_t junk[] = "not an image at all";
    EXPECT_EQ(image_decode_png(junk, sizeof(junk)), nullptr);
    // image_decode_file returns an image the caller owns and releases with image_free, separate
    // from the cache.
    image *own = image_decode_file("0:p.png");
    ASSERT_NE(own, nullptr);
    image_free(own);
    fs_unregister('0');
    unlink((root + "/p.png").c_str());
    rmdir(root.c_str());
}

TEST(GuiText, MeasureWrapAndUtf8)
{
    // Both font files are read from fixed system paths; the test stops if either is missing.
    font *f = font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    ASSERT_NE(f, nullptr);
    font *zh = font_open("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 20);
    ASSERT_NE(zh, nullptr);
    // Glyphs missing from f are taken from zh.
    font_set_fallback(f, zh);
    coord lh = font_line_height(f);
    EXPECT_GT(lh, 20);
    coord w_ab = text_width("ab", 2, f, 0);
    // Passing 3 as the last argument widens "ab" by exactly 3, one step between its two
    // characters.
    EXPECT_EQ(text_width("ab", 2, f, 3), w_ab + 3);
    // Even empty text measures one line high.
    EXPECT_EQ(text_size("", f, 0, 0, 100, 0).y, lh);
    point one = text_size("hello world", f, 0, 0, 1000, 0);
    EXPECT_EQ(one.y, lh);
    coord word = std::max(text_width("hello", 5, f, 0), text_width("world", 5, f, 0));
    // A width of word + 2 fits either word but not both, so the text takes two lines. The 4 passed
    // here is added between them, giving 2 * lh + 4.
    point two = text_size("hello world", f, 0, 4, word + 2, 0);
    EXPECT_EQ(two.y, 2 * lh + 4);
    // The trailing newline starts a third, empty line after a and b.
    EXPECT_EQ(text_size("a\nb\n", f, 0, 0, 1000, 0).y, 3 * lh);
    // Chinese breaks between characters; each comes from the fallback.
    coord cw = glyph_advance(f, 0x4E2D); // 中
    EXPECT_GT(cw, 15);
    // With room for two glyphs, three characters wrap as 2 + 1, so the widest line is 2 * cw.
    point zh3 = text_size("中文字", f, 0, 0, 2 * cw, 0);
    EXPECT_EQ(zh3.y, 2 * lh);
    EXPECT_EQ(zh3.x, 2 * cw);
    // UTF-8 decoding, including broken sequences.
    uint32_t i = 0;
    EXPECT_EQ(utf8_next("中", &i), 0x4E2Du);
    EXPECT_EQ(i, 3u);
    i = 0;
    // 0xE4 starts a three-byte sequence but 0x41 is not a continuation byte, so U+FFFD is
    // returned.
    EXPECT_EQ(utf8_next("\xE4\x41", &i), 0xFFFDu);
    // Counts characters, not bytes: the middle one takes three bytes.
    EXPECT_EQ(utf8_count("a中b"), 3u);
    uint32_t before = glyph_cache_count();
    text_width("xyz", 3, f, 0);
    // Measuring can only add glyphs to the cache, never remove them.
    EXPECT_GE(glyph_cache_count(), before);
    glyph_cache_clear();
    EXPECT_EQ(glyph_cache_count(), 0u);
    font_close(f);
    font_close(zh);
    EXPECT_EQ(font_open("/nonexistent.ttf", 12), nullptr);
}

TEST_F(GuiTest, LabelModesAndText)
{
    font *f = font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
    ASSERT_NE(f, nullptr);
    obj *l = label_create(scr);
    set_text_font(l, f);
    // Formats printf-style into the label's text.
    label_set_text_fmt(l, "%d dB", -12);
    EXPECT_STREQ(label_text(l), "-12 dB");
    layout_update();
    // At content size, a single line of text is exactly one line high.
    EXPECT_EQ(obj_height(l), font_line_height(f));
    // The width is fixed at 60 while the height follows the content, so longer text wraps onto
    // more lines.
    obj_resize(l, 60, size_content);
    label_set_text(l, "a much longer text that wraps");
    layout_update();
    EXPECT_GT(obj_height(l), 2 * font_line_height(f));
    label_set_long(l, label_long::dots);
    obj_resize(l, 60, font_line_height(f));
    EXPECT_EQ(label_long_mode(l), label_long::dots);
    // This draws the label in dots mode at one line high; the test checks only that drawing
    // completes.
    display_refresh(disp);
    obj_delete(l);
    font_close(f);
}
