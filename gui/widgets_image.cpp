/*
 * Shows a picture inside a GUI object. The picture comes either from a path copied onto the heap
 * and looked up in the image cache at each draw, or from an image the caller keeps; the in-memory
 * one wins when both are set. Each setter writes a field of img_obj and then calls changed, which
 * repaints and recomputes how far the zoomed or rotated picture reaches outside the object. The
 * event handler gives the source size as the object's own size, reports that reach as extra draw
 * size, and paints either clipped to the content area at 1:1 or transformed from the content
 * origin.
 */
#include "gui/widgets_image.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gui/draw.h"
#include "gui/event.h"
#include "gui/image.h"
#include "gui/layout.h"
#include "gui/style.h"

namespace gui {

namespace {

struct img_obj {
    obj base;
    // Owned: strdup'd by img_set_src and freed there and in img_dtor.
    char *path;
    // Not owned, so img_dtor leaves it alone.
    const image *mem;
    // Source size cached when the source is set, 0 x 0 without one; it feeds the self size and the
    // overhang test.
    uint16_t w, h;
    // Scale in 1/256 steps, so 512 draws at twice the size.
    uint16_t zoom;
    int16_t angle;
    // A negative coordinate means the centre on that axis, checked for x and y separately.
    point pivot;
    bool antialias;
};

void img_ctor(const obj_class *, obj *o)
{
    img_obj *m = (img_obj *)o;
    m->zoom = 256;
    m->pivot = point {-1, -1};
    m->antialias = true;
    obj_set_flag(o, flag_clickable | flag_scrollable | flag_click_focusable | flag_press_lock,
                 false);
}

void img_dtor(const obj_class *, obj *o)
{
    img_obj *m = (img_obj *)o;
    free(m->path);
    m->path = nullptr;
}

const image *source(const img_obj *m)
{
    // A path is looked up again on each call; with neither source the result is null and the draw
    // handler paints nothing.
    return m->mem ? m->mem : m->path ? image_cached(m->path) : nullptr;
}

// The box the zoomed and rotated image covers, relative to the object's top-left corner.
area transformed_box(const img_obj *m)
{
    float w = m->w, h = m->h;
    float pvx = m->pivot.x < 0 ? w / 2 : (float)m->pivot.x,
          pvy = m->pivot.y < 0 ? h / 2 : (float)m->pivot.y;
    // Tenths of a degree to radians, so 900 gives π/2.
    float z = m->zoom / 256.0f, ang = m->angle * 3.14159265f / 1800.0f;
    float cs = std::cos(ang), sn = std::sin(ang);
    float fx[4] = {0, w, 0, w}, fy[4] = {0, 0, h, h};
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (int k = 0; k < 4; k++) {
        // Each corner is scaled about the pivot and then rotated about it. For 100 x 50, zoom 512,
        // no rotation and a centre pivot (50, 25), the corners land at x -50..150 and y -25..75,
        // and the result is (-51, -26, 151, 76).
        float dx = (fx[k] - pvx) * z, dy = (fy[k] - pvy) * z;
        float X = pvx + dx * cs - dy * sn, Y = pvy + dx * sn + dy * cs;
        x1 = std::fmin(x1, X);
        x2 = std::fmax(x2, X);
        y1 = std::fmin(y1, Y);
        y2 = std::fmax(y2, Y);
    }
    // Rounded outward and then widened by one pixel on every side.
    return area {(coord)std::floor(x1) - 1, (coord)std::floor(y1) - 1, (coord)std::ceil(x2) + 1,
                 (coord)std::ceil(y2) + 1};
}

void img_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    obj *o = e->current;
    img_obj *m = (img_obj *)o;
    switch (e->code) {
    case ev_get_self_size: {
        self_size_info *si = (self_size_info *)e->param;
        (void)si;
        event_raise_self_size(e, m->w, m->h);
        break;
    }
    case ev_ext_draw_size:
        // Only a non-empty source with zoom or rotation away from identity can overhang; angle %
        // 3600 counts full turns as no rotation.
        if (m->w && (m->zoom != 256 || m->angle % 3600)) {
            area b = transformed_box(m);
            coord ow = obj_width(o), oh = obj_height(o);
            // The largest overhang on any side: the box (-51, -26, 151, 76) on a 100 x 50 object
            // gives 51, 26, 51 and 26, so 51.
            coord ext = std::max(std::max(-b.x1, -b.y1), std::max(b.x2 - ow, b.y2 - oh));
            if (ext > 0)
                event_raise_ext_draw(e, ext);
        }
        break;
    // Never claims to cover its area, so what lies behind is still drawn.
    case ev_cover_check: ((cover_check_info *)e->param)->result = cover::not_covered; break;
    // The overhang is measured against the object's size, so it must be recomputed.
    case ev_size_changed: obj_refresh_ext_draw(o); break;
    case ev_draw_main: {
        const image *img = source(m);
        if (!img)
            break;
        draw_ctx *ctx = event_draw_ctx(e);
        image_paint p;
        // The style supplies recolour and opacity; the widget's own transform fields then replace
        // the rest.
        obj_image_paint(o, part_main, &p);
        p.zoom = m->zoom;
        p.angle = m->angle;
        p.pivot = m->pivot;
        p.antialias = m->antialias;
        area ca = obj_content_area(o);
        if (m->zoom != 256 || m->angle % 3600) {
            // Transformed: one copy at the content origin.
            area a = area_of(ca.x1, ca.y1, img->header.w, img->header.h);
            draw_image(ctx, &p, a, img);
        } else {
            bool ok;
            // If the clip cannot be pushed nothing is drawn, but the earlier clip is still
            // restored.
            area old = draw_clip_push(ctx, ca, &ok);
            if (ok)
                draw_image(ctx, &p, ca, img);
            draw_clip_pop(ctx, old);
        }
        break;
    }
    default: break;
    }
}

// Setters invalidate before they change fields, which repaints the old extent; this invalidates
// again after the refresh so the new extent is repainted too.
void changed(obj *o)
{
    obj_invalidate(o);
    obj_refresh_ext_draw(o);
    obj_invalidate(o);
}

} // namespace

