// Image drawing: plain, recoloured, with opacity, zoomed and rotated about a pivot.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/draw.h"
#include "gui/image.h"
#include "gui/obj.h"

namespace gui {

// Defaults give a plain paint: zoom 256 is a factor of 1, angle (zeroed by the memset, in tenths
// of a degree) is 0, opacity is full and recolour is off, so draw_image takes its untransformed
// path with these values.
void image_paint_init(image_paint *p)
{
    memset(p, 0, sizeof(*p));
    p->zoom = 256;
    p->opacity = 255;
    // A negative pivot coordinate makes draw_transformed turn and zoom about the image centre on
    // that axis.
    p->pivot = point {-1, -1};
    p->antialias = true;
}

void obj_image_paint(const obj *o, uint32_t part, image_paint *p)
{
    image_paint_init(p);
    // The two opacities multiply as fractions of 255, e.g. image opa 128 with object opa 128 gives
    // 128*128/255 = 64.
    p->opacity = (opa)((uint32_t)get_image_opa(o, part) * get_opa(o, part) / 255);
    p->recolor_opa = get_image_recolor_opa(o, part);
    p->recolor = obj_filter_color(o, part, get_image_recolor(o, part));
}

namespace {

// Alpha of 255 or more overwrites the pixel, 0 leaves it untouched, and anything between blends c
// over the existing colour.
inline void put(color *q, color c, uint32_t a)
{
    if (a >= 255)
        *q = c;
    else if (a)
        *q = blend(*q, c, (opa)a);
}

// Draws img at scale 1 into the clipped part ca of area a, tiling it when a is larger than the
// image; ca lies inside a, so the offsets taken modulo w and h are never negative.
void draw_plain(draw_ctx *ctx, const image_paint *p, const area &a, const image *img,
                const area &ca)
{
    const coord w = img->header.w, h = img->header.h;
    const color *px = image_colors(img);
    const uint8_t *al = image_alpha(img);
    bool a8 = img->header.cf == color_format::a8;
    bool recolor = p->recolor_opa > 0;
    for (coord y = ca.y1; y <= ca.y2; y++) {
        // Example: h = 20, a.y1 = 5, y = 47 reads source row 42 % 20 = 2.
        coord sy = (y - a.y1) % h;
        color *dst = draw_pixel(ctx, ca.x1, y);
        coord sx = (ca.x1 - a.x1) % w;
        // The memcpy path only holds when nothing changes a pixel: no per-pixel alpha, no A8 mask,
        // no recolour and full opacity.
        if (!a8 && !al && !recolor && p->opacity == 255) {
            // Straight copy, run by run of the tiled source row.
            coord x = ca.x1;
            while (x <= ca.x2) {
                // Each run ends at the end of the source row or of the clip; with w = 10, sx = 7
                // and 20 pixels to fill, the runs are 3, 10 and 7.
                coord run = std::min(ca.x2 - x + 1, w - sx);
                memcpy(dst, px + (size_t)sy * w + sx, (size_t)run * sizeof(color));
                dst += run;
                x += run;
                sx = 0;
            }
            continue;
        }
        for (coord x = ca.x1; x <= ca.x2; x++, dst++) {
            size_t i = (size_t)sy * w + sx;
            uint32_t alpha = al ? al[i] : 255;
            // An A8 image carries only coverage, so its colour is the recolour and its alpha array
            // gives the shape.
            color c = a8 ? p->recolor : px[i];
            if (recolor && !a8)
                c = blend(c, p->recolor, p->recolor_opa);
            alpha = alpha * p->opacity / 255;
            put(dst, c, alpha);
            // Wraps the source column so the next tile starts at its left edge.
            if (++sx == w)
                sx = 0;
        }
    }
}

// Draws img turned by p->angle and scaled by p->zoom about the pivot, which lands at a's top-left
// plus the pivot offset; each destination pixel in the transformed bounding box is mapped back
// into the image and sampled bilinearly when antialias is set, otherwise from the nearest pixel.
void draw_transformed(draw_ctx *ctx, const image_paint *p, const area &a, const image *img)
{
    const coord w = img->header.w, h = img->header.h;
    float pvx = p->pivot.x < 0 ? w / 2.0f : (float)p->pivot.x;
    float pvy = p->pivot.y < 0 ? h / 2.0f : (float)p->pivot.y;
    float zoom = p->zoom / 256.0f;
    if (zoom <= 0)
        return;
    // Tenths of a degree to radians: 900 becomes pi/2.
    float ang = p->angle * 3.14159265f / 1800.0f;
    float cs = std::cos(ang), sn = std::sin(ang);
    float ox = a.x1 + pvx, oy = a.y1 + pvy; // pivot on screen
    // Corners to find the destination box.
    float fx[4] = {0, (float)w, 0, (float)w}, fy[4] = {0, 0, (float)h, (float)h};
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (int k = 0; k < 4; k++) {
        float dx = (fx[k] - pvx) * zoom, dy = (fy[k] - pvy) * zoom;
        float X = ox + dx * cs - dy * sn, Y = oy + dx * sn + dy * cs;
        minx = std::min(minx, X);
        maxx = std::max(maxx, X);
        miny = std::min(miny, Y);
        maxy = std::max(maxy, Y);
    }
    // One extra pixel on each side keeps the faded bilinear edge inside the box.
    area box {(coord)std::floor(minx) - 1, (coord)std::floor(miny) - 1, (coord)std::ceil(maxx) + 1,
              (coord)std::ceil(maxy) + 1};
    area ca;
    if (!area_intersect(&ca, box, ctx->clip))
        return;
    const color *px = image_colors(img);
    const uint8_t *al = image_alpha(img);
    bool a8 = img->header.cf == color_format::a8;
    float inv = 1.0f / zoom;
    // Alpha is 0 outside the image, so edge pixels fade to transparent instead of repeating the
    // border.
    auto sample_alpha = [&](coord sx, coord sy) -> uint32_t {
        if (sx < 0 || sy < 0 || sx >= w || sy >= h)
            return 0;
        return al ? al[(size_t)sy * w + sx] : 255;
    };
    // Clamping keeps reads in range; out-of-range neighbours already weigh nothing through
    // sample_alpha.
    auto sample_color = [&](coord sx, coord sy) -> color {
        sx = std::clamp<coord>(sx, 0, w - 1);
        sy = std::clamp<coord>(sy, 0, h - 1);
        return a8 ? p->recolor : px[(size_t)sy * w + sx];
    };
    for (coord y = ca.y1; y <= ca.y2; y++) {
        color *dst = draw_pixel(ctx, ca.x1, y);
        for (coord x = ca.x1; x <= ca.x2; x++, dst++) {
            // Inverse mapping of the pixel centre into the image.
            float dx = x + 0.5f - ox, dy = y + 0.5f - oy;
            // The transposed rotation undoes the forward one; subtracting 0.5 makes the position
            // relative to source pixel centres, so bilinear weights fall between neighbouring
            // centres.
            float u = (dx * cs + dy * sn) * inv + pvx - 0.5f;
            float v = (-dx * sn + dy * cs) * inv + pvy - 0.5f;
            // More than one pixel outside the image, every bilinear neighbour is transparent.
            if (u < -1 || v < -1 || u > w || v > h)
                continue;
            color c;
            uint32_t alpha;
            if (p->antialias) {
                coord u0 = (coord)std::floor(u), v0 = (coord)std::floor(v);
                // Fractions are 8-bit fixed point, so the four weights add up to 65536.
                uint32_t fu = (uint32_t)((u - u0) * 256), fv = (uint32_t)((v - v0) * 256);
                uint32_t w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv),
                         w01 = (256 - fu) * fv, w11 = fu * fv;
                uint32_t a00 = sample_alpha(u0, v0) * w00, a10 = sample_alpha(u0 + 1, v0) * w10;
                uint32_t a01 = sample_alpha(u0, v0 + 1) * w01,
                         a11 = sample_alpha(u0 + 1, v0 + 1) * w11;
                uint32_t asum = a00 + a10 + a01 + a11;
                if (asum == 0)
                    continue;
                // Example: fu = fv = 128 gives weights of 16384 each; with two of four neighbours
                // opaque, asum = 2*255*16384 and alpha = 127.
                alpha = asum >> 16;
                color c00 = sample_color(u0, v0), c10 = sample_color(u0 + 1, v0);
                color c01 = sample_color(u0, v0 + 1), c11 = sample_color(u0 + 1, v0 + 1);
                // Channels are read as 16-bit 5-6-5 and weighted by each neighbour's alpha so
                // transparent neighbours do not pull the colour; 64-bit sums hold products that
                // can exceed 32 bits.
                uint64_t r = (uint64_t)(c00 >> 11) * a00 + (uint64_t)(c10 >> 11) * a10 +
                             (uint64_t)(c01 >> 11) * a01 + (uint64_t)(c11 >> 11) * a11;
                uint64_t g = (uint64_t)((c00 >> 5) & 63) * a00 + (uint64_t)((c10 >> 5) & 63) * a10 +
                             (uint64_t)((c01 >> 5) & 63) * a01 + (uint64_t)((c11 >> 5) & 63) * a11;
                uint64_t b = (uint64_t)(c00 & 31) * a00 + (uint64_t)(c10 & 31) * a10 +
                             (uint64_t)(c01 & 31) * a01 + (uint64_t)(c11 & 31) * a11;
                // Adding asum/2 rounds each weighted mean to the nearest value.
                c = (color)((((r + asum / 2) / asum) << 11) | (((g + asum / 2) / asum) << 5) |
                            ((b + asum / 2) / asum));
            } else {
                coord su = (coord)std::lround(u), sv = (coord)std::lround(v);
                alpha = sample_alpha(su, sv);
                if (!alpha)
                    continue;
                c = sample_color(su, sv);
            }
            if (p->recolor_opa && !a8)
                c = blend(c, p->recolor, p->recolor_opa);
            put(dst, c, alpha * p->opacity / 255);
        }
    }
}

} // namespace

