// Golden images of the drawing primitives and of a small object scene.
#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/gui/fixture.h"
#include "tests/gui/golden.h"

using namespace gui;
using guitest::GuiTest;

namespace {

// Fixed system font paths; TextLatinAndChinese asserts that two of them opened, so missing fonts
// fail that test at its start.
const char *dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// A scene drawn by one callback in the draw event of a full-screen object.
class GoldenTest : public GuiTest {
protected:
    // fn is a plain function pointer, so only capture-less lambdas fit; any data a scene needs
    // must live in statics.
    void draw_scene(void (*fn)(draw_ctx *ctx), color bg = 0xFFFF)
    {
        obj *canvas = obj_create(scr);
        obj_remove_all_styles(canvas);
        obj_resize(canvas, pct(100), pct(100));
        // The canvas covers the whole screen with bg at full opacity, so nothing of the theme
        // background reaches the compared pixels.
        set_bg_color(canvas, bg);
        set_bg_opa(canvas, opa_cover);
        // The scene callback travels as user_data and is cast back to be called with the draw
        // context of this event.
        obj_listen(
            canvas, [](event *e) { ((void (*)(draw_ctx *))e->user_data)(event_draw_ctx(e)); },
            ev_draw_main, (void *)fn);
        // The golden check runs right after this refresh, so the scene must be in the headless
        // pixels by the time it returns.
        display_refresh(disp);
    }
};

// A 24 x 24 RGBA PNG: a red disc fading out to transparent, a blue bar, made in memory.
image *make_png()
{
    const int n = 24;
    // Four bytes per pixel in RGBA order, rows one after another.
    std::vector<uint8_t> rgba(n * n * 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            uint8_t *p = &rgba[(y * n + x) * 4];
            // Distance from the pixel centre to the image centre at 12,12.
            float d = std::hypot(x + 0.5f - 12, y + 0.5f - 12);
            p[0] = 230;
            p[1] = 40;
            p[2] = 40;
            // Fully opaque up to radius 9, then a linear fade to 0 at radius 12: d = 10.5 gives
            // 255 * 1.5 / 3 = 127.
            p[3] = d < 9 ? 255 : d < 12 ? (uint8_t)(255 * (12 - d) / 3) : 0;
            // Columns 10 to 13 overwrite the disc with an opaque bar across the full height.
            if (x >= 10 && x < 14) {
                p[0] = 20;
                p[1] = 60;
                p[2] = 220;
                p[3] = 255;
            }
        }
    png_image pi;
    // The simplified libpng API needs the struct zeroed; only version, size and format are set.
    memset(&pi, 0, sizeof(pi));
    pi.version = PNG_IMAGE_VERSION;
    pi.width = n;
    pi.height = n;
    pi.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only stores the needed byte count in size; the second
    // writes the PNG into a buffer of that size.
    png_image_write_to_memory(&pi, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> buf(size);
    png_image_write_to_memory(&pi, buf.data(), &size, 0, rgba.data(), 0, nullptr);
    // Decoding goes through the toolkit's own PNG decoder, so the test covers it on input with
    // partial alpha.
    return image_decode_png(buf.data(), size);
}

} // namespace

TEST_F(GoldenTest, Rectangles)
{
    draw_scene([](draw_ctx *ctx) {
        rect_paint p;
        // rect_paint_init resets every field; each shape below starts from it so settings from the
        // previous shape do not leak in.
        rect_paint_init(&p);
        p.bg_color = 0x5AEB;
        p.radius = 10;
        p.border_width = 2;
        p.border_color = palette_lighten(palette::grey, 2);
        draw_rect(ctx, &p, area_of(10, 10, 90, 50));
        // Vertical gradient button with a translucent border.
        rect_paint_init(&p);
        p.radius = 4;
        p.bg_grad = grad_dir::ver;
        p.bg_color = 0x5AEB;
        p.bg_grad_color = 0x3186;
        p.border_width = 1;
        p.border_color = 0xFFFF;
        p.border_opa = 102;
        draw_rect(ctx, &p, area_of(120, 10, 80, 40));
        // Horizontal gradient, no radius.
        rect_paint_init(&p);
        p.bg_grad = grad_dir::hor;
        p.bg_color = 0xF800;
        p.bg_grad_color = 0x001F;
        draw_rect(ctx, &p, area_of(220, 10, 90, 20));
        // Circle and pill.
        rect_paint_init(&p);
        p.radius = radius_circle;
        p.bg_color = palette_main(palette::green);
        draw_rect(ctx, &p, area_of(220, 40, 30, 30));
        // Not reinitialised, so the pill keeps radius_circle from the circle and only changes
        // colour and adds a border.
        p.bg_color = palette_main(palette::orange);
        p.border_width = 3;
        p.border_color = palette_darken(palette::orange, 3);
        draw_rect(ctx, &p, area_of(260, 45, 50, 20));
        // Card with a shadow.
        rect_paint_init(&p);
        p.radius = 12;
        p.bg_color = 0xFFFF;
        p.shadow_width = 20;
        p.shadow_color = 0x0000;
        p.shadow_opa = 120;
        // The 20 px shadow is shifted 4 px down under the card.
        p.shadow_ofs_y = 4;
        draw_rect(ctx, &p, area_of(20, 90, 100, 60));
        // Translucent fill, outline, bottom-only border.
        rect_paint_init(&p);
        p.bg_color = 0xF800;
        p.bg_opa = 128;
        p.radius = 6;
        p.outline_width = 2;
        // outline_pad leaves a 2 px gap between the box and its 2 px outline.
        p.outline_pad = 2;
        p.outline_color = 0x001F;
        draw_rect(ctx, &p, area_of(150, 95, 60, 40));
        rect_paint_init(&p);
        p.bg_color = palette_lighten(palette::blue, 4);
        p.border_width = 3;
        // side_bottom limits the 3 px border to the lower edge.
        p.border_side = side_bottom;
        p.border_color = palette_main(palette::blue);
        draw_rect(ctx, &p, area_of(230, 95, 70, 40));
        // Clip by the context: only the left half of this one.
        bool ok;
        // area_of takes x, y, width and height: this 40 wide clip is the left half of the 80 wide
        // rectangle at the same origin. The returned old clip must be passed to draw_clip_pop so
        // later drawing is not cut.
        area old = draw_clip_push(ctx, area_of(20, 170, 40, 50), &ok);
        rect_paint_init(&p);
        p.radius = 20;
        p.bg_color = 0x07E0;
        draw_rect(ctx, &p, area_of(20, 170, 80, 50));
        draw_clip_pop(ctx, old);
    });
    // The name selects tests/gui/golden/rects.png.
    EXPECT_EQ(guitest::golden_check(disp, "rects"), "");
}

TEST_F(GoldenTest, LinesPolygonsArcs)
{
    draw_scene([](draw_ctx *ctx) {
        line_paint l;
        line_paint_init(&l);
        l.col = 0x0000;
        // Widths 1 to 4 put the horizontal lines at y 18, 26, 34 and 42, and the vertical lines at
        // x 18, 26, 34 and 42.
        for (int w = 1; w <= 4; w++) {
            l.width = w;
            draw_line(ctx, &l, point {10, 10 + w * 8}, point {100, 10 + w * 8});
            draw_line(ctx, &l, point {10 + w * 8, 50}, point {10 + w * 8, 100});
        }
        l.width = 1;
        draw_line(ctx, &l, point {60, 50}, point {150, 100});
        l.width = 3;
        l.col = 0xF800;
        draw_line(ctx, &l, point {60, 100}, point {150, 60});
        l.width = 8;
        // Round caps on both ends of the thick diagonal; they are switched off again before the
        // dashed lines.
        l.round_start = l.round_end = true;
        l.col = palette_main(palette::blue);
        draw_line(ctx, &l, point {170, 20}, point {230, 90});
        l.round_start = l.round_end = false;
        l.width = 2;
        // Dashes of 6 px with gaps of 4 px, drawn on one horizontal and one diagonal line.
        l.dash_width = 6;
        l.dash_gap = 4;
        l.col = palette_main(palette::green);
        draw_line(ctx, &l, point {120, 15}, point {300, 15});
        draw_line(ctx, &l, point {250, 30}, point {310, 100});

        rect_paint p;
        rect_paint_init(&p);
        p.bg_color = palette_main(palette::purple);
        point tri[] = {{20, 200}, {60, 120}, {100, 200}};
        // Polygons are filled with the bg colour and opacity of the rect_paint.
        draw_polygon(ctx, &p, tri, 3);
        point star[5];
        for (int i = 0; i < 5; i++) {
            // Each step advances 4π/5, two fifths of a turn, so the five points trace a
            // self-crossing pentagram that starts at the top (angle −π/2).
            double a = -M_PI / 2 + i * 4 * M_PI / 5;
            // The casts truncate toward zero, so the star's vertices land on whole pixels.
            star[i] = point {(coord)(150 + 40 * std::cos(a)), (coord)(165 + 40 * std::sin(a))};
        }
        p.bg_color = palette_main(palette::amber);
        p.bg_opa = 200;
        draw_polygon(ctx, &p, star, 5);
        // Area under a segment down to a bottom line (a filled curve segment).
        point under[] = {{200, 190}, {240, 140}, {240, 230}, {200, 230}};
        p.bg_color = palette_main(palette::light_blue);
        p.bg_opa = 153;
        draw_polygon(ctx, &p, under, 4);

        arc_paint a;
        arc_paint_init(&a);
        a.col = palette_main(palette::red);
        a.width = 6;
        draw_arc(ctx, &a, point {280, 150}, 30, 135, 45);
        a.col = palette_main(palette::teal);
        a.width = 4;
        a.rounded = true;
        draw_arc(ctx, &a, point {280, 150}, 20, 270, 90);
        a.rounded = false;
        a.width = 40;
        a.col = palette_main(palette::indigo);
        draw_arc(ctx, &a, point {280, 210}, 20, 0, 0); // full disc
    });
    EXPECT_EQ(guitest::golden_check(disp, "lines"), "");
}

TEST_F(GoldenTest, TextLatinAndChinese)
{
    // Statics, because the capture-less scene lambda must reach the fonts; they are reassigned on
    // each run.
    static font *f16;
    static font *zh;
    f16 = font_open(dejavu, 16);
    zh = font_open(cjk, 18);
    ASSERT_NE(f16, nullptr);
    ASSERT_NE(zh, nullptr);
    static font *f24;
    f24 = font_open(dejavu, 24);
    // Glyphs that DejaVu lacks at 24 px are taken from the CJK font, which the mixed line below
    // needs.
    font_set_fallback(f24, zh);
    draw_scene([](draw_ctx *ctx) {
        text_paint t;
        text_paint_init(&t);
        t.fnt = f16;
        t.col = 0x0000;
        draw_text(ctx, &t, area_of(10, 5, 300, 20), "Hello, mixer! -00 dB 0123456789");
        t.align = text_align::right;
        t.col = 0xF800;
        draw_text(ctx, &t, area_of(10, 25, 300, 20), "right aligned");
        t.align = text_align::center;
        t.col = palette_main(palette::blue);
        draw_text(ctx, &t, area_of(10, 45, 300, 20), "centred");
        rect_paint r;
        rect_paint_init(&r);
        r.bg_color = palette_lighten(palette::grey, 3);
        draw_rect(ctx, &r, area_of(10, 70, 140, 60));
        t.align = text_align::left;
        t.col = 0x0000;
        // line_space adds 2 px between the wrapped lines inside the 60 px high box.
        t.line_space = 2;
        draw_text(ctx, &t, area_of(10, 70, 140, 60), "A longer text that wraps onto several lines");
        draw_rect(ctx, &r, area_of(170, 70, 140, 20));
        // text_flag_dots cuts the text that does not fit the single 20 px line and ends it with
        // dots; flags is cleared again right after.
        t.flags = text_flag_dots;
        draw_text(ctx, &t, area_of(170, 70, 140, 20), "Cut with dots at the end of it");
        t.flags = 0;
        t.fnt = f24;
        t.letter_space = 1;
        // The Latin part comes from f24 and the Chinese part from its fallback zh.
        draw_text(ctx, &t, area_of(10, 140, 300, 40), "多媒体播放器 Player");
        t.fnt = zh;
        t.col = 0xFFFF;
        rect_paint_init(&r);
        r.bg_color = 0x2104;
        r.radius = 8;
        draw_rect(ctx, &r, area_of(10, 185, 300, 40));
        t.align = text_align::center;
        t.letter_space = 0;
        draw_text(ctx, &t, area_of(10, 193, 300, 30), "正在被其他客户端使用中");
    });
    EXPECT_EQ(guitest::golden_check(disp, "text"), "");
    // f24 is closed first, while its fallback zh is still open.
    font_close(f24);
    font_close(f16);
    font_close(zh);
}

TEST_F(GoldenTest, Images)
{
    // Static so the capture-less scene lambda can reach it.
    static image *img;
    img = make_png();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->header.cf, color_format::rgb565a8);
    draw_scene(
        [](draw_ctx *ctx) {
            image_paint p;
            image_paint_init(&p);
            draw_image(ctx, &p, area_of(10, 10, 24, 24), img);
            // The same image mixed toward a recolor at opacity 200.
            p.recolor = 0x07E0;
            p.recolor_opa = 200;
            draw_image(ctx, &p, area_of(50, 10, 24, 24), img);
            image_paint_init(&p);
            // Whole-image opacity of 100, with recolor back to the defaults after the reset.
            p.opacity = 100;
            draw_image(ctx, &p, area_of(90, 10, 24, 24), img);
            image_paint_init(&p);
            // The area is 72 = 3 * 24 wide for a 24 px image, which gives three copies side by
            // side.
            draw_image(ctx, &p, area_of(130, 10, 72, 24), img); // tiled
            image_paint_init(&p);
            // zoom goes back to 256 for the rotated draws, so 512 is twice that scale.
            p.zoom = 512;
            draw_image(ctx, &p, area_of(40, 80, 24, 24), img);
            p.zoom = 256;
            p.angle = 300;
            draw_image(ctx, &p, area_of(150, 80, 24, 24), img);
            p.angle = 450;
            // pivot 0,0 rotates around the top-left corner instead of the pivot image_paint_init
            // sets.
            p.pivot = point {0, 0};
            draw_image(ctx, &p, area_of(220, 70, 24, 24), img);
            // Off-screen image rendered once and blitted row-wise.
            static image *off = nullptr;
            // off is built on the first call only and then kept, so further calls of the scene
            // callback reuse the same pixels.
            if (!off) {
                off = image_new(20, 60, color_format::rgb565);
                draw_ctx oc;
                // Points a draw context at the image, so draw_rect paints into off instead of the
                // display.
                draw_ctx_for_image(&oc, off);
                rect_paint r;
                rect_paint_init(&r);
                r.bg_color = 0x0406;
                // The whole image is filled first, then the top 20 of its 60 rows are painted over
                // in a second colour.
                draw_rect(&oc, &r, area_of(0, 0, 20, 60));
                r.bg_color = 0xD0A2;
                draw_rect(&oc, &r, area_of(0, 0, 20, 20));
            }
            draw_blit(ctx, off, point {20, 150}, 10, 59);
            // Direct pixels: a small checker.
            for (coord y = 150; y < 170; y++)
                for (coord x = 60; x < 80; x++)
                    if (color *px = draw_pixel(ctx, x, y))
                        *px = ((x + y) & 1) ? 0x0000 : 0xFFFF;
        },
        0xC618);
    EXPECT_EQ(guitest::golden_check(disp, "images"), "");
    image_free(img);
}

