// Text measurement, line breaking and drawing.
#include <algorithm>
#include <cstring>

#include "gui/draw.h"
#include "gui/font.h"
#include "gui/obj.h"
#include "gui/text_internal.h"

namespace gui {

namespace {

// Returns true when cp falls in one of five fixed code point ranges. Line breaking allows a break
// before and after such a character even without spaces.
bool is_cjk(uint32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Falls back to font_default() for a null font. Callers still check the result for null.
const font *pick(const font *f) { return f ? f : font_default(); }

} // namespace

// Stops at len bytes or at the first NUL, whichever comes first, and skips \n and \r. A missing
// glyph counts as advance 0 but still gets spacing. Example: three glyphs of advance 6 with
// letter_space 2 give 3*(6+2) - 2 = 22, because the spacing after the last glyph is removed.
coord text_width(const char *txt, uint32_t len, const font *f, coord letter_space)
{
    f = pick(f);
    if (!txt || !f)
        return 0;
    coord w = 0;
    uint32_t i = 0;
    int n = 0;
    while (i < len && txt[i]) {
        uint32_t cp = utf8_next(txt, &i);
        if (cp == '\n' || cp == '\r')
            continue;
        const glyph *g = glyph_get(f, cp);
        w += (g ? g->advance : 0) + letter_space;
        n++;
    }
    if (n)
        w -= letter_space;
    return w;
}

// Returns the byte length of the first line of txt, including a terminating '\n', and stores its
// pixel width in *width. txt must not be null. Example: "ab cd" with glyph advances of 5 each and
// max_width 18: the space makes w 15 and w_at_break 10, then c would make 20, so the call returns
// 3 with width 10.
uint32_t text_line_break(const char *txt, const font *f, coord max_width, coord letter_space,
                         coord *width, uint8_t flags)
{
    f = pick(f);
    uint32_t i = 0, last_break = 0;
    coord w = 0, w_at_break = 0;
    bool wrap = !(flags & text_flag_expand) && max_width >= 0;
    int n = 0;
    while (txt[i]) {
        uint32_t start = i;
        uint32_t cp = utf8_next(txt, &i);
        if (cp == '\n') {
            if (width)
                *width = w;
            return i;
        }
        if (cp == '\r')
            continue;
        const glyph *g = f ? glyph_get(f, cp) : nullptr;
        coord adv = (g ? g->advance : 0) + (n ? letter_space : 0);
        // A space never triggers the wrap, so trailing spaces may pass max_width. The n > 0 test
        // keeps at least one glyph on every line, even a glyph wider than max_width.
        if (wrap && n > 0 && w + adv > max_width && cp != ' ') {
            // A CJK character that does not fit breaks directly before itself through the branch
            // below.
            if (last_break > 0 && !is_cjk(cp)) {
                if (width)
                    *width = w_at_break;
                return last_break;
            }
            if (width)
                *width = w;
            return start;
        }
        // A CJK character allows a break before it, at the width of everything before it.
        if (is_cjk(cp) && n > 0) {
            last_break = start;
            w_at_break = w;
        }
        w += adv;
        n++;
        if (cp == ' ') {
            last_break = i;
            w_at_break = w - adv; // the space at the end of a line takes no width
        } else if (is_cjk(cp)) {
            last_break = i;
            w_at_break = w;
        }
    }
    if (width)
        *width = w;
    return i;
}

// Breaks the text into lines one by one. The result's width is the widest line and its height is
// lines*lh + (lines-1)*line_space. Null or empty text measures one line tall and zero wide. A
// trailing '\n' adds an empty last line: "ab\n" counts 2 lines.
point text_size(const char *txt, const font *f, coord letter_space, coord line_space,
                coord max_width, uint8_t flags)
{
    f = pick(f);
    point sz {0, 0};
    if (!f)
        return sz;
    coord lh = font_line_height(f);
    if (!txt || !txt[0]) {
        sz.y = lh;
        return sz;
    }
    uint32_t pos = 0;
    int lines = 0;
    while (txt[pos]) {
        coord w = 0;
        uint32_t n = text_line_break(txt + pos, f, max_width, letter_space, &w, flags);
        // Guarantees that the loop advances.
        if (n == 0)
            n = 1;
        sz.x = std::max(sz.x, w);
        lines++;
        pos += n;
        if (!txt[pos] && txt[pos - 1] == '\n')
            lines++;
    }
    sz.y = lines * lh + (lines - 1) * line_space;
    return sz;
}

void text_paint_init(text_paint *p)
{
    memset(p, 0, sizeof(*p));
    p->opacity = 255;
}

void obj_text_paint(const obj *o, uint32_t part, text_paint *p)
{
    text_paint_init(p);
    p->fnt = get_text_font(o, part);
    p->col = obj_filter_color(o, part, get_text_color(o, part));
    // The text opacity is scaled by the part's overall opacity, so 128 and 128 give 64.
    uint32_t op = (uint32_t)get_text_opa(o, part) * get_opa(o, part) / 255;
    p->opacity = (opa)op;
    p->letter_space = get_text_letter_space(o, part);
    p->line_space = get_text_line_space(o, part);
    p->align = get_text_align(o, part);
}

// Clips the glyph box to ctx->clip and blends each nonzero coverage byte in colour c. The bitmap
// is stored row by row, w bytes per row. With o below 255 the coverage is scaled: cov 200 and o
// 128 give (200*128+128)>>8 = 100.
static void draw_glyph(draw_ctx *ctx, const glyph *g, coord x, coord y, color c, opa o)
{
    area ga = area_of(x, y, g->w, g->h);
    area ca;
    if (!g->w || !area_intersect(&ca, ga, ctx->clip))
        return;
    for (coord yy = ca.y1; yy <= ca.y2; yy++) {
        const uint8_t *src = g->bits + (size_t)(yy - y) * g->w + (ca.x1 - x);
        color *dst = draw_pixel(ctx, ca.x1, yy);
        for (coord xx = ca.x1; xx <= ca.x2; xx++, src++, dst++) {
            uint8_t cov = *src;
            if (!cov)
                continue;
            opa a = o == 255 ? cov : (opa)((cov * (uint32_t)o + 128) >> 8);
            *dst = blend(*dst, c, a);
        }
    }
}

// Draws the text and then the suffix as one run. The shared pen x makes letter_space also separate
// the text from the suffix. Glyphs before clip.x1 are skipped, with 2 px of slack, and a run stops
// once the pen passes clip.x2.
static void draw_line_text(draw_ctx *ctx, const text_paint *p, const font *f, const char *txt,
                           uint32_t len, coord x, coord base, const char *suffix)
{
    uint32_t i = 0;
    bool first = true;
    auto run = [&](const char *s, uint32_t n) {
        uint32_t k = 0;
        while (k < n && s[k]) {
            uint32_t cp = utf8_next(s, &k);
            if (cp == '\n' || cp == '\r')
                continue;
            const glyph *g = glyph_get(f, cp);
            if (!g)
                continue;
            if (!first)
                x += p->letter_space;
            first = false;
            if (x > ctx->clip.x2)
                return;
            if (x + g->advance + 2 >= ctx->clip.x1)
                draw_glyph(ctx, g, x + g->left, base - g->top, p->col, p->opacity);
            x += g->advance;
        }
    };
    run(txt, len);
    (void)i;
    if (suffix)
        run(suffix, (uint32_t)strlen(suffix));
}

// Lays out lines at the area's width, or without wrapping when the expand flag is set, and offsets
// them by ofs_x and ofs_y. Every line is aligned, but only lines that overlap the clip are drawn.
// With the dots flag, a line that is too wide, or the last line that fits while more text follows,
// is cut, ends in "...", and ends the drawing.
void draw_text(draw_ctx *ctx, const text_paint *p, const area &a, const char *txt)
{
    const font *f = pick(p->fnt);
    if (!f || !txt || p->opacity == 0)
        return;
    area ca;
    if (!area_intersect(&ca, a, ctx->clip)) {
        // Text may still reach outside its area when not clipped by it (glyph overhang).
        return;
    }
    coord lh = font_line_height(f);
    coord asc = font_ascent(f);
    coord max_w = (p->flags & text_flag_expand) ? -1 : area_width(a);
    coord y = a.y1 + p->ofs_y;
    uint32_t pos = 0;
    static const char dots[] = "...";
    while (txt[pos]) {
        coord w = 0;
        uint32_t n = text_line_break(txt + pos, f, max_w, p->letter_space, &w, p->flags);
        if (n == 0)
            n = 1;
        // Tells whether the next line would end below a.y2. Example: y 0, lh 16, line_space 4 and
        // a.y2 30 give 35 > 30, so the line is true here.
        bool no_room_below = y + lh + p->line_space + lh - 1 > a.y2;
        bool more = txt[pos + n] != 0;
        const char *suffix = nullptr;
        uint32_t len = n;
        if ((p->flags & text_flag_dots) && ((no_room_below && more) || (max_w >= 0 && w > max_w))) {
            // Cut so that the text and the dots fit the width.
            coord dots_w = text_width(dots, 3, f, p->letter_space) + p->letter_space;
            uint32_t k = 0, keep = 0;
            coord acc = 0;
            // Keeps whole code points while the text plus the dots fit area_width(a). The limit
            // holds even with the expand flag, and the loop stops at a newline.
            while (k < n && txt[pos + k] && txt[pos + k] != '\n') {
                uint32_t before = k;
                uint32_t cp = utf8_next(txt + pos, &k);
                const glyph *g = glyph_get(f, cp);
                coord adv = (g ? g->advance : 0) + (before ? p->letter_space : 0);
                if (acc + adv + dots_w > area_width(a))
                    break;
                acc += adv;
                keep = k;
            }
            len = keep;
            suffix = dots;
            w = acc + dots_w;
            more = false;
        }
        if (len > 0 && (txt[pos + len - 1] == '\n'))
            len--;
        coord x = a.x1 + p->ofs_x;
        // Center alignment adds half the free width: an area 100 wide and w 40 give +30.
        if (p->align == text_align::center)
            x += (area_width(a) - w) / 2;
        else if (p->align == text_align::right)
            x += area_width(a) - w;
        if (y + lh > ctx->clip.y1 && y <= ctx->clip.y2)
            draw_line_text(ctx, p, f, txt + pos, len, x, y + asc, suffix);
        if (!more && suffix)
            break;
        pos += n;
        y += lh + p->line_space;
        if (y > ctx->clip.y2)
            break;
        if ((p->flags & text_flag_clip) && y + lh - 1 > a.y2)
            break;
    }
}

} // namespace gui
