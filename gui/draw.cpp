/*
 * Software rasteriser for RGB565 draw contexts. obj_*_paint functions turn an object's styles into
 * paint structs, and the draw_* functions turn those into pixels, each limited to ctx->clip and
 * blended through blend or fill_span. Anti-aliasing comes from a per-pixel coverage value that
 * scales the opacity: a supersampled table for rounded corners, distance estimates for lines, arcs
 * and shadows, and eight sub-scanlines for polygons. draw_rect paints in a fixed order: shadow,
 * outline, background, then border, so later layers cover earlier ones. The only file-level state
 * is corner_cache, which holds corner tables between calls and is emptied only by
 * corner_cache_trim at the start of draw_rect.
 */
#include "gui/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "gui/image.h"
#include "gui/obj.h"

namespace gui {

// ---- context ----

void draw_ctx_for_image(draw_ctx *ctx, image *img)
{
    // The image's own pixel array becomes the buffer. The inclusive area runs 0..w-1 and 0..h-1,
    // so rows are taken as packed, with stride equal to the width. The clip starts as the whole
    // image.
    ctx->buf = image_colors(img);
    ctx->buf_area = area {0, 0, img->header.w - 1, img->header.h - 1};
    ctx->stride = img->header.w;
    ctx->clip = ctx->buf_area;
}

// Example: clip {0,0,99,99} and a {50,50,150,150} give clip {50,50,99,99}. With no overlap the
// clip becomes {0,0,-1,-1}, so every x1..x2 or y1..y2 loop over it runs zero times. The old clip
// is returned for draw_clip_pop.
area draw_clip_push(draw_ctx *ctx, const area &a, bool *ok)
{
    area old = ctx->clip;
    area n;
    bool good = area_intersect(&n, old, a);
    if (good)
        ctx->clip = n;
    else
        ctx->clip = area {0, 0, -1, -1};
    if (ok)
        *ok = good;
    return old;
}

// Unlike draw_pixel, there is no clip check: callers must pass a point inside buf_area. The 64-bit
// cast keeps y * stride from overflowing on large buffers.
static inline color *px_at(const draw_ctx *ctx, coord x, coord y)
{
    return ctx->buf + (int64_t)(y - ctx->buf_area.y1) * ctx->stride + (x - ctx->buf_area.x1);
}

// Product of two 0..255 opacities, scaled back to 0..255 with rounding: 255*255 gives 255, and
// 128*128 gives (16384+127)/255 = 64.
static inline opa mul_opa(opa a, opa b) { return (opa)(((uint32_t)a * b + 127) / 255); }

// Does nothing for n <= 0 or o == 0. Full opacity is a plain fill, and anything else uses the same
// packed 5/6/5 blend as blend(), with the foreground spread only once.
static void fill_span(color *p, coord n, color c, opa o)
{
    if (n <= 0 || o == 0)
        return;
    if (o >= 255) {
        std::fill_n(p, n, c);
        return;
    }
    // Precomputed foreground for the parallel blend.
    uint32_t f = ((uint32_t)c | ((uint32_t)c << 16)) & 0x07E0F81F;
    // The opacity is cut to 0..32 with rounding, so o = 128 gives 132 >> 3 = 16, which is half.
    uint32_t a = ((uint32_t)o + 4) >> 3;
    for (coord i = 0; i < n; i++) {
        // The mask keeps green in the high half-word and red and blue in the low one, with empty
        // bits between channels so each channel's product stays apart from its neighbours.
        uint32_t b = ((uint32_t)p[i] | ((uint32_t)p[i] << 16)) & 0x07E0F81F;
        // Each channel moves b + (f - b) * a / 32. The subtraction can wrap, and the final mask
        // drops the bits that spill between channels.
        uint32_t r = (b + (((f - b) * a) >> 5)) & 0x07E0F81F;
        // Folds green back down from the high half-word into its RGB565 position.
        p[i] = (color)(r | (r >> 16));
    }
}

// ---- paints ----

void rect_paint_init(rect_paint *p)
{
    // Zeroing turns every width off, so no border, outline or shadow is drawn. The opacities are
    // then set to 255, so a caller only needs to set a width to enable a feature.
    memset(p, 0, sizeof(*p));
    p->opacity = 255;
    p->bg_opa = 255;
    // With main stop 0 and grad stop 255, a gradient runs over the full length of the area.
    p->bg_grad_stop = 255;
    p->border_opa = 255;
    p->border_side = side_full;
    p->outline_opa = 255;
    p->shadow_opa = 255;
}

void obj_rect_paint(const obj *o, uint32_t part, rect_paint *p)
{
    rect_paint_init(p);
    p->opacity = get_opa(o, part);
    // Parts other than the main one are also faded by the main part's opacity, so fading an object
    // fades all of its parts.
    if (part != part_main)
        p->opacity = mul_opa(p->opacity, get_opa(o, part_main));
    p->radius = get_radius(o, part);
    p->bg_opa = get_bg_opa(o, part);
    // Colours and related values are read only for features that are switched on. Otherwise the
    // fields keep the defaults from rect_paint_init.
    if (p->bg_opa) {
        p->bg_color = obj_filter_color(o, part, get_bg_color(o, part));
        p->bg_grad = get_bg_grad_dir(o, part);
        if (p->bg_grad != grad_dir::none) {
            p->bg_grad_color = obj_filter_color(o, part, get_bg_grad_color(o, part));
            p->bg_main_stop = get_bg_main_stop(o, part);
            p->bg_grad_stop = get_bg_grad_stop(o, part);
        }
    }
    p->border_width = get_border_width(o, part);
    if (p->border_width) {
        p->border_color = obj_filter_color(o, part, get_border_color(o, part));
        p->border_opa = get_border_opa(o, part);
        p->border_side = get_border_side(o, part);
    }
    p->outline_width = get_outline_width(o, part);
    if (p->outline_width) {
        p->outline_color = obj_filter_color(o, part, get_outline_color(o, part));
        p->outline_opa = get_outline_opa(o, part);
        p->outline_pad = get_outline_pad(o, part);
    }
    p->shadow_width = get_shadow_width(o, part);
    if (p->shadow_width) {
        p->shadow_color = obj_filter_color(o, part, get_shadow_color(o, part));
        p->shadow_opa = get_shadow_opa(o, part);
        p->shadow_ofs_x = get_shadow_ofs_x(o, part);
        p->shadow_ofs_y = get_shadow_ofs_y(o, part);
        p->shadow_spread = get_shadow_spread(o, part);
    }
}

void line_paint_init(line_paint *p)
{
    memset(p, 0, sizeof(*p));
    p->width = 1;
    p->opacity = 255;
}

void obj_line_paint(const obj *o, uint32_t part, line_paint *p)
{
    line_paint_init(p);
    p->col = obj_filter_color(o, part, get_line_color(o, part));
    p->width = get_line_width(o, part);
    // Only this part's own opacity is applied here, not the main part's opacity as in
    // obj_rect_paint.
    p->opacity = mul_opa(get_line_opa(o, part), get_opa(o, part));
    p->dash_width = get_line_dash_width(o, part);
    p->dash_gap = get_line_dash_gap(o, part);
    // A single style sets both end caps.
    p->round_start = p->round_end = get_line_rounded(o, part);
}

void arc_paint_init(arc_paint *p)
{
    memset(p, 0, sizeof(*p));
    p->width = 1;
    p->opacity = 255;
}

void obj_arc_paint(const obj *o, uint32_t part, arc_paint *p)
{
    arc_paint_init(p);
    p->col = obj_filter_color(o, part, get_arc_color(o, part));
    p->width = get_arc_width(o, part);
    p->opacity = mul_opa(get_arc_opa(o, part), get_opa(o, part));
    p->rounded = get_arc_rounded(o, part);
}

// ---- rounded rectangles ----

namespace {

// Coverage of the corner pixels of a quarter circle of radius r: table[dy * r + dx] with dx, dy
// counted from the outer edges of the corner square.
std::unordered_map<coord, std::vector<uint8_t>> corner_cache;

// Called where no table pointer is held (start of a rectangle).
void corner_cache_trim()
{
    // Beyond 256 cached radii, the whole cache is dropped. This frees the vectors that earlier
    // table pointers point into, so it must not run while an rrect is in use.
    if (corner_cache.size() > 256)
        corner_cache.clear();
}

// Returns a table of r*r coverage bytes. Inserting into an unordered_map keeps pointers to other
// elements valid, so tables returned earlier stay usable until the next trim.
const uint8_t *corner_table(coord r)
{
    std::unordered_map<coord, std::vector<uint8_t>> &cache = corner_cache;
    auto it = cache.find(r);
    if (it != cache.end())
        return it->second.data();
    // operator[] adds an empty vector for r, which is then sized and filled in place.
    std::vector<uint8_t> &t = cache[r];
    t.resize((size_t)r * r);
    // 4 x 4 samples per pixel.
    for (coord dy = 0; dy < r; dy++)
        for (coord dx = 0; dx < r; dx++) {
            int inside = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    // Sample distances from the circle's centre, which lies r pixels in from both
                    // outer edges of the corner square. Pixel (0,0) is the outermost corner pixel.
                    double px = r - (dx + (sx + 0.5) / 4.0);
                    double py = r - (dy + (sy + 0.5) / 4.0);
                    if (px * px + py * py <= (double)r * r)
                        inside++;
                }
            // Counts 16 samples and scales them to 0..255: 16 inside gives 255, and 8 inside gives
            // 127.
            t[(size_t)dy * r + dx] = (uint8_t)(inside * 255 / 16);
        }
    return t.data();
}

coord clamp_radius(const area &a, coord r)
{
    // The radius is limited to half the shorter side. Example: a 10 by 6 area with r 8 gives 3. A
    // negative radius becomes 0.
    coord m = std::min(area_width(a), area_height(a)) / 2;
    if (r > m)
        r = m;
    return r < 0 ? 0 : r;
}

struct rrect {
    // The area, its clamped radius, and that radius's corner table, which is null when the radius
    // is 0.
    area a;
    coord r;
    const uint8_t *tab;
};

rrect make_rrect(const area &a, coord r)
{
    rrect rr {a, clamp_radius(a, r), nullptr};
    if (rr.r > 0)
        rr.tab = corner_table(rr.r);
    return rr;
}

inline uint8_t rr_cov(const rrect &rr, coord x, coord y)
{
    if (x < rr.a.x1 || x > rr.a.x2 || y < rr.a.y1 || y > rr.a.y2)
        return 0;
    if (rr.r == 0)
        return 255;
    // dx is the distance from the nearer left or right edge inside a corner column, or -1 in the
    // middle columns. Example: area x 0..19 with r 4 gives x=2 → 2, x=18 → 1, x=10 → -1 → 255.
    coord dx = x < rr.a.x1 + rr.r ? x - rr.a.x1 : (x > rr.a.x2 - rr.r ? rr.a.x2 - x : -1);
    if (dx < 0)
        return 255;
    coord dy = y < rr.a.y1 + rr.r ? y - rr.a.y1 : (y > rr.a.y2 - rr.r ? rr.a.y2 - y : -1);
    if (dy < 0)
        return 255;
    // Both corners of a side share the same table, because dx and dy are mirrored toward the
    // nearer edge.
    return rr.tab[(size_t)dy * rr.r + dx];
}

// Colour of the gradient at position pos of len.
color grad_at(const rect_paint *p, coord pos, coord len)
{
    // Maps the position to 0..255 along the length. Example: len 11 and pos 5 give 5*255/10 = 127.
    int t = len > 1 ? (int)((int64_t)pos * 255 / (len - 1)) : 0;
    int s1 = p->bg_main_stop, s2 = p->bg_grad_stop;
    if (t <= s1)
        return p->bg_color;
    if (t >= s2)
        return p->bg_grad_color;
    // Between the stops the two colours mix linearly. Example: stops 64 and 192 with t = 128 give
    // mix 127.
    int mix = (t - s1) * 255 / (s2 - s1 > 0 ? s2 - s1 : 1);
    return blend(p->bg_color, p->bg_grad_color, (opa)mix);
}

// clip must already lie inside both a and ctx->clip; draw_rect passes their intersection.
void draw_bg(draw_ctx *ctx, const rect_paint *p, const area &a, const area &clip)
{
    opa o = mul_opa(p->bg_opa, p->opacity);
    if (o == 0)
        return;
    rrect rr = make_rrect(a, p->radius);
    coord h = area_height(a), w = area_width(a);
    std::vector<color> hor;
    // A horizontal gradient depends only on x, so its colours are computed once per clip column. A
    // vertical one is computed once per row below.
    if (p->bg_grad == grad_dir::hor) {
        hor.resize((size_t)area_width(clip));
        for (coord x = clip.x1; x <= clip.x2; x++)
            hor[(size_t)(x - clip.x1)] = grad_at(p, x - a.x1, w);
    }
    for (coord y = clip.y1; y <= clip.y2; y++) {
        color c = p->bg_grad == grad_dir::ver ? grad_at(p, y - a.y1, h) : p->bg_color;
        color *row = px_at(ctx, 0, y);
        // dy is the row's distance from the nearer top or bottom edge inside the corner rows, and
        // -1 elsewhere or when there is no radius.
        coord dy =
            rr.r == 0 ? -1 : (y < a.y1 + rr.r ? y - a.y1 : (y > a.y2 - rr.r ? a.y2 - y : -1));
        coord mid1 = clip.x1, mid2 = clip.x2;
        if (dy >= 0) {
            const uint8_t *tr = rr.tab + (size_t)dy * rr.r;
            // Left corner columns: x - a.x1 is dx from the left edge, so it indexes straight into
            // the table row.
            coord l2 = std::min(clip.x2, a.x1 + rr.r - 1);
            for (coord x = clip.x1; x <= l2; x++) {
                uint8_t cv = tr[x - a.x1];
                if (cv) {
                    color cc = hor.empty() ? c : hor[(size_t)(x - clip.x1)];
                    row[x - ctx->buf_area.x1] =
                        blend(row[x - ctx->buf_area.x1], cc, mul_opa(cv, o));
                }
            }
            coord r1 = std::max(clip.x1, a.x2 - rr.r + 1);
            for (coord x = r1; x <= clip.x2; x++) {
                // Right corner columns are mirrored: a.x2 - x is the distance from the right edge.
                uint8_t cv = tr[a.x2 - x];
                if (cv) {
                    color cc = hor.empty() ? c : hor[(size_t)(x - clip.x1)];
                    row[x - ctx->buf_area.x1] =
                        blend(row[x - ctx->buf_area.x1], cc, mul_opa(cv, o));
                }
            }
            // In corner rows, the solid middle span lies between the two corner columns. In other
            // rows it stays the full clip width.
            mid1 = std::max(clip.x1, a.x1 + rr.r);
            mid2 = std::min(clip.x2, a.x2 - rr.r);
        }
        // Empty when the clip lies wholly within the corner columns.
        if (mid1 > mid2)
            continue;
        if (hor.empty()) {
            fill_span(row + (mid1 - ctx->buf_area.x1), mid2 - mid1 + 1, c, o);
        } else {
            for (coord x = mid1; x <= mid2; x++) {
                color *q = row + (x - ctx->buf_area.x1);
                *q = blend(*q, hor[(size_t)(x - clip.x1)], o);
            }
        }
    }
}

// The ring between two rounded rectangles (inner inside outer), in one colour.
void draw_ring(draw_ctx *ctx, const rrect &out, const rrect &in, bool has_inner, color c, opa o,
               const area &clip)
{
    if (o == 0)
        return;
    area ca;
    if (!area_intersect(&ca, out.a, clip))
        return;
    // band is the widest of the outer radius and the inner inset on the left or right. Columns
    // closer than this to either side may need per-pixel coverage.
    coord band = std::max(out.r, has_inner ? std::max(in.a.x1 - out.a.x1, out.a.x2 - in.a.x2) : 0);
    // Rows above corner_rows_top or below corner_rows_bot may cross a corner of either rectangle.
    // Without an inner rectangle, top is y2+1 and bottom is y1-1, so every row counts as an edge
    // row.
    coord corner_rows_top = has_inner ? std::max(out.a.y1 + out.r, in.a.y1 + in.r) : out.a.y2 + 1;
    coord corner_rows_bot = has_inner ? std::min(out.a.y2 - out.r, in.a.y2 - in.r) : out.a.y1 - 1;
    for (coord y = ca.y1; y <= ca.y2; y++) {
        color *row = px_at(ctx, 0, y);
        bool edge_row = y < corner_rows_top || y > corner_rows_bot;
        // Between the corner rows, the strips from the outer edge to the inner edge are fully
        // covered, so they are filled without coverage lookups.
        if (!edge_row) {
            // Only the left and right strips.
            coord l2 = std::min(ca.x2, in.a.x1 - 1), r1 = std::max(ca.x1, in.a.x2 + 1);
            if (ca.x1 <= l2)
                fill_span(row + (ca.x1 - ctx->buf_area.x1), l2 - ca.x1 + 1, c, o);
            if (r1 <= ca.x2)
                fill_span(row + (r1 - ctx->buf_area.x1), ca.x2 - r1 + 1, c, o);
            continue;
        }
        // The columns m1..m2 are clear of every corner. They are filled solid in a single span
        // unless this row is inside the inner rectangle, where they belong to the hole.
        coord m1 = std::max(ca.x1, out.a.x1 + band), m2 = std::min(ca.x2, out.a.x2 - band);
        for (coord x = ca.x1; x <= ca.x2; x++) {
            if (x == m1 && m1 <= m2) {
                bool inner_here = has_inner && y >= in.a.y1 && y <= in.a.y2;
                if (!inner_here)
                    fill_span(row + (m1 - ctx->buf_area.x1), m2 - m1 + 1, c, o);
                x = m2;
                continue;
            }
            // Ring coverage is the outer coverage minus the inner coverage, dropped when not
            // positive. Example: 255 outer and 200 inner leave 55.
            int cv = rr_cov(out, x, y);
            if (has_inner)
                cv -= rr_cov(in, x, y);
            if (cv <= 0)
                continue;
            color *q = row + (x - ctx->buf_area.x1);
            *q = blend(*q, c, mul_opa((opa)cv, o));
        }
    }
}

// Intensity of a blurred edge at signed distance d (pixels, negative inside), blur width sw.
float shadow_falloff(float d, float sw)
{
    float sigma = sw / 6.0f; // nearly nothing is left at sw / 2, where the drawn area ends
    if (sigma < 0.5f)
        sigma = 0.5f;
    // Gaussian edge: 1 deep inside, 0.5 at d = 0, and falling toward 0 outside. The floor on sigma
    // keeps very small widths from turning into a hard step.
    return 0.5f * std::erfc(d / (sigma * 1.41421356f));
}

void draw_shadow(draw_ctx *ctx, const rect_paint *p, const area &a)
{
    opa o = mul_opa(p->shadow_opa, p->opacity);
    if (o == 0 || p->shadow_width <= 0)
        return;
    // The shadow shape is the rectangle moved by the offsets and grown by the spread on every
    // side. A negative spread large enough makes it invalid, and nothing is drawn.
    area sa = a;
    area_move(&sa, p->shadow_ofs_x, p->shadow_ofs_y);
    sa.x1 -= p->shadow_spread;
    sa.y1 -= p->shadow_spread;
    sa.x2 += p->shadow_spread;
    sa.y2 += p->shadow_spread;
    if (!area_valid(sa))
        return;
    coord sw = p->shadow_width;
    area full = sa;
    // The drawn extent reaches sw/2 + 1 pixels past the shape. Example: sw 12 gives 7.
    full.x1 -= sw / 2 + 1;
    full.y1 -= sw / 2 + 1;
    full.x2 += sw / 2 + 1;
    full.y2 += sw / 2 + 1;
    area ca;
    if (!area_intersect(&ca, full, ctx->clip))
        return;
    // The radius grows with the spread, but only for a rounded rectangle.
    float r = (float)clamp_radius(sa, p->radius > 0 ? p->radius + p->shadow_spread : 0);
    float cx = (sa.x1 + sa.x2 + 1) / 2.0f, cy = (sa.y1 + sa.y2 + 1) / 2.0f;
    // cx and cy are the shape's centre, and hx and hy are the half-extents of its straight part.
    // Together with r they give the signed distance to a rounded box below.
    float hx = area_width(sa) / 2.0f - r, hy = area_height(sa) / 2.0f - r;
    // Pixels under an opaque background are not shadowed.
    bool skip_inner = mul_opa(p->bg_opa, p->opacity) == 255;
    // br is the rectangle's own clamped radius, used to skip the pixels its opaque background will
    // cover.
    coord br = clamp_radius(a, p->radius);
    // Lookup of the falloff by distance in 1/16 px.
    const int lut_half = (int)(sw * 16) + 32;
    std::vector<uint8_t> lut((size_t)lut_half * 2 + 1);
    for (int i = 0; i <= lut_half * 2; i++) {
        float d = (i - lut_half) / 16.0f;
        lut[(size_t)i] = (uint8_t)(shadow_falloff(d, (float)sw) * o + 0.5f);
    }
    for (coord y = ca.y1; y <= ca.y2; y++) {
        color *row = px_at(ctx, 0, y);
        // sk1 > sk2 means nothing is skipped in this row.
        coord sk1 = 1, sk2 = 0;
        // In rows of the straight part, the whole width of the rectangle is skipped. In its corner
        // rows, only the columns between the corners are skipped.
        if (skip_inner && y >= a.y1 + br && y <= a.y2 - br) {
            sk1 = a.x1;
            sk2 = a.x2;
        } else if (skip_inner && y >= a.y1 && y <= a.y2) {
            sk1 = a.x1 + br;
            sk2 = a.x2 - br;
        }
        float qy = std::fabs(y + 0.5f - cy) - hy;
        for (coord x = ca.x1; x <= ca.x2; x++) {
            if (x >= sk1 && x <= sk2) {
                x = sk2;
                continue;
            }
            float qx = std::fabs(x + 0.5f - cx) - hx;
            float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
            // Rounded-box signed distance: the length of the outside part plus the negative inside
            // part, minus the radius.
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            int li = (int)(d * 16) + lut_half;
            // Points deeper inside than the table reaches use the first entry, which is full
            // intensity. Points past its far end get nothing.
            if (li < 0)
                li = 0;
            if (li > lut_half * 2)
                continue;
            uint8_t v = lut[(size_t)li];
            if (!v)
                continue;
            color *q = row + (x - ctx->buf_area.x1);
            *q = blend(*q, p->shadow_color, v);
        }
    }
}

} // namespace

