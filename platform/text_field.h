// The editing rules of the one-line text field used for text entry, without any
// drawing: UTF-8 text with a cursor, the "everything selected" state the field
// opens with, input-method composition, a one-step undo, and the character
// filter (Enter accepts, Esc cancels, Ctrl+C, backspace, Ctrl+Z and the Delete
// key always work, anything else is refused once the field holds more than 30
// characters, so at most 31 are typed). tf_set restores the limit of 31.
#pragma once

#include <cstdint>
#include <string>

constexpr int TEXT_FIELD_TYPED_MAX = 31;

// Control characters as the keyboard produces them.
enum : uint32_t {
    TF_CTRL_A = 1,
    TF_CTRL_C = 3,
    TF_BACKSPACE = 8,
    TF_ENTER = 13,
    TF_CTRL_V = 22,
    TF_CTRL_X = 24,
    TF_CTRL_Z = 26,
    TF_ESC = 27,
};
// Keys that are not characters.
enum class tf_key : uint8_t { del, left, right, home, end };

enum class tf_result : uint8_t { none, changed, refused, accept, cancel };

struct text_field {
    std::string text;  // UTF-8
    size_t cursor = 0; // byte offset, on a character boundary
    bool all_selected = false;
    std::string composing; // input-method text not yet committed (shown, not stored)
    std::string undo_text;
    size_t undo_cursor = 0;
    bool has_undo = false;
    int typed_max = TEXT_FIELD_TYPED_MAX; // typing stops above this many characters
    // Which characters may be typed or pasted (null: any); a paste holding one
    // that may not is refused whole.
    bool (*allowed)(uint32_t c) = nullptr;
    // Clipboard access (null: no clipboard).
    std::string (*clipboard_get)() = nullptr;
    void (*clipboard_set)(const std::string &) = nullptr;
};

// New content: everything selected, the cursor at the end; any character allowed.
void tf_set(text_field &f, const char *utf8);
// One typed character (a code point or a control character above).
tf_result tf_char(text_field &f, uint32_t c);
// Committed text (keyboard or input method): each character through tf_char;
// stops at an Enter or Esc and returns accept or cancel.
tf_result tf_text(text_field &f, const char *utf8);
tf_result tf_key_press(text_field &f, tf_key k);
void tf_compose(text_field &f, const char *utf8);
// Characters (code points) in the field.
int tf_length(const text_field &f);
// The accepted text: at most 255 bytes (whole characters) with every carriage
// return removed.
std::string tf_result_text(const text_field &f);