void draw_image(draw_ctx *ctx, const image_paint *p, const area &a, const image *img)
{
    if (!img || !img->data || img->header.w == 0 || img->header.h == 0 || p->opacity == 0)
        return;
    // Any whole number of turns, negative ones included, with zoom 256 uses the tiling path.
    if (p->angle % 3600 == 0 && p->zoom == 256) {
        area ca;
        if (area_intersect(&ca, a, ctx->clip))
            draw_plain(ctx, p, a, img, ca);
        return;
    }
    draw_transformed(ctx, p, a, img);
}

void draw_image_file(draw_ctx *ctx, const image_paint *p, const area &a, const char *path)
{
    const image *img = image_cached(path);
    if (img)
        draw_image(ctx, p, a, img);
}

// Copies source rows y_from..y_to verbatim, with no blending or opacity, placing the image's
// top-left at dst and clipping to ctx->clip; A8 images have no colours and are ignored.
void draw_blit(draw_ctx *ctx, const image *src, point dst, coord y_from, coord y_to)
{
    if (!src || src->header.cf == color_format::a8)
        return;
    // The row range is clamped to the image; if it ends up empty, nothing is copied.
    y_from = std::max<coord>(y_from, 0);
    y_to = std::min<coord>(y_to, src->header.h - 1);
    coord x1 = std::max(ctx->clip.x1, dst.x),
          x2 = std::min(ctx->clip.x2, dst.x + src->header.w - 1);
    if (x1 > x2)
        return;
    const color *px = image_colors(src);
    for (coord sy = y_from; sy <= y_to; sy++) {
        coord y = dst.y + sy;
        if (y < ctx->clip.y1 || y > ctx->clip.y2)
            continue;
        memcpy(draw_pixel(ctx, x1, y), px + (size_t)sy * src->header.w + (x1 - dst.x),
               (size_t)(x2 - x1 + 1) * sizeof(color));
    }
}

} // namespace gui
