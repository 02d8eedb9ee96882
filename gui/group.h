// Focus groups: the objects a keypad or an encoder moves between, the focused one, and the
// editing mode in which an encoder's turns go to the focused object as left/right keys.
#pragma once
#include "gui/obj.h"
#include <cstdint>

namespace gui {

struct group;

group *group_create();
// The objects stay; they only leave the group.
void group_delete(group *g);
// The default group: nothing uses it by itself; widgets created with group_add_default join it.
group *group_default();
void group_set_default(group *g);
void group_add_default(obj *o);

// An object is in at most one group; adding it to another moves it. The first object added
// to an empty group is focused.
void group_add(group *g, obj *o);
void group_remove(obj *o);
void group_remove_all(group *g);
uint32_t group_count(const group *g);
obj *group_object(const group *g, uint32_t index);
inline group *obj_group(const obj *o) { return o ? o->focus_group : nullptr; }

// Focus: the old object gets ev_defocused, the new one ev_focused (state_focused, and
// state_focus_key when a keypad or encoder moved the focus, state_edited while editing).
void group_focus(obj *o);
void group_focus_next(group *g); // skips hidden and disabled objects; wraps unless told not to
void group_focus_prev(group *g);
obj *group_focused(const group *g);
void group_set_wrap(group *g, bool wrap);

// Editing mode (encoder): turns become key_left / key_right for the focused object.
void group_set_editing(group *g, bool editing);
bool group_editing(const group *g);

// Sends ev_key with the key to the focused object; false when nothing is focused.
bool group_send_key(group *g, uint32_t key);

} // namespace gui
