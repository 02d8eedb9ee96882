// Image widget: shows a PNG from a drive path ("0:res/...") or an in-memory image, with zoom,
// rotation about a pivot, and the recolour / opacity of its style (set_image_recolor,
// set_image_recolor_opa, set_image_opa). The object takes the image's size by default; zoom and
// rotation draw around it without changing the layout.
#pragma once
#include "gui/area.h"
#include "gui/obj.h"
#include <cstdint>

namespace gui {

struct image;

extern const obj_class img_class;
obj *img_create(obj *parent);
// The path is copied; the image is decoded through the image cache when drawn. Null clears.
void img_set_src(obj *o, const char *path);
// An image the caller keeps alive while the widget shows it.
void img_set_src_image(obj *o, const image *img);
const char *img_src_path(const obj *o);       // null when none or in-memory
void img_set_zoom(obj *o, uint16_t zoom);     // 256 = 1:1
void img_set_angle(obj *o, int16_t tenths);   // tenths of a degree, clockwise
void img_set_pivot(obj *o, coord x, coord y); // relative to the image; (-1, -1) = its centre
void img_set_antialias(obj *o, bool on);
uint16_t img_zoom(const obj *o);
int16_t img_angle(const obj *o);
// Size of the source image (0 x 0 without one).
point img_src_size(const obj *o);

} // namespace gui
