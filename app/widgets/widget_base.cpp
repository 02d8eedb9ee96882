/*
 * Gives the mixer's widgets a shared look and shared helpers. widget_create_themed makes an
 * object, and widget_init_themed initialises it so it takes the card and scroll bar styles of
 * base_apply instead of the display theme's. Those style records are built on first use and shared
 * by every object styled this way. The rest are small helpers: a tag, pixel scaling, fonts,
 * float-to-int clamping and UTF-8-aware text copying.
 */
#include "app/widgets/widget_base.h"

#include <cmath>
#include <cstring>

#include "gui/display.h"
#include "gui/font.h"
#include "gui/style.h"
#include "gui/theme.h"
#include "platform/resdisk.h"

using gui::obj;

void widget_tag_set(obj *o, int tag)
{
    if (o)
        gui::obj_set_local(o, WIDGET_TAG_PROP, gui::sv_num(tag), gui::part_main);
}

int widget_tag_get(const obj *o)
{
    gui::style_value v {};
    // A null object and an object whose property was never set both give 0, so a tag of 0 reads
    // the same as no tag.
    if (!o || !gui::obj_get_local(o, WIDGET_TAG_PROP, gui::part_main, &v))
        return 0;
    return v.num;
}

gui::coord widget_dpx(int n)
{
    if (n <= 0)
        return n;
    // Scales by 130/160, rounded to nearest: 10 gives 1380 / 160 = 8, and 1 gives 210 / 160 = 1.
    int v = (n * 130 + 80) / 160;
    return v < 1 ? 1 : v;
}

namespace {

// The base theme: one card look and its scroll bar, shared by every widget class.
struct base_styles {
    bool ready;
    gui::style card, scrollbar, scrollbar_scrolled;
};
base_styles base;

void base_build()
{
    // The records are filled on the first apply only, then reused for every later object.
    if (base.ready)
        return;
    base.ready = true;
    gui::style *s = &base.card;
    gui::style_init(s);
    gui::set_radius(s, widget_dpx(10));
    gui::set_bg_opa(s, gui::opa_cover);
    gui::set_bg_color(s, gui::color_white);
    gui::set_border_color(s, gui::palette_lighten(gui::palette::grey, 2));
    gui::set_border_width(s, widget_dpx(2));
    gui::set_border_post(s, true);
    gui::set_text_color(s, gui::palette_darken(gui::palette::grey, 4));
    gui::set_pad_all(s, widget_dpx(20));
    gui::set_pad_gap(s, widget_dpx(11));
    gui::set_line_color(s, gui::palette_main(gui::palette::grey));
    gui::set_line_width(s, widget_dpx(1));

    s = &base.scrollbar;
    gui::style_init(s);
    gui::set_bg_color(s, gui::palette_main(gui::palette::grey));
    gui::set_radius(s, gui::radius_circle);
    gui::set_pad_all(s, widget_dpx(6));
    gui::set_width(s, widget_dpx(4));
    gui::set_height(s, widget_dpx(4));
    gui::set_bg_opa(s, 102);

    gui::style_init(&base.scrollbar_scrolled);
    gui::set_bg_opa(&base.scrollbar_scrolled, gui::opa_cover);
}

void base_apply(gui::theme *, obj *o)
{
    base_build();
    gui::obj_add_style(o, &base.card, gui::part_main);
    gui::obj_add_style(o, &base.scrollbar, gui::part_scrollbar);
    gui::obj_add_style(o, &base.scrollbar_scrolled, gui::part_scrollbar | gui::state_scrolled);
}

} // namespace

void widget_init_themed(obj *o)
{
    if (!o)
        return;
    gui::theme *t = gui::display_theme(gui::obj_display(o));
    // Without a display theme, the object is initialised first and then gets the base styles
    // directly.
    if (!t) {
        gui::class_init_object(o);
        base_apply(nullptr, o);
        return;
    }
    // The apply hook is swapped only for the duration of class_init_object, so other objects keep
    // the display theme's apply step.
    auto keep = t->apply;
    t->apply = base_apply;
    gui::class_init_object(o);
    t->apply = keep;
}

obj *widget_create_themed(const gui::obj_class *cls, obj *parent)
{
    obj *o = gui::class_new_object(cls, parent);
    widget_init_themed(o);
    return o;
}

// These values are raw pixels, unlike the base card, whose sizes go through widget_dpx.
void widget_card_style_init(gui::style *s, int pad)
{
    gui::style_init(s);
    gui::set_radius(s, 8);
    gui::set_bg_opa(s, gui::opa_cover);
    gui::set_bg_color(s, gui::color_white);
    gui::set_border_color(s, gui::palette_lighten(gui::palette::grey, 2));
    gui::set_border_width(s, 2);
    gui::set_border_post(s, true);
    gui::set_text_color(s, gui::palette_darken(gui::palette::grey, 4));
    gui::set_pad_all(s, pad);
    gui::set_pad_row(s, 10);
    gui::set_pad_column(s, 2);
    gui::set_line_color(s, gui::palette_main(gui::palette::grey));
    gui::set_line_width(s, 1);
}

const gui::font *widget_font_small()
{
    gui::theme *t = gui::display_theme();
    if (t && t->fnt)
        return t->fnt;
    return gui::font_default();
}

const gui::font *widget_font_marker() { return font_get(20); }

namespace {
int clamp_common(double v, int lo, int hi, bool round)
{
    if (std::isnan(v))
        return lo > 0 ? lo : hi < 0 ? hi : 0;
    if (v <= double(lo))
        return lo;
    if (v >= double(hi))
        return hi;
    // Only values strictly inside lo..hi reach this line: 2.5 gives 3 when rounded and 2 when
    // truncated, -2.5 gives -3 and -2.
    return int(round ? std::round(v) : std::trunc(v));
}
} // namespace

int widget_round_clamp(double v, int lo, int hi) { return clamp_common(v, lo, hi, true); }
int widget_trunc_clamp(double v, int lo, int hi) { return clamp_common(v, lo, hi, false); }

size_t widget_copy_text(char *dst, size_t dst_size, const char *src, size_t max_bytes)
{
    if (!dst || dst_size == 0)
        return 0;
    // A null src copies nothing and leaves dst empty.
    size_t limit = dst_size - 1 < max_bytes ? dst_size - 1 : max_bytes;
    size_t n = 0;
    if (src) {
        while (n < limit && src[n])
            n++;
        // A cut inside a multi-byte character backs up to the character's first byte.
        if (src[n] && n > 0) {
            size_t start = n;
            while (start > 0 && (uint8_t(src[start]) & 0xC0) == 0x80)
                start--;
            n = start;
        }
    }
    if (n)
        memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}
