// Bar: a value in a range shown as an indicator filling the background (part_main) from the
// start; horizontal when wider than high, else it grows from the bottom. Style the fill with
// part_indicator. Setting the value can animate the fill (anim_time of the main part, 200 ms
// when unset) or jump at once.
#pragma once
#include "gui/obj.h"
#include <cstdint>

namespace gui {

extern const obj_class bar_class;
obj *bar_create(obj *parent);
void bar_set_range(obj *o, int32_t min, int32_t max);
void bar_set_value(obj *o, int32_t value, bool animate);
int32_t bar_value(const obj *o);
int32_t bar_min(const obj *o);
int32_t bar_max(const obj *o);
// The indicator's rectangle (absolute) as drawn now.
area bar_indicator_area(obj *o);

} // namespace gui
