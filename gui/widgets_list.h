// List: a scrolling column of buttons (an optional icon and a text) and section texts.
// Each button is clickable on its own: listen to ev_clicked on it (or on the list, where the
// events of the buttons bubble to).
#pragma once
#include "gui/obj.h"

namespace gui {

extern const obj_class list_class;
extern const obj_class list_button_class;
obj *list_create(obj *parent);
// icon: an image path (drive paths allowed) or null; txt: copied.
obj *list_add_button(obj *list, const char *icon, const char *txt);
// A section title: a label with the list's text style.
obj *list_add_text(obj *list, const char *txt);
const char *list_button_text(const obj *btn);
// The index of the button among the list's buttons (texts not counted), or -1.
int32_t list_button_index(const obj *btn);

} // namespace gui
