// Small composite widgets: the radio group, the stack container, the vertically
// centred label and the object tag table. Main thread only.
#pragma once

namespace gui {
struct obj;
}

// ---- radio group: one checked member at a time.
struct radio_group;
using radio_cb = void (*)(radio_group *group, gui::obj *member);
radio_group *radio_create(gui::obj *const *objects, int count);
void radio_set_members(radio_group *group, gui::obj *const *objects, int count);
void radio_select(radio_group *group, gui::obj *member);
gui::obj *radio_selected(const radio_group *group);
gui::obj *const *radio_members(const radio_group *group, int *count);
void radio_set_callback(radio_group *group, radio_cb cb);
void radio_set_user_data(radio_group *group, void *data);
void *radio_user_data(const radio_group *group);
void radio_destroy(radio_group *group);

// ---- stack container: shows one of its children at a time.
gui::obj *stack_create(gui::obj *parent);
void stack_add(gui::obj *stack, gui::obj *child);
void stack_show(gui::obj *stack, gui::obj *child);
void stack_show_index(gui::obj *stack, int index);
gui::obj *stack_visible(gui::obj *stack);
int stack_visible_index(gui::obj *stack);

// ---- a label whose lines are centred vertically in its height.
void label_center_vertically(gui::obj *label);
// The offset it applies (tests): (height - lines x line height - 2 x border) / 2.
int label_center_offset(gui::obj *label);

// ---- object tag table: up to 1024 (object, int) pairs. A pair is dropped when
// its object is deleted; a tag that does not fit is not stored.
constexpr int TAG_TABLE_SIZE = 1024;
void tag_set(gui::obj *o, int value);
int tag_get(gui::obj *o);
int tag_count();
