// Drop-down: shows the selected option (or a fixed text) with a symbol at its right; a click
// opens the option list on the top layer, below the drop-down (above it when there is more room
// there), as wide as the drop-down or as its widest option, with the selected option highlighted (part_selected of the list) and scrolled into
// view. Tapping an option selects it, closes the list and sends ev_value_changed to the
// drop-down; tapping outside the list closes it. The drop-down carries state_checked while open.
// Keys: up/down (left/right) move through the options, enter opens or selects, escape closes.
#pragma once
#include "gui/obj.h"
#include <cstddef>
#include <cstdint>

namespace gui {

extern const obj_class dropdown_class;
extern const obj_class dropdown_list_class;
obj *dropdown_create(obj *parent);
// Options separated by '\n' (copied). The selection moves to 0 when it falls outside.
void dropdown_set_options(obj *o, const char *options);
// Inserts one option at pos (at the end for a negative or too large pos).
void dropdown_add_option(obj *o, const char *option, int32_t pos);
void dropdown_clear_options(obj *o);
const char *dropdown_options(const obj *o);
uint32_t dropdown_option_count(const obj *o);
// Without an event. An index out of range is ignored.
void dropdown_set_selected(obj *o, uint32_t index);
uint32_t dropdown_selected(const obj *o);
// The option's text into buf (always terminated); false when the index is out of range.
bool dropdown_option_text(const obj *o, uint32_t index, char *buf, size_t size);
bool dropdown_selected_text(const obj *o, char *buf, size_t size);
// A text shown instead of the selected option (null: show the selection).
void dropdown_set_text(obj *o, const char *txt);
// The symbol at the right: a UTF-8 text drawn in the drop-down's font (e.g. a symbol-font
// arrow), "" for none, or null for the built-in drawn arrow.
void dropdown_set_symbol(obj *o, const char *symbol);
void dropdown_open(obj *o);
void dropdown_close(obj *o);
bool dropdown_is_open(const obj *o);
// The open list (null while closed); style it with part_main and part_selected.
obj *dropdown_list(const obj *o);

} // namespace gui