uint8_t rounded_coverage(const area &a, coord r, coord x, coord y)
{
    // Builds the corner table if needed, so it can add an entry to corner_cache.
    return rr_cov(make_rrect(a, r), x, y);
}

void draw_rect(draw_ctx *ctx, const rect_paint *p, const area &a)
{
    if (!area_valid(a) || p->opacity == 0)
        return;
    // Trimming happens here, before any rrect holds a table pointer for this rectangle.
    corner_cache_trim();
    if (p->shadow_width > 0)
        draw_shadow(ctx, p, a);
    // The outline is the ring between a grown by pad and a grown by pad + ow. Both radii grow by
    // the same amounts, so the ring stays concentric. Example: radius 8, pad 2 and ow 3 give inner
    // 10 and outer 13 before clamping.
    if (p->outline_width > 0 && p->outline_opa) {
        coord pad = p->outline_pad, ow = p->outline_width;
        area in = a, out = a;
        in.x1 -= pad;
        in.y1 -= pad;
        in.x2 += pad;
        in.y2 += pad;
        out.x1 -= pad + ow;
        out.y1 -= pad + ow;
        out.x2 += pad + ow;
        out.y2 += pad + ow;
        coord r = clamp_radius(a, p->radius);
        rrect ro = make_rrect(out, r > 0 ? r + pad + ow : 0),
              ri = make_rrect(in, r > 0 ? r + pad : 0);
        // The outline is clipped only by ctx->clip, since it lies outside a.
        draw_ring(ctx, ro, ri, true, p->outline_color, mul_opa(p->outline_opa, p->opacity),
                  ctx->clip);
    }
    // Background and border lie inside a, so the rest is clipped to a's intersection with the
    // clip.
    area ca;
    if (!area_intersect(&ca, a, ctx->clip))
        return;
    if (p->bg_opa)
        draw_bg(ctx, p, a, ca);
    // Only the sides named in border_side are inset by the border width, so a missing side leaves
    // its edge flush with a.
    if (p->border_width > 0 && p->border_opa && p->border_side != side_none) {
        coord bw = p->border_width;
        area in = a;
        if (p->border_side & side_left)
            in.x1 += bw;
        if (p->border_side & side_right)
            in.x2 -= bw;
        if (p->border_side & side_top)
            in.y1 += bw;
        if (p->border_side & side_bottom)
            in.y2 -= bw;
        rrect ro = make_rrect(a, p->radius);
        // If the border width uses up the whole rectangle, there is no inner hole and the ring
        // fills the rounded rectangle.
        bool has_inner = area_valid(in);
        // The inner radius is the outer one reduced by the border width; a negative result is
        // clamped to 0.
        rrect ri = has_inner ? make_rrect(in, ro.r - bw) : ro;
        draw_ring(ctx, ro, ri, has_inner, p->border_color, mul_opa(p->border_opa, p->opacity),
                  ctx->clip);
    }
}