TEST_F(GoldenTest, ObjectScene)
{
    static font *f14;
    f14 = font_open(dejavu, 14);
    // Set before the labels are created, so the scene's text uses this font.
    font_set_default(f14);
    obj *card = obj_create(scr);
    obj_resize(card, 200, 140);
    obj_place(card, align::top_left, 10, 10);
    // With row_wrap the three buttons and the label flow left to right and wrap inside the 200 px
    // card.
    flex_set(card, flex_flow::row_wrap);
    set_shadow_width(card, 12);
    set_shadow_opa(card, 80);
    obj *b1 = button_create(card);
    obj *l1 = label_create(b1);
    label_set_text(l1, "Plain");
    obj *b2 = button_create(card);
    label_set_text(label_create(b2), "Checked");
    // The states are forced, so the golden image shows the checked and pressed looks without any
    // input.
    obj_set_state(b2, state_checked, true);
    obj *b3 = button_create(card);
    label_set_text(label_create(b3), "Pressed");
    obj_set_state(b3, state_pressed, true);
    obj *lab = label_create(card);
    label_set_text(lab, "A label in a card");
    // Rounded box with clipped corners and a child reaching into them.
    obj *clip = obj_create(scr);
    obj_remove_all_styles(clip);
    obj_resize(clip, 80, 80);
    obj_place(clip, align::top_right, -10, 10);
    set_radius(clip, 20);
    // With clip_corner the children are cut to the 20 px rounded corners of clip.
    set_clip_corner(clip, true);
    set_bg_color(clip, 0x001F);
    set_bg_opa(clip, opa_cover);
    obj *inner = obj_create(clip);
    obj_remove_all_styles(inner);
    // inner covers the top half of clip from 0,0, so it reaches into both rounded top corners that
    // must stay cut.
    obj_resize(inner, 80, 40);
    set_bg_color(inner, 0xFFE0);
    set_bg_opa(inner, opa_cover);
    // Border drawn after the children.
    obj *post = obj_create(scr);
    obj_remove_all_styles(post);
    obj_resize(post, 80, 60);
    obj_place(post, align::bottom_right, -10, -10);
    set_border_width(post, 4);
    set_border_color(post, 0xF800);
    // With border_post the red border is drawn after filler, so the child that fills the whole
    // object does not hide it.
    set_border_post(post, true);
    obj *filler = obj_create(post);
    obj_remove_all_styles(filler);
    obj_resize(filler, pct(100), pct(100));
    set_bg_opa(filler, opa_cover);
    set_bg_color(filler, 0x07E0);
    display_refresh(disp);
    EXPECT_EQ(guitest::golden_check(disp, "scene"), "");
    // The default font is cleared and the objects deleted before f14, which the labels use, is
    // closed.
    font_set_default(nullptr);
    obj_delete_children(scr);
    font_close(f14);
}
