// Button: a clickable object; add a label as its child for a text.
#pragma once
#include "gui/obj.h"

namespace gui {

extern const obj_class button_class;
obj *button_create(obj *parent);

} // namespace gui