// ---- lines ----

void draw_line(draw_ctx *ctx, const line_paint *p, point a, point b)
{
    if (p->width <= 0 || p->opacity == 0)
        return;
    bool dashed = p->dash_width > 0 && p->dash_gap > 0;
    // Rounded caps are applied only to lines wider than 2 pixels. Thinner lines take the
    // square-ended paths.
    bool rounded = (p->round_start || p->round_end) && p->width > 2;
    if ((a.y == b.y || a.x == b.x) && !rounded) {
        // Axis-aligned: plain rectangles (dash by dash).
        bool hor = a.y == b.y;
        coord from = hor ? std::min(a.x, b.x) : std::min(a.y, b.y);
        coord to = hor ? std::max(a.x, b.x) : std::max(a.y, b.y);
        // The thickness is centred on the line. Example: width 4 at y 10 covers rows 9..12.
        coord c0 = (hor ? a.y : a.x) - (p->width - 1) / 2;
        coord c1 = c0 + p->width - 1;
        // Without dashes, one step covers the whole length. With dash 5 and gap 3, dashes start at
        // from, from+8, and so on, and the last one is cut at to.
        coord step = dashed ? p->dash_width + p->dash_gap : to - from + 1;
        coord len = dashed ? p->dash_width : to - from + 1;
        for (coord s = from; s <= to; s += step) {
            coord e = std::min(to, s + len - 1);
            area r = hor ? area {s, c0, e, c1} : area {c0, s, c1, e};
            area ca;
            if (!area_intersect(&ca, r, ctx->clip))
                continue;
            for (coord y = ca.y1; y <= ca.y2; y++)
                fill_span(px_at(ctx, ca.x1, y), area_width(ca), p->col, p->opacity);
        }
        return;
    }
    // The endpoints are taken at pixel centres.
    float x0 = a.x + 0.5f, y0 = a.y + 0.5f, x1 = b.x + 0.5f, y1 = b.y + 0.5f;
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len < 0.001f)
        return;
    float ux = dx / len, uy = dy / len;
    float hw = p->width / 2.0f;
    float period = dashed ? (float)(p->dash_width + p->dash_gap) : 0;
    // Coverage is the distance inside the stroke edge plus half a pixel, clamped to 0..1. along is
    // measured from the start toward the end, and across is perpendicular to it.
    auto coverage = [&](float qx, float qy) -> float {
        float rx = qx - x0, ry = qy - y0;
        float along = rx * ux + ry * uy;
        float across = -rx * uy + ry * ux;
        float c;
        // Before the start or past the end, a rounded line measures from the endpoint instead,
        // which makes a disc of radius hw. Without rounding, the ends are cut flat at the
        // endpoints with half a pixel of softening.
        if (rounded && along < 0) {
            if (!p->round_start)
                return 0;
            c = hw - std::sqrt(rx * rx + ry * ry) + 0.5f;
        } else if (rounded && along > len) {
            if (!p->round_end)
                return 0;
            float ex = qx - x1, ey = qy - y1;
            c = hw - std::sqrt(ex * ex + ey * ey) + 0.5f;
        } else {
            c = hw - std::fabs(across) + 0.5f;
            if (!rounded) {
                c = std::min(c, along + 0.5f);
                c = std::min(c, len - along + 0.5f);
            }
        }
        // The dash pattern repeats every period along the line. Inside a period, coverage fades
        // over half a pixel at both ends of the dash.
        if (dashed && along >= 0) {
            float m = std::fmod(along, period);
            c = std::min(c, std::min(m + 0.5f, p->dash_width - m + 0.5f));
        }
        return c <= 0 ? 0 : (c >= 1 ? 1 : c);
    };
    // The loop runs over the major axis. For each row (or column), only a band around the line's
    // centre is scanned.
    bool steep = std::fabs(dy) >= std::fabs(dx);
    float ext = hw + 1.5f;
    if (steep) {
        coord ya = (coord)std::floor(std::min(y0, y1) - ext),
              yb = (coord)std::ceil(std::max(y0, y1) + ext);
        ya = std::max(ya, ctx->clip.y1);
        yb = std::min(yb, ctx->clip.y2);
        // Width of the scanned band across a sloped line: ext / |sin|. Example: at 45° with width
        // 2, ext is 2.5, so hx is about 2.5*1.414 + 1 = 4.5.
        float hx = ext * len / std::fabs(dy) + 1;
        for (coord y = ya; y <= yb; y++) {
            float cy = y + 0.5f;
            float t = (cy - y0) / dy;
            // Clamping keeps rows past the ends centred on the endpoints, so caps and end
            // softening are scanned too.
            t = std::clamp(t, 0.0f, 1.0f);
            float xc = x0 + t * dx;
            coord xa = std::max(ctx->clip.x1, (coord)std::floor(xc - hx)),
                  xb = std::min(ctx->clip.x2, (coord)std::ceil(xc + hx));
            for (coord x = xa; x <= xb; x++) {
                float c = coverage(x + 0.5f, cy);
                if (c <= 0)
                    continue;
                color *q = px_at(ctx, x, y);
                *q = blend(*q, p->col, (opa)(c * p->opacity + 0.5f));
            }
        }
    } else {
        coord xa = (coord)std::floor(std::min(x0, x1) - ext),
              xb = (coord)std::ceil(std::max(x0, x1) + ext);
        xa = std::max(xa, ctx->clip.x1);
        xb = std::min(xb, ctx->clip.x2);
        // The same band width as in the steep case, measured vertically.
        float hy = ext * len / std::fabs(dx) + 1;
        for (coord x = xa; x <= xb; x++) {
            float cx = x + 0.5f;
            float t = std::clamp((cx - x0) / dx, 0.0f, 1.0f);
            float yc = y0 + t * dy;
            coord ya = std::max(ctx->clip.y1, (coord)std::floor(yc - hy)),
                  yb = std::min(ctx->clip.y2, (coord)std::ceil(yc + hy));
            for (coord y = ya; y <= yb; y++) {
                float c = coverage(cx, y + 0.5f);
                if (c <= 0)
                    continue;
                color *q = px_at(ctx, x, y);
                *q = blend(*q, p->col, (opa)(c * p->opacity + 0.5f));
            }
        }
    }
}

