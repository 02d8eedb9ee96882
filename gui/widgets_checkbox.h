// Checkbox: a box (part_indicator) and a text. A click toggles state_checked and sends
// ev_value_changed. checkbox_set_radio draws a round mark with a dot instead of a tick, for radio
// groups (any part_indicator radius of radius_circle does the same).
#pragma once
#include "gui/obj.h"

namespace gui {

extern const obj_class checkbox_class;
obj *checkbox_create(obj *parent);
void checkbox_set_text(obj *o, const char *txt); // copied
const char *checkbox_text(const obj *o);
void checkbox_set_radio(obj *o, bool round);
// Checked state without an event.
void checkbox_set_checked(obj *o, bool checked);
bool checkbox_checked(const obj *o);

} // namespace gui
