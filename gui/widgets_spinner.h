// Spinner: a busy indicator, an arc (part_indicator) running round a track (part_main's arc
// properties) once per period. It animates only while shown.
#pragma once
#include "gui/obj.h"
#include <cstdint>

namespace gui {

extern const obj_class spinner_class;
obj *spinner_create(obj *parent, uint32_t period_ms = 1000, uint16_t arc_deg = 60);
void spinner_set(obj *o, uint32_t period_ms, uint16_t arc_deg);
// Angle of the arc's head now, in degrees 0..359 (tests).
int32_t spinner_angle(const obj *o);
// Stops and restarts the animation (a stopped spinner keeps its last frame).
void spinner_run(obj *o, bool running);

} // namespace gui