// ---- polygons ----

void draw_polygon(draw_ctx *ctx, const rect_paint *p, const point *pts, int count)
{
    if (count < 3)
        return;
    opa o = mul_opa(p->bg_opa, p->opacity);
    if (o == 0)
        return;
    // Bounding box of the vertices, used to limit the scan to the clip.
    area bb {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; i++)
        bb = area_join(bb, area {pts[i].x, pts[i].y, pts[i].x, pts[i].y});
    // Vertices sit on pixel centres, so the shape reaches half a pixel further.
    area ca;
    if (!area_intersect(&ca, bb, ctx->clip))
        return;
    // Each row is sampled on 8 sub-scanlines. acc collects the covered width per pixel, so
    // dividing by sub gives coverage between 0 and 1.
    const int sub = 8;
    coord w = area_width(ca);
    std::vector<float> acc((size_t)w + 2);
    std::vector<float> xs;
    for (coord y = ca.y1; y <= ca.y2; y++) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        bool any = false;
        for (int s = 0; s < sub; s++) {
            float sy = y + (s + 0.5f) / sub;
            xs.clear();
            for (int i = 0; i < count; i++) {
                const point &pa = pts[i];
                const point &pb = pts[(i + 1) % count];
                float ay = pa.y + 0.5f, by = pb.y + 0.5f;
                if (ay == by)
                    continue;
                // The half-open test counts a vertex shared by two edges only once, and horizontal
                // edges were skipped above.
                if ((sy < ay) == (sy < by))
                    continue;
                float t = (sy - ay) / (by - ay);
                xs.push_back(pa.x + 0.5f + t * (pb.x - pa.x));
            }
            if (xs.size() < 2)
                continue;
            // Sorted crossings are taken in pairs, which gives even-odd filling.
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Spans are clamped to the clip columns, where ca.x2 + 1 is the right edge of the
                // last pixel.
                float xa = std::max(xs[k], (float)ca.x1),
                      xb = std::min(xs[k + 1], (float)(ca.x2 + 1));
                if (xa >= xb)
                    continue;
                any = true;
                // Partial pixels at both ends. Example: xa 3.25 and xb 6.5 give 0.75 to pixel 3, 1
                // each to pixels 4 and 5, and 0.5 to pixel 6.
                coord ia = (coord)std::floor(xa), ib = (coord)std::floor(xb);
                if (ia == ib) {
                    acc[(size_t)(ia - ca.x1)] += (xb - xa);
                    continue;
                }
                acc[(size_t)(ia - ca.x1)] += (ia + 1 - xa);
                for (coord x = ia + 1; x < ib; x++)
                    acc[(size_t)(x - ca.x1)] += 1.0f;
                // ib can be ca.x2 + 1 when the span was clamped to the right edge, and there is no
                // pixel there.
                if (ib <= ca.x2)
                    acc[(size_t)(ib - ca.x1)] += (xb - ib);
            }
        }
        if (!any)
            continue;
        color *row = px_at(ctx, 0, y);
        for (coord x = ca.x1; x <= ca.x2; x++) {
            float c = acc[(size_t)(x - ca.x1)] / sub;
            // Near-zero coverage from rounding is skipped.
            if (c <= 0.002f)
                continue;
            if (c > 1)
                c = 1;
            color *q = row + (x - ctx->buf_area.x1);
            *q = blend(*q, p->bg_color, (opa)(c * o + 0.5f));
        }
    }
}

