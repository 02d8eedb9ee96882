// Shared on-screen pieces used by many pages: the input-blocking mask, the toast,
// the busy overlay, the option menu, the radio group, the stack container, the
// vertically centred label, two style shorthands, a delayed call and the object
// tag table. Main thread only.
#pragma once

#include <cstdint>

#include "gui/color.h"
#include "gui/style.h"

namespace gui {
struct obj;
struct font;
}

// ---- input-blocking mask: a transparent full-screen object above everything
// else at the time it is made; it swallows every touch.
void block_input_show();
void block_input_hide();
bool block_input_shown();

// ---- toast: a short message on the top layer, hidden after duration_ms.
// font null: the 16 px application font. modal: touches do not reach the page.
void toast(const char *text, uint16_t colour, uint32_t duration_ms, const gui::font *font,
           bool modal);
void toast_hide();
bool toast_visible();
const char *toast_text();   // the text shown (tests)

// ---- busy overlay: created once at start, hidden; callers set the label text
// and show it.
extern gui::obj *busy_overlay;
extern gui::obj *busy_label;
void busy_create();
// Shows the overlay in front with a white label text (lang_text applied).
void busy_show(const char *text);
void busy_hide();

// ---- option menu: a dimming layer with a box of option buttons. The option list
// ends at the first null or empty text. The callback gets (box, clicked button,
// value). option_menu returns the box.
using option_menu_cb = void (*)(gui::obj *box, gui::obj *button, void *value);
gui::obj *option_menu(gui::obj *parent, const char *title, const char *const *options,
                      option_menu_cb cb, void *value);
// Closes the menu of this box (or the layer itself).
void option_menu_close(gui::obj *menu);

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

// ---- style shorthands. A negative width or height -n is not a size but the
// flex-grow factor n; padding and radius below 0 are left alone.
void set_box_style(gui::obj *o, int width, int height, int padding, gui::opa bg_opa,
                   uint16_t bg_colour, int radius, int border_width);
void set_flex(gui::obj *o, gui::flex_flow flow, gui::flex_align main_place,
              gui::flex_align cross_place, gui::flex_align track_place, int gap);

// ---- a one-shot call after delay_ms (from the toolkit's timers).
using later_cb = void (*)(void *user_1, void *user_2);
void call_later(later_cb cb, void *user_1, void *user_2, uint32_t delay_ms);
// Drops every call still waiting (shutdown).
void call_later_cancel_all();

// ---- object tag table: up to 1024 (object, int) pairs. A pair is dropped when
// its object is deleted; a tag that does not fit is not stored.
constexpr int TAG_TABLE_SIZE = 1024;
void tag_set(gui::obj *o, int value);
int tag_get(gui::obj *o);
int tag_count();
