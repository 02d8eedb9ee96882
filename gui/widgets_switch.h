// Switch: an on/off track (part_main; part_indicator fills it while checked) with a round knob
// (part_knob) that slides when toggled. A click toggles state_checked and sends ev_value_changed.
#pragma once
#include "gui/obj.h"

namespace gui {

extern const obj_class switch_class;
obj *switch_create(obj *parent);
// Checked state without an event (the knob jumps).
void switch_set_checked(obj *o, bool checked);
bool switch_checked(const obj *o);

} // namespace gui
