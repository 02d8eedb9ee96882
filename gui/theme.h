// Themes: a hook that styles every object when it is initialised.
//
// A class that wants its own base look swaps the display theme's apply callback for the duration
// of class_init_object (save t->apply, set its own, init, restore).
#pragma once
#include "gui/color.h"
#include "gui/obj.h"

namespace gui {

struct font;
struct style;

struct theme {
    void (*apply)(theme *t, obj *o);
    void *user_data;
    const font *fnt; // the theme's text font (null: the default font)
    color primary;
    color secondary;
};

// The plain built-in theme: screens white, base objects as white cards, buttons in the primary
// colour with white text.
theme *theme_default();
// Runs the display's theme on the object (class_init_object calls it).
void theme_apply(obj *o);

// Initialises s with the look of an input field (text area, drop-down and its list): white,
// a 1 px light grey border and corners of the given radius.
void style_init_field(style *s, coord radius);

} // namespace gui
