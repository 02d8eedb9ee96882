// The level meter: a thin vertical bar lit in green, yellow and red zones up to the level
// and dark above it. It renders both looks once per size change into two off-screen
// images; a redraw copies a part of each and nothing else.
#pragma once

#include "gui/color.h"
#include "gui/obj.h"

extern const gui::obj_class level_meter_class;

gui::obj *meter_create(gui::obj *parent);
// Ignored unless min < max. Clamps the value and moves the zone thresholds to 7/12 and
// 11/12 of the range; the images follow at the next size change.
void meter_set_range(gui::obj *meter, int min, int max);
// Clamped to the range; redraws only when the value changes.
void meter_set_value(gui::obj *meter, int value);
int meter_get_value(const gui::obj *meter);

// Inspection (tests, benchmarks): the thresholds as levels, and the zone heights in rows
// of the current images (all 0 when the meter has no images).
int meter_get_yellow_threshold(const gui::obj *meter);
int meter_get_red_threshold(const gui::obj *meter);
void meter_get_zones(const gui::obj *meter, int *green, int *yellow, int *red);
bool meter_has_images(const gui::obj *meter);
