// Overlays shared by many pages: the input-blocking mask, the toast, the busy
// overlay and the option menu. Main thread only.
#pragma once

#include <cstdint>

namespace gui {
struct obj;
struct font;
} // namespace gui

// ---- input-blocking mask: a transparent full-screen object above everything
// else at the time it is made; it swallows every touch.
void block_input_show();
void block_input_hide();
bool block_input_shown();
// The mask object while it is shown (null otherwise), for those who explain it.
gui::obj *block_input_mask();

// ---- toast: a short message on the top layer, hidden after duration_ms.
// font null: the 16 px application font. modal: touches do not reach the page.
void toast(const char *text, uint16_t colour, uint32_t duration_ms, const gui::font *font,
           bool modal);
void toast_hide();
bool toast_visible();
const char *toast_text(); // the text shown (tests)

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
