// The three button widgets: grad_button (vertical gradient), flat_button (flat colour,
// seven colour schemes) and channel_button (a channel tile with a title and a coloured
// name bar). They report through the toolkit's own clicked event and checked state.
#pragma once

#include "gui/obj.h"

extern const gui::obj_class grad_button_class;
extern const gui::obj_class flat_button_class;
extern const gui::obj_class channel_button_class;

gui::obj *grad_button_create(gui::obj *parent);
gui::obj *flat_button_create(gui::obj *parent);

// For both grad and flat buttons: the first non-empty text makes a white centred label;
// later an empty text hides the label, a non-empty one shows it again.
void flat_button_set_text(gui::obj *button, const char *text);
void flat_button_set_text_fmt(gui::obj *button, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
// The button's label, null before the first non-empty text.
gui::obj *flat_button_label(const gui::obj *button);
// Colours of the pressed and checked look: schemes 1..7, anything else the default blue.
void flat_button_set_scheme(gui::obj *button, int scheme);

gui::obj *channel_button_create(gui::obj *parent);
void channel_button_set_title(gui::obj *button, const char *text);
// An empty name hides the name text and leaves the bar empty.
void channel_button_set_name(gui::obj *button, const char *text);
// Parts (tests, pages that restyle them).
gui::obj *channel_button_title(const gui::obj *button);
gui::obj *channel_button_name_bar(const gui::obj *button);
gui::obj *channel_button_name(const gui::obj *button);
