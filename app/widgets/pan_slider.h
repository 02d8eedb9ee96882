// The pan slider: the strip's horizontal balance control. Two grey triangles meet in the
// middle, a coloured triangle grows from the middle towards the side the value leans to,
// and a narrow knob marks the value. Sends ev_value_changed (no parameter) while dragged.
#pragma once

#include "gui/area.h"
#include "gui/obj.h"

extern const gui::obj_class pan_slider_class;

gui::obj *pan_slider_create(gui::obj *parent);
// Ignored when min > max; min = max is a slider that stays at its one value.
void pan_slider_set_range(gui::obj *slider, int min, int max);
// Clamped to the range; sends nothing.
void pan_slider_set_value(gui::obj *slider, int value);
int pan_slider_get_value(const gui::obj *slider);

// The drawn shape (screen coordinates): left, top, right, bottom of the triangles, the
// centre point, and the knob rectangle at the current value.
struct pan_geometry {
    gui::coord lx, ty, rx, by;
    gui::coord cx, cy;
    gui::area knob;
};
pan_geometry pan_slider_geometry(const gui::obj *slider);
bool pan_slider_is_dragging(const gui::obj *slider);
// The value a touch at screen x gives (what dragging there would set).
int pan_slider_value_at(const gui::obj *slider, gui::coord x);
