// Rendering speed of the toolkit on a busy 1280 x 800 scene: full redraw, one 8 x 300 meter,
// text with a cold and a warm glyph cache, and an idle pass (which must draw nothing).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/gui.h"

using namespace gui;

namespace {

// If either font file fails to open, build() prints a message and returns before any object of
// either screen is created.
const char *latin_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *cjk_font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Builds a 32 x 32 white disc, opaque within radius 12 and fading linearly to clear at 15 (at d =
// 13.5 the alpha is 255 * 1.5 / 3 = 127). It encodes the disc to PNG in memory and decodes it with
// the toolkit's own decoder.
image *make_icon()
{
    const int n = 32;
    std::vector<uint8_t> rgba(n * n * 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            uint8_t *p = &rgba[(y * n + x) * 4];
            float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
            p[0] = p[1] = p[2] = 255;
            p[3] = d < 12 ? 255 : d < 15 ? (uint8_t)(255 * (15 - d) / 3) : 0;
        }
    png_image pi;
    memset(&pi, 0, sizeof(pi));
    pi.version = PNG_IMAGE_VERSION;
    pi.width = n;
    pi.height = n;
    pi.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the encoded size, so the second call writes into a
    // buffer of exactly that size.
    png_image_write_to_memory(&pi, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> buf(size);
    png_image_write_to_memory(&pi, buf.data(), &size, 0, rgba.data(), 0, nullptr);
    return image_decode_png(buf.data(), size);
}

// The meter: two pre-rendered looks blitted row-wise, as the mixer's level meter does.
struct meter {
    // base must stay the first member, since the event handler and the benchmarks cast the object
    // pointer straight to meter.
    obj base;
    image *lit;
    image *unlit;
    int value;
};

// After the base class has handled the event, this draws only on the main draw of the meter
// itself, not on events bubbling from children.
void meter_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current || e->code != ev_draw_main)
        return;
    meter *m = (meter *)e->current;
    draw_ctx *ctx = event_draw_ctx(e);
    coord h = obj_height(&m->base);
    // f is the first lit row. With value 60 on a 300 px meter, f = 300 - 180 = 120, so rows 0..119
    // come from unlit and rows 120..299 come from lit.
    coord f = h - m->value * h / 100;
    point at {m->base.coords.x1, m->base.coords.y1};
    draw_blit(ctx, m->unlit, at, 0, f - 1);
    draw_blit(ctx, m->lit, at, f, h - 1);
}

// The object size is sizeof(meter), so class_new_object leaves room for the two images and the
// value after base.
const obj_class meter_class = {&base_class, nullptr, nullptr, meter_event, sizeof(meter),
                               8,           300,     0,       0,           "meter"};

obj *meter_create(obj *parent)
{
    meter *m = (meter *)class_new_object(&meter_class, parent);
    class_init_object(&m->base);
    obj_remove_all_styles(&m->base);
    // Both looks are rendered once here. The lit image gets a second colour over its top 40 rows,
    // so a redraw is only two blits.
    m->lit = image_new(8, 300, color_format::rgb565);
    m->unlit = image_new(8, 300, color_format::rgb565);
    draw_ctx c;
    rect_paint r;
    rect_paint_init(&r);
    draw_ctx_for_image(&c, m->lit);
    r.bg_color = 0x0406;
    draw_rect(&c, &r, area_of(0, 0, 8, 300));
    r.bg_color = 0xD0A2;
    draw_rect(&c, &r, area_of(0, 0, 8, 40));
    draw_ctx_for_image(&c, m->unlit);
    r.bg_color = 0x2104;
    draw_rect(&c, &r, area_of(0, 0, 8, 300));
    m->value = 60;
    return &m->base;
}

// An object drawing one recoloured image.
image *icon = nullptr;
// The recolour is packed into user_data as an integer by build() and applied at full strength.
void icon_draw(event *e)
{
    obj *o = e->current;
    image_paint p;
    image_paint_init(&p);
    p.recolor = (color)(uintptr_t)e->user_data;
    p.recolor_opa = 255;
    draw_image(event_draw_ctx(e), &p, o->coords, icon);
}

// The one scene shared by every benchmark here, filled once by build().
struct scene {
    display *disp = nullptr;
    obj *meter_obj = nullptr;
    font *f16 = nullptr;
    font *zh = nullptr;
    obj *text_screen = nullptr;
    obj *busy_screen = nullptr;
};
scene sc;

const char *words[] = {"Input 1", "输入通道", "Aux 12",  "主输出",   "-12.5 dB",
                       "Gate",    "压缩器",   "EQ High", "效果返回", "Pan L30"};

// Label i goes to column i % cols and row i / cols; with cols 12, label 25 sits at (x0 + dx, y0 +
// 2 * dy). The texts mix Latin and CJK words, so both fonts are drawn.
void build_labels(obj *parent, int count, int x0, int y0, int cols, int dx, int dy)
{
    for (int i = 0; i < count; i++) {
        obj *l = label_create(parent);
        label_set_text_fmt(l, "%s %d", words[i % 10], i);
        obj_move_to(l, x0 + (i % cols) * dx, y0 + (i / cols) * dy);
        set_text_color(l, i % 3 ? 0xFFFF : 0xFEE5);
    }
}

void build()
{
    // sc.disp is set first, so a second call returns here even if the fonts failed.
    if (sc.disp)
        return;
    sc.disp = headless_new(1280, 800);
    display_set_default(sc.disp);
    sc.zh = font_open(cjk_font, 16);
    sc.f16 = font_open(latin_font, 16);
    if (!sc.f16 || !sc.zh) {
        fprintf(stderr, "fonts missing\n");
        return;
    }
    // The CJK words are missing from the Latin font and are drawn through this fallback.
    font_set_fallback(sc.f16, sc.zh);
    font_set_default(sc.f16);
    icon = make_icon();

    obj *scr = screen_active(sc.disp);
    set_bg_color(scr, 0x18E3);
    sc.busy_screen = scr;
    // 120 cards: rounded, bordered, with a vertical gradient; every 24th has a shadow.
    for (int i = 0; i < 120; i++) {
        obj *c = obj_create(scr);
        obj_remove_all_styles(c);
        obj_resize(c, 96, 56);
        // 12 columns 104 px apart and 10 rows 64 px apart.
        obj_move_to(c, 8 + (i % 12) * 104, 8 + (i / 12) * 64);
        set_radius(c, 8);
        set_bg_opa(c, opa_cover);
        set_bg_color(c, 0x5AEB);
        set_bg_grad_color(c, 0x3186);
        set_bg_grad_dir(c, grad_dir::ver);
        set_border_width(c, 2);
        set_border_color(c, 0x8410);
        // True for i = 5, 29, 53, 77 and 101: five shadowed cards.
        if (i % 24 == 5) {
            set_shadow_width(c, 16);
            set_shadow_opa(c, 160);
            set_shadow_ofs_y(c, 3);
        }
    }
    build_labels(scr, 200, 14, 14, 12, 104, 32);
    // 30 recoloured images along the bottom.
    for (int i = 0; i < 30; i++) {
        obj *o = obj_create(scr);
        obj_remove_all_styles(o);
        obj_resize(o, 32, 32);
        obj_move_to(o, 10 + i * 40, 660);
        // The palette index cycles 0..18, and the colour travels to icon_draw as user_data.
        obj_listen(o, icon_draw, ev_draw_main, (void *)(uintptr_t)palette_main((palette)(i % 19)));
    }
    sc.meter_obj = meter_create(scr);
    obj_move_to(sc.meter_obj, 1260, 400);

    // A second screen holding only labels, used by the two text benchmarks.
    sc.text_screen = screen_create(sc.disp);
    set_bg_color(sc.text_screen, 0x0000);
    build_labels(sc.text_screen, 200, 10, 10, 10, 125, 38);
    display_refresh(sc.disp);
    // KL57_BENCH_SHOT=file.png saves the busy scene, to look at what is measured.
    if (const char *shot = getenv("KL57_BENCH_SHOT"))
        headless_screenshot(sc.disp, shot);
}

void full_redraw(benchmark::State &st, obj *scr)
{
    build();
    // The load and the first refresh stay outside the loop, so each timed pass is one invalidate
    // of the whole display (nullptr area) and its redraw.
    screen_load(scr);
    display_refresh(sc.disp);
    for (auto _ : st) {
        display_invalidate(sc.disp, nullptr);
        display_refresh(sc.disp);
    }
}

void BM_full_redraw(benchmark::State &st)
{
    // busy_screen is null until build() has run, so the comma expression builds the scene before
    // reading it.
    full_redraw(st, sc.busy_screen ? sc.busy_screen : (build(), sc.busy_screen));
}
BENCHMARK(BM_full_redraw)->Unit(benchmark::kMillisecond);

void BM_meter_redraw(benchmark::State &st)
{
    build();
    screen_load(sc.busy_screen);
    display_refresh(sc.disp);
    meter *m = (meter *)sc.meter_obj;
    for (auto _ : st) {
        // Alternating between 60 and 61 moves the fill edge by 3 rows on every pass. The
        // invalidate then limits the redraw to the meter's 8 x 300 area, the figure the counter
        // records.
        m->value = m->value == 60 ? 61 : 60;
        obj_invalidate(sc.meter_obj);
        display_refresh(sc.disp);
    }
    st.counters["px_per_refresh"] = 8 * 300;
}
BENCHMARK(BM_meter_redraw)->Unit(benchmark::kMicrosecond);

void BM_text_cold(benchmark::State &st)
{
    build();
    screen_load(sc.text_screen);
    display_refresh(sc.disp);
    for (auto _ : st) {
        st.PauseTiming();
        // The cache is cleared outside the timed part, so each timed refresh rasterises every
        // glyph again; BM_text_warm keeps the cache filled.
        glyph_cache_clear();
        display_invalidate(sc.disp, nullptr);
        st.ResumeTiming();
        display_refresh(sc.disp);
    }
}
BENCHMARK(BM_text_cold)->Unit(benchmark::kMillisecond);

void BM_text_warm(benchmark::State &st)
{
    build();
    screen_load(sc.text_screen);
    display_refresh(sc.disp);
    for (auto _ : st) {
        display_invalidate(sc.disp, nullptr);
        display_refresh(sc.disp);
    }
}
BENCHMARK(BM_text_warm)->Unit(benchmark::kMillisecond);

// One label of the busy screen changes its text (layout of its siblings, then a small redraw).
void BM_label_update(benchmark::State &st)
{
    build();
    screen_load(sc.busy_screen);
    display_refresh(sc.disp);
    // The 120 cards were created before the labels, so index 150 falls among the labels.
    obj *l = obj_child(sc.busy_screen, 150);
    int n = 0;
    for (auto _ : st) {
        label_set_text_fmt(l, "%d dB", n++ % 100);
        display_refresh(sc.disp);
    }
}
BENCHMARK(BM_label_update)->Unit(benchmark::kMicrosecond);

// Nothing changes: the handler runs timers and input but draws nothing.
void BM_idle_pass(benchmark::State &st)
{
    build();
    screen_load(sc.busy_screen);
    display_refresh(sc.disp);
    // The baselines are taken after the settling refresh, so the counters report only what the
    // loop itself flushed.
    uint32_t flushes0 = headless_flush_count(sc.disp);
    uint64_t px0 = headless_flushed_pixels(sc.disp);
    for (auto _ : st) {
        process();
        display_refresh(sc.disp);
    }
    st.counters["flushes"] = (double)(headless_flush_count(sc.disp) - flushes0);
    st.counters["pixels_drawn"] = (double)(headless_flushed_pixels(sc.disp) - px0);
}
BENCHMARK(BM_idle_pass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
