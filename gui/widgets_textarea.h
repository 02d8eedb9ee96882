// Text area, one line: UTF-8 text with a cursor (part_cursor: bg_color, width 2), a placeholder,
// an optional limit of characters, and an input-method composition shown underlined at the
// cursor until it is committed. Keys: left/right/home/end move the cursor, backspace/delete
// remove a character, enter sends ev_ready, other code points are inserted. Changes of the
// text send ev_value_changed. The cursor shows while the object is focused (blinking unless
// the blink period is 0); the text scrolls sideways to keep the cursor in view.
#pragma once
#include "gui/obj.h"
#include <cstdint>

namespace gui {

extern const obj_class textarea_class;
obj *textarea_create(obj *parent);
void textarea_set_text(obj *o, const char *txt); // cursor to the end
const char *textarea_text(const obj *o);
void textarea_add_text(obj *o, const char *txt); // at the cursor
void textarea_add_char(obj *o, uint32_t codepoint);
void textarea_delete_char(obj *o); // before the cursor
void textarea_delete_char_forward(obj *o);
// Cursor in characters (clamped to the text).
void textarea_set_cursor_pos(obj *o, int32_t pos);
int32_t textarea_cursor_pos(const obj *o);
void textarea_set_placeholder(obj *o, const char *txt);
void textarea_set_max_length(obj *o, uint32_t chars);   // 0: no limit
void textarea_set_composition(obj *o, const char *txt); // null or "": none
void textarea_set_cursor_blink(obj *o, uint32_t ms);    // 0: steady (default 500)

} // namespace gui
