// Text entry: a one-line field laid over a screen area while the user edits a
// text (names, passwords, addresses), fed by the window's text input so that the
// system's input methods (Chinese included) work; and the edit-pen button that
// pages show next to an editable text. One request of each at a time.
#pragma once

#include <cstdint>

#include "platform/text_field.h"

namespace gui {
struct obj;
struct area;
struct font;
} // namespace gui

// Flags of a text-entry request.
constexpr uint16_t TEXT_EDIT_TAP_ACCEPTS = 1u << 15; // a tap outside accepts (else cancels)
constexpr uint16_t TEXT_EDIT_EMPTY_OK = 1u << 14;    // an empty text is accepted too

// Called when the text is accepted, with the low 8 bits of the flags.
using text_done_cb = void (*)(gui::obj *object, uint16_t id, uint8_t flags, void *user,
                              const char *text);

// Starts a request over `area` (absolute screen coordinates), or over the
// object's area when null. The initial text is selected as a whole.
void text_edit_open(text_done_cb done, const gui::area *area, gui::obj *object, uint16_t id,
                    uint16_t flags, void *user, const char *initial);
// For the current request: a longer limit of typed characters (paths), and a
// call when the request ends either way.
void text_edit_set_typed_max(int characters);
// For the current request: the font of the text it edits instead of the field's
// own, and which characters may be typed (null: any).
void text_edit_set_font(const gui::font *f);
void text_edit_set_allowed(bool (*allowed)(uint32_t c));
// For the current request: a password, shown as one "*" per character.
void text_edit_set_secret(bool on);
void text_edit_on_close(void (*cb)(void *), void *user);
void text_edit_accept();
void text_edit_cancel();
bool text_edit_active();

// Input while a request is open (the window's keyboard and input-method events).
void text_edit_type(const char *utf8);      // committed text
void text_edit_control(uint32_t character); // Enter, Esc, backspace, Ctrl+letter
void text_edit_key(tf_key key);             // Delete and cursor keys
void text_edit_compose(const char *utf8);   // input-method text being composed

// The field's state (tests, drawing).
const text_field &text_edit_field();
gui::obj *text_edit_field_obj();
gui::obj *text_edit_mask_obj();

// Clipboard for the field (the window installs SDL's).
void text_edit_set_clipboard(std::string (*get)(), void (*set)(const std::string &));

// The edit-pen button, at the right end of the area. With on_screen the button
// sits on the active screen and the area is absolute; otherwise it is a child
// of the object and the area is taken relative to the object.
using edit_button_cb = void (*)(gui::obj *object, uint16_t id, uint16_t flags, void *user);
void edit_button_show(edit_button_cb cb, const gui::area *area, bool on_screen, gui::obj *object,
                      uint16_t id, uint16_t flags, void *user);
void edit_button_hide();
gui::obj *edit_button_obj();
