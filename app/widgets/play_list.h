// The play list view: one object that draws its rows itself (a play list may hold
// thousands), with a text and a suffix per row, one selected row, a vertical scroll
// offset moved by dragging (springing back at the ends, gliding on after a fling),
// page up and page down, and a row callback for taps.
#pragma once

#include <cstdint>

#include "gui/obj.h"

constexpr int LIST_TEXT_MAX = 63;
constexpr int LIST_SUFFIX_MAX = 11;

struct list_row {
    char text[LIST_TEXT_MAX + 1];
    char suffix[LIST_SUFFIX_MAX + 1];
    void *user;
};

// A tap on a row (not a drag): (list, index, row).
using list_row_cb = void (*)(gui::obj *list, int index, list_row *row);

extern const gui::obj_class list_class;

gui::obj *list_create(gui::obj *parent);
void list_set_row_height(gui::obj *list, int height);
void list_set_row_cb(gui::obj *list, list_row_cb cb);
// A picture drawn before every row's text (9 px of space after it); null for none.
void list_set_icon(gui::obj *list, const char *path);
// Adds a row at `index` (at the end for a negative or too large index); returns
// its index, -1 when out of memory.
int list_add(gui::obj *list, int index, const char *text, void *user);
list_row *list_row_at(gui::obj *list, int index);
// The row after `row` (null at the end).
list_row *list_next(gui::obj *list, const list_row *row);
void list_set_suffix(gui::obj *list, int index, const char *suffix);
void list_clear(gui::obj *list);             // sends ev_value_changed
void list_select(gui::obj *list, int index); // -1: none; sends ev_value_changed
void list_scroll_to(gui::obj *list, int index);
void list_page_up(gui::obj *list);
void list_page_down(gui::obj *list);
int list_count(const gui::obj *list);
int list_selected(const gui::obj *list);
int list_offset(const gui::obj *list); // scroll offset in pixels (0 or negative)
int list_view_height(const gui::obj *list);
// Swaps the rows, selection and offset of two lists (the player's current and
// cached lists trade places).
void list_swap(gui::obj *a, gui::obj *b);
