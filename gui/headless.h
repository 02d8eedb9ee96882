// Headless backend: a memory framebuffer, PNG screenshots and injected pointer input.
#pragma once
#include "gui/area.h"
#include "gui/color.h"
#include <cstdint>

namespace gui {

struct display;
struct indev;

// A display of w x h drawing into memory, with a pointer device fed by headless_touch.
display *headless_new(coord w, coord h);
const color *headless_pixels(const display *d); // the framebuffer, w*h, row-major
color headless_pixel(const display *d, coord x, coord y);
bool headless_screenshot(const display *d, const char *png_path);
// Flushes counted since the display was made (an idle UI adds none).
uint32_t headless_flush_count(const display *d);
uint64_t headless_flushed_pixels(const display *d);
indev *headless_pointer(const display *d);

// Injected pointer: the state read at the next input read.
void headless_touch(display *d, coord x, coord y, bool pressed);

} // namespace gui