const obj_class img_class = {
    &base_class,  img_ctor,     img_dtor, img_event, sizeof(img_obj),
    size_content, size_content, 0,        0,         "image",
};

obj *img_create(obj *parent)
{
    obj *o = class_new_object(&img_class, parent);
    class_init_object(o);
    return o;
}

void img_set_src(obj *o, const char *path)
{
    if (!obj_is_kind(o, &img_class))
        return;
    img_obj *m = (img_obj *)o;
    // Setting the same path again does nothing; a null path always goes through.
    if (path && m->path && strcmp(path, m->path) == 0)
        return;
    obj_invalidate(o);
    free(m->path);
    // Any in-memory source is dropped, and the path is kept even when its header cannot be read.
    m->path = path ? strdup(path) : nullptr;
    m->mem = nullptr;
    image_header h {};
    // An absent or unreadable header leaves 0 x 0, and the reset also drops anything image_info
    // may have written.
    if (!path || !image_info(path, &h))
        h = image_header {};
    m->w = h.w;
    m->h = h.h;
    // The size_content dimensions follow w and h, so layout is redone.
    obj_mark_layout(o);
    changed(o);
}

void img_set_src_image(obj *o, const image *img)
{
    if (!obj_is_kind(o, &img_class))
        return;
    img_obj *m = (img_obj *)o;
    // No same-pointer check: setting the same image repaints and relayouts again.
    obj_invalidate(o);
    free(m->path);
    m->path = nullptr;
    m->mem = img;
    m->w = img ? img->header.w : 0;
    m->h = img ? img->header.h : 0;
    obj_mark_layout(o);
    changed(o);
}

const char *img_src_path(const obj *o)
{
    return obj_is_kind(o, &img_class) ? ((const img_obj *)o)->path : nullptr;
}

void img_set_zoom(obj *o, uint16_t zoom)
{
    // A zoom of 0 is ignored and an equal zoom changes nothing.
    if (!obj_is_kind(o, &img_class) || zoom == 0 || ((img_obj *)o)->zoom == zoom)
        return;
    obj_invalidate(o);
    ((img_obj *)o)->zoom = zoom;
    changed(o);
}

void img_set_angle(obj *o, int16_t tenths)
{
    // Stored as given, so 3600 and 0 compare unequal though both draw unrotated.
    if (!obj_is_kind(o, &img_class) || ((img_obj *)o)->angle == tenths)
        return;
    obj_invalidate(o);
    ((img_obj *)o)->angle = tenths;
    changed(o);
}

void img_set_pivot(obj *o, coord x, coord y)
{
    if (!obj_is_kind(o, &img_class))
        return;
    obj_invalidate(o);
    ((img_obj *)o)->pivot = point {x, y};
    changed(o);
}

void img_set_antialias(obj *o, bool on)
{
    if (!obj_is_kind(o, &img_class))
        return;
    ((img_obj *)o)->antialias = on;
    obj_invalidate(o);
}

uint16_t img_zoom(const obj *o)
{
    // Objects of other classes read as 1:1, unrotated and 0 x 0.
    return obj_is_kind(o, &img_class) ? ((const img_obj *)o)->zoom : 256;
}
int16_t img_angle(const obj *o)
{
    return obj_is_kind(o, &img_class) ? ((const img_obj *)o)->angle : 0;
}
point img_src_size(const obj *o)
{
    if (!obj_is_kind(o, &img_class))
        return point {0, 0};
    return point {((const img_obj *)o)->w, ((const img_obj *)o)->h};
}

} // namespace gui
