/*
 * Implements a display backend that renders into a heap framebuffer, with a pointer input device
 * fed from a queue of injected touches. headless_new builds the per-display record, hands it to
 * the display as backend user data, and registers flush and release. The accessors get the record
 * back through display_backend_user. headless_touch appends to the queue, and read_pointer drains
 * it one touch per read.
 */
#include "gui/headless.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "gui/display.h"
#include "gui/image.h"
#include "gui/indev.h"

namespace gui {

namespace {
struct touch {
    point p;
    bool pressed;
};
// Per-display state. It is value-initialised, so before any touch the pointer reports (0,0)
// released.
struct headless {
    coord w, h;
    color *fb;
    uint32_t flushes;
    uint64_t pixels;
    indev *pointer;
    std::deque<touch> queue;
    touch last;
};

// Copies each row of the area from px, whose rows are stride colours apart, into the framebuffer
// at the area's own position. A 10x2 area at (5,3) writes from fb[3*w+5] and from fb[4*w+5].
void flush(display *d, const area &a, const color *px, int32_t stride)
{
    headless *hl = (headless *)display_backend_user(d);
    for (coord y = a.y1; y <= a.y2; y++)
        memcpy(hl->fb + (size_t)y * hl->w + a.x1, px + (size_t)(y - a.y1) * stride,
               (size_t)area_width(a) * sizeof(color));
    hl->flushes++;
    hl->pixels += (uint64_t)area_size(a);
}

void read_pointer(indev *dev, indev_data *data)
{
    headless *hl = (headless *)indev_user_data(dev);
    // An empty queue repeats the last touch, so a press stays held between injections.
    if (!hl->queue.empty()) {
        hl->last = hl->queue.front();
        hl->queue.pop_front();
    }
    data->pos = hl->last.p;
    data->pressed = hl->last.pressed;
    // Makes read_one read again at once, so several queued touches are all processed in one timer
    // tick.
    data->more = !hl->queue.empty();
}

headless *of(const display *d) { return (headless *)display_backend_user(d); }

// Registered as the display's release callback; it frees the pointer device and the framebuffer
// along with the record.
void release(display *d)
{
    headless *hl = of(d);
    indev_delete(hl->pointer);
    free(hl->fb);
    delete hl;
}
} // namespace

display *headless_new(coord w, coord h)
{
    headless *hl = new headless {};
    hl->w = w;
    hl->h = h;
    hl->fb = (color *)calloc((size_t)w * h, sizeof(color));
    display_backend be {hl, flush, nullptr};
    display *d = display_new(w, h, &be);
    display_set_release(d, release);
    hl->pointer = indev_new(indev_type::pointer, read_pointer, hl);
    indev_set_display(hl->pointer, d);
    return d;
}

const color *headless_pixels(const display *d) { return of(d)->fb; }

color headless_pixel(const display *d, coord x, coord y)
{
    headless *hl = of(d);
    // Coordinates outside the framebuffer read as colour 0.
    if (x < 0 || y < 0 || x >= hl->w || y >= hl->h)
        return 0;
    return hl->fb[(size_t)y * hl->w + x];
}

bool headless_screenshot(const display *d, const char *png_path)
{
    headless *hl = of(d);
    return png_write_565(png_path, hl->fb, hl->w, hl->h, hl->w);
}

uint32_t headless_flush_count(const display *d) { return of(d)->flushes; }
uint64_t headless_flushed_pixels(const display *d) { return of(d)->pixels; }
indev *headless_pointer(const display *d) { return of(d)->pointer; }

void headless_touch(display *d, coord x, coord y, bool pressed)
{
    of(d)->queue.push_back(touch {point {x, y}, pressed});
}

} // namespace gui
