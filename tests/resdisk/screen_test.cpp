// A test screen drawn headless from the disk: Chinese text in every application font size
// with the symbols, every image of the disk and the 60 channel icons with their labels.
// The screenshot is written to resdisk_screen.png in the working folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/headless.h"
#include "platform/resdisk.h"
#include "tests/resdisk/helpers.h"

using namespace resdisk_test;

namespace {

constexpr gui::color background = 0x3186;
constexpr gui::coord screen_w = 1280, screen_h = 800;

struct item {
    enum kind_t { text, picture, tile } kind;
    std::string source; // text, or image path
    std::string label;  // tile label
    const gui::font *fnt;
    gui::area where; // area checked for drawn pixels
    int16_t angle = 0;
    gui::point pivot {-1, -1};
    bool may_be_empty = false;
};

std::vector<item> g_items;

void draw_screen(gui::event *e)
{
    gui::draw_ctx *ctx = gui::event_draw_ctx(e);
    for (auto &it : g_items) {
        if (it.kind == item::text) {
            gui::text_paint t;
            gui::text_paint_init(&t);
            t.fnt = it.fnt;
            t.col = 0xFFFF;
            t.flags = gui::text_flag_expand;
            gui::draw_text(ctx, &t, it.where, it.source.c_str());
            continue;
        }
        gui::area a = it.where;
        if (it.kind == item::tile) {
            gui::rect_paint r;
            gui::rect_paint_init(&r);
            r.bg_color = 0xAD55;
            r.bg_opa = 255;
            r.radius = 4;
            gui::draw_rect(ctx, &r, a);
            a = gui::area_of(a.x1 + (a.x2 - a.x1 + 1 - 48) / 2, a.y1 + 2, 48, 48);
            gui::text_paint t;
            gui::text_paint_init(&t);
            t.fnt = it.fnt;
            t.col = 0xFFFF;
            t.align = gui::text_align::center;
            t.flags = gui::text_flag_expand;
            gui::draw_text(ctx, &t,
                           gui::area {it.where.x1, it.where.y1 + 50, it.where.x2, it.where.y2},
                           it.label.c_str());
        }
        gui::image_paint p;
        gui::image_paint_init(&p);
        p.angle = it.angle;
        if (it.pivot.x >= 0)
            p.pivot = it.pivot;
        gui::draw_image_file(ctx, &p, a, it.source.c_str());
    }
}

// Every .png under a disk folder, through the toolkit's file layer.
void find_images(const std::string &dir, std::vector<std::string> *out)
{
    gui::fs_dir *d = gui::fs_dir_open(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> subdirs;
    char name[300];
    while (gui::fs_dir_read(d, name, sizeof name) && name[0]) {
        std::string n = name;
        if (n[0] == '/') {
            if (n != "/CH_ICONS")
                subdirs.push_back(dir + n);
        } else if (n.size() > 4 && n.substr(n.size() - 4) == ".png") {
            out->push_back(dir + "/" + n);
        }
    }
    gui::fs_dir_close(d);
    for (auto &s : subdirs)
        find_images(s, out);
}

// The Chinese part of "NN.中文_English.png".
std::string chinese_part(const char *name)
{
    std::string n = name;
    size_t dot = n.find('.'), us = n.rfind('_');
    if (dot == std::string::npos || us == std::string::npos || us < dot)
        return "";
    return n.substr(dot + 1, us - dot - 1);
}

} // namespace

TEST(Screen, ShowsTextSymbolsEveryImageAndTheChannelIcons)
{
    mounted_image m(builtin_copy());
    ASSERT_EQ(m.mount_result, fat_ok);
    resdisk_reset_caches();
    resdisk_register_drive();
    // Kept for the whole run: deleting a display leaves its headless backend behind.
    static gui::display *d = gui::headless_new(screen_w, screen_h);
    ASSERT_NE(d, nullptr);
    fonts_create();
    ch_icons_load();
    ASSERT_EQ(ch_icons_count(), 60);
    g_items.clear();

    // Text in every size of the font table and the large font.
    gui::coord y = 6;
    // The close, left, right and drop-down symbols end the line.
    const char *sample = "主页 推子层 噪声门／限幅 林克-瑞尔 是否继续? Gain -∞ dB 0123 "
                         "\xEF\x80\x8D \xEF\x81\x93 \xEF\x81\x94 \xEF\x81\xB8";
    std::vector<const gui::font *> fonts(font_table, font_table + font_table_count);
    fonts.push_back(font_large);
    for (const gui::font *f : fonts) {
        gui::coord h = gui::font_line_height(f);
        g_items.push_back({item::text, sample, "", f, gui::area_of(8, y, 990, h)});
        y += h + 2;
    }
    // The disc as the player page draws it while playing: body turned, mask still, tone-arm on the record.
    gui::coord dx = 1004, dy = 8, body = 220;
    g_items.push_back({item::picture, res_path("res/media/img_disc_body.png"), "", nullptr,
                       gui::area_of(dx + 24, dy + 8, body, body), 450});
    g_items.push_back({item::picture, res_path("res/media/img_disc_mask.png"), "", nullptr,
                       gui::area_of(dx + 24, dy + 8, body, body)});
    g_items.push_back({item::picture,
                       res_path("res/media/img_disc_tonearm.png"),
                       "",
                       nullptr,
                       gui::area_of(dx + 24 + body / 2 + 42, dy + 10, 104, 176),
                       3600,
                       {89, 12}});
    y = std::max<gui::coord>(y, dy + 8 + body) + 8;

    // Every other image, in rows.
    std::vector<std::string> images;
    find_images("0:res", &images);
    gui::coord x = 8, row_h = 0;
    int pictures = 0;
    for (auto &path : images) {
        if (path.find("img_disc_") != std::string::npos)
            continue;
        gui::image_header hdr;
        ASSERT_TRUE(gui::image_info(path.c_str(), &hdr)) << path;
        if (x + hdr.w > screen_w - 8) {
            x = 8;
            y += row_h + 6;
            row_h = 0;
        }
        g_items.push_back({item::picture, path, "", nullptr, gui::area_of(x, y, hdr.w, hdr.h)});
        x += hdr.w + 6;
        row_h = std::max<gui::coord>(row_h, hdr.h);
        pictures++;
    }
    y += row_h + 8;
    // The channel icons on the picker's tiles, labelled with their Chinese names.
    const gui::coord tile_w = 62, tile_h = 66, per_row = 20;
    for (int i = 0; i < ch_icons_count(); i++) {
        gui::coord tx = 8 + (i % per_row) * (tile_w + 1), ty = y + (i / per_row) * (tile_h + 2);
        item it {item::tile, ch_icon_path(i), chinese_part(ch_icon_name(i)), font_get(10),
                 gui::area_of(tx, ty, tile_w, tile_h)};
        it.may_be_empty = i == 0;
        g_items.push_back(it);
    }
    ASSERT_LE(y + 3 * (tile_h + 2), screen_h) << "the test screen overflows";

    gui::obj *scr = gui::screen_active(d);
    gui::set_bg_color(scr, background);
    gui::set_bg_opa(scr, 255);
    gui::obj_listen(scr, draw_screen, gui::ev_draw_main_end, nullptr);
    gui::display_refresh(d);
    ASSERT_TRUE(gui::headless_screenshot(d, "resdisk_screen.png"));

    // Something was drawn in every text line, every picture and every icon.
    for (auto &it : g_items) {
        if (it.may_be_empty)
            continue;
        gui::area a = it.kind == item::tile ? gui::area_of(it.where.x1 + 7, it.where.y1 + 2, 48, 48)
                                            : it.where;
        gui::color base = it.kind == item::tile ? gui::color(0xAD55) : background;
        int drawn = 0;
        for (gui::coord py = a.y1; py <= a.y2 && py < screen_h; py++)
            for (gui::coord px = a.x1; px <= a.x2 && px < screen_w; px++)
                drawn += gui::headless_pixel(d, px, py) != base;
        EXPECT_GT(drawn, 8) << it.source;
    }
    EXPECT_GE(pictures, 60);
    gui::obj_unlisten(scr, draw_screen);
    gui::image_cache_drop(nullptr);
    resdisk_reset_caches();
}
