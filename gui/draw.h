// Drawing into an RGB565 buffer through a draw context with a clip area.
//
// In a draw event, take the context with event_draw_ctx(e). All coordinates are absolute
// screen coordinates (those of obj::coords). Nothing outside ctx->clip is touched.
#pragma once
#include "gui/area.h"
#include "gui/color.h"
#include "gui/style.h"
#include <cstdint>

namespace gui {

struct font;
struct image;

struct draw_ctx {
    color *buf;     // pixel of buf_area's top-left corner
    area buf_area;  // absolute area the buffer covers
    int32_t stride; // pixels per buffer row
    area clip;      // absolute; always inside buf_area
};

// A context that renders into an off-screen RGB565 image (its top-left is (0, 0)).
void draw_ctx_for_image(draw_ctx *ctx, image *img);
// Direct pixel access: the pixel at absolute (x, y), or null outside the clip area.
inline color *draw_pixel(const draw_ctx *ctx, coord x, coord y)
{
    if (x < ctx->clip.x1 || x > ctx->clip.x2 || y < ctx->clip.y1 || y > ctx->clip.y2)
        return nullptr;
    return ctx->buf + (int64_t)(y - ctx->buf_area.y1) * ctx->stride + (x - ctx->buf_area.x1);
}
// Narrows the clip area; returns the old one to restore (false in ok when nothing is left).
area draw_clip_push(draw_ctx *ctx, const area &a, bool *ok);
inline void draw_clip_pop(draw_ctx *ctx, const area &old) { ctx->clip = old; }

// Blends one colour into one pixel.
inline color blend(color bg, color fg, opa o)
{
    if (o >= 255)
        return fg;
    if (o == 0)
        return bg;
    // 5/6/5 channels mixed in parallel: green in the high half-word.
    uint32_t f = ((uint32_t)fg | ((uint32_t)fg << 16)) & 0x07E0F81F;
    uint32_t b = ((uint32_t)bg | ((uint32_t)bg << 16)) & 0x07E0F81F;
    uint32_t a = ((uint32_t)o + 4) >> 3;
    uint32_t r = (b + (((f - b) * a) >> 5)) & 0x07E0F81F;
    return (color)(r | (r >> 16));
}

// Rectangle: background (colour or vertical/horizontal gradient), border, outline, shadow.
struct rect_paint {
    coord radius;
    opa opacity; // whole rectangle
    color bg_color;
    opa bg_opa;
    color bg_grad_color;
    grad_dir bg_grad;
    uint8_t bg_main_stop, bg_grad_stop; // 0..255 along the gradient
    coord border_width;
    color border_color;
    opa border_opa;
    uint8_t border_side;
    coord outline_width;
    color outline_color;
    opa outline_opa;
    coord outline_pad;
    coord shadow_width;
    coord shadow_ofs_x, shadow_ofs_y, shadow_spread;
    color shadow_color;
    opa shadow_opa;
};
void rect_paint_init(rect_paint *p); // opaque-nothing: everything off, opacity 255
// From the object's styles for the part in its current state (colours filtered).
void obj_rect_paint(const obj *o, uint32_t part, rect_paint *p);
void draw_rect(draw_ctx *ctx, const rect_paint *p, const area &a);

struct line_paint {
    color col;
    coord width;
    opa opacity;
    coord dash_width, dash_gap; // both > 0: dashed
    bool round_start, round_end;
};
void line_paint_init(line_paint *p);
void obj_line_paint(const obj *o, uint32_t part, line_paint *p);
void draw_line(draw_ctx *ctx, const line_paint *p, point a, point b);

// Filled polygon (any simple or self-intersecting outline, even-odd), anti-aliased edges;
// bg_color and bg_opa of the paint.
void draw_polygon(draw_ctx *ctx, const rect_paint *p, const point *pts, int count);

struct arc_paint {
    color col;
    coord width;
    opa opacity;
    bool rounded;
};
void arc_paint_init(arc_paint *p);
void obj_arc_paint(const obj *o, uint32_t part, arc_paint *p);
// Angles in degrees, 0 = right (3 o'clock), growing clockwise; start to end clockwise.
void draw_arc(draw_ctx *ctx, const arc_paint *p, point center, coord radius, int32_t start_deg,
              int32_t end_deg);

enum : uint8_t {
    text_flag_none = 0,
    text_flag_expand = 1, // no wrapping: one line per '\n'
    text_flag_fit = 2,    // the width is given by the text (measuring)
    text_flag_dots = 4,   // last visible line ends in "..." when the text does not fit
    text_flag_clip = 8, // lines that do not fit vertically are cut (default: still drawn, clipped)
};
struct text_paint {
    const font *fnt; // null: the default font
    color col;
    opa opacity;
    coord letter_space, line_space;
    text_align align;
    uint8_t flags;
    coord ofs_x, ofs_y; // scroll the text inside its area
};
void text_paint_init(text_paint *p);
void obj_text_paint(const obj *o, uint32_t part, text_paint *p);
// Draws the UTF-8 text wrapped into the area's width.
void draw_text(draw_ctx *ctx, const text_paint *p, const area &a, const char *txt);

struct image_paint {
    int16_t angle; // tenths of a degree, clockwise
    uint16_t zoom; // 256 = 1:1
    point pivot;   // rotation/zoom centre, relative to the image
    color recolor;
    opa recolor_opa;
    opa opacity;
    bool antialias;
};
void image_paint_init(image_paint *p); // no rotation, zoom 256, pivot centre (-1,-1 = centre)
void obj_image_paint(const obj *o, uint32_t part, image_paint *p);
// Draws the image with its top-left at area.x1/y1; the image is tiled to fill the area when the
// area is larger and there is no zoom or rotation.
void draw_image(draw_ctx *ctx, const image_paint *p, const area &a, const image *img);
// Same through the decoded-image cache.
void draw_image_file(draw_ctx *ctx, const image_paint *p, const area &a, const char *path);
// Plain copy of src's rows y_from..y_to (image coordinates) to the buffer with the image's
// top-left at dst; no blending, no scaling; clipped.
void draw_blit(draw_ctx *ctx, const image *src, point dst, coord y_from, coord y_to);

} // namespace gui