// ---- arcs ----

void draw_arc(draw_ctx *ctx, const arc_paint *p, point center, coord radius, int32_t start_deg,
              int32_t end_deg)
{
    if (p->opacity == 0 || radius <= 0 || p->width <= 0)
        return;
    // The angles are brought into 0..359.
    while (start_deg < 0)
        start_deg += 360;
    while (end_deg < 0)
        end_deg += 360;
    start_deg %= 360;
    end_deg %= 360;
    // span is the clockwise sweep. Example: start 300 and end 30 give 90.
    int32_t span = end_deg - start_deg;
    if (span < 0)
        span += 360;
    bool full = span == 0 && start_deg == end_deg; // equal angles: the whole ring
    if (full)
        span = 360;
    float cx = center.x + 0.5f, cy = center.y + 0.5f;
    // The inner radius is 0 when the width reaches the radius, which draws a filled disc.
    float ro = (float)radius, ri = (float)std::max<coord>(radius - p->width, 0);
    float s = start_deg * 3.14159265f / 180, e = end_deg * 3.14159265f / 180;
    // Inward normals of the two edge rays: the sector lies clockwise of start and before end.
    float nsx = -std::sin(s), nsy = std::cos(s);
    float nex = std::sin(e), ney = -std::cos(e);
    // The round caps are discs of radius hw centred on the ring's mid radius at the start and end
    // angles.
    float mid = (ro + ri) / 2, hw = (ro - ri) / 2;
    float c1x = cx + mid * std::cos(s), c1y = cy + mid * std::sin(s);
    float c2x = cx + mid * std::cos(e), c2y = cy + mid * std::sin(e);
    area bb {center.x - radius - 1, center.y - radius - 1, center.x + radius + 1,
             center.y + radius + 1};
    area ca;
    if (!area_intersect(&ca, bb, ctx->clip))
        return;
    // A quick reject for pixels clearly outside the outer circle or inside the inner one.
    float ro2 = (ro + 1) * (ro + 1), ri2 = ri > 1 ? (ri - 1) * (ri - 1) : 0;
    for (coord y = ca.y1; y <= ca.y2; y++) {
        float py = y + 0.5f - cy;
        color *row = px_at(ctx, 0, y);
        for (coord x = ca.x1; x <= ca.x2; x++) {
            float px = x + 0.5f - cx;
            float d2 = px * px + py * py;
            if (d2 > ro2 || d2 < ri2)
                continue;
            float d = std::sqrt(d2);
            // Radial coverage is half-pixel softened against both circles. With no inner radius,
            // only the outer edge counts.
            float radial = std::min(std::clamp(ro - d + 0.5f, 0.0f, 1.0f),
                                    std::clamp(d - ri + 0.5f, 0.0f, 1.0f));
            if (ri <= 0)
                radial = std::clamp(ro - d + 0.5f, 0.0f, 1.0f);
            float ang = 1;
            if (!full) {
                // ds and de are softened signed distances into the half-planes on the inner side
                // of the start and end rays.
                float ds = std::clamp(px * nsx + py * nsy + 0.5f, 0.0f, 1.0f);
                float de = std::clamp(px * nex + py * ney + 0.5f, 0.0f, 1.0f);
                // A sweep of up to 180° is the intersection of the two half-planes. A larger one
                // is their union: a pixel in the gap of a 270° arc has ds = de = 0, so it gets 0.
                if (span <= 180)
                    ang = ds * de;
                else
                    ang = 1 - (1 - ds) * (1 - de);
            }
            float c = radial * ang;
            // The caps are combined by taking the larger coverage, so they round off both ends of
            // a partial arc.
            if (p->rounded && !full && hw > 0.5f) {
                float d1 = std::sqrt((x + 0.5f - c1x) * (x + 0.5f - c1x) +
                                     (y + 0.5f - c1y) * (y + 0.5f - c1y));
                float d2b = std::sqrt((x + 0.5f - c2x) * (x + 0.5f - c2x) +
                                      (y + 0.5f - c2y) * (y + 0.5f - c2y));
                float cap = std::clamp(hw - std::min(d1, d2b) + 0.5f, 0.0f, 1.0f);
                c = std::max(c, cap);
            }
            if (c <= 0)
                continue;
            color *q = row + (x - ctx->buf_area.x1);
            *q = blend(*q, p->col, (opa)(c * p->opacity + 0.5f));
        }
    }
}

} // namespace gui
