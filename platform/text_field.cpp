/*
 * Keeps a UTF-8 line of text with a byte cursor, a whole-text selection flag and one saved undo
 * step, and changes it only through tf_set, tf_char, tf_text, tf_key_press and tf_compose. tf_text
 * feeds each committed code point to tf_char, which applies the length limit, the control
 * characters and the allowed filter before inserting. Every editing path calls save_undo before it
 * changes the text, so Ctrl+Z swaps back exactly one step. tf_result_text produces the final
 * string from the same state.
 */
#include "platform/text_field.h"

#include "gui/font.h"

namespace {

constexpr size_t RESULT_MAX_BYTES = 255;

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Steps back over continuation bytes to the previous lead byte; for "aé" (61 C3 A9) and i = 3 it
// returns 1.
size_t prev_boundary(const std::string &s, size_t i)
{
    if (i == 0)
        return 0;
    i--;
    while (i > 0 && continuation((unsigned char)s[i]))
        i--;
    return i;
}

size_t next_boundary(const std::string &s, size_t i)
{
    if (i >= s.size())
        return s.size();
    i++;
    while (i < s.size() && continuation((unsigned char)s[i]))
        i++;
    return i;
}

// Code points of 0x110000 and above append nothing.
void append_utf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Only one step is kept; each call overwrites the previous snapshot.
void save_undo(text_field &f)
{
    f.undo_text = f.text;
    f.undo_cursor = f.cursor;
    f.has_undo = true;
}

// Removes the selection (everything) when there is one; true when it did.
bool drop_selection(text_field &f)
{
    if (!f.all_selected)
        return false;
    // The flag is cleared even on an empty text, which then returns false so the caller goes on
    // with its own edit.
    f.all_selected = false;
    if (f.text.empty())
        return false;
    f.text.clear();
    f.cursor = 0;
    return true;
}

void insert(text_field &f, const std::string &s)
{
    // The snapshot is taken before the selection is dropped, so Ctrl+Z after typing over a
    // selection brings the whole old text back.
    save_undo(f);
    drop_selection(f);
    f.text.insert(f.cursor, s);
    f.cursor += s.size();
}

} // namespace

void tf_set(text_field &f, const char *utf8)
{
    f.text = utf8 ? utf8 : "";
    f.cursor = f.text.size();
    f.all_selected = true;
    f.composing.clear();
    f.has_undo = false;
    // The limit and the filter belong to one request and are reset here; the clipboard functions
    // are kept.
    f.typed_max = TEXT_FIELD_TYPED_MAX;
    f.allowed = nullptr;
}

int tf_length(const text_field &f)
{
    int n = 0;
    for (unsigned char c : f.text)
        if (!continuation(c))
            n++;
    return n;
}

tf_result tf_char(text_field &f, uint32_t c)
{
    if (c == TF_ENTER)
        return tf_result::accept;
    if (c == TF_ESC)
        return tf_result::cancel;
    // With typed_max 31, a field of 31 characters refuses everything except Ctrl+C, backspace and
    // Ctrl+Z; Enter and Esc were handled above.
    if (c != TF_CTRL_C && c != TF_BACKSPACE && c != TF_CTRL_Z && tf_length(f) > f.typed_max - 1)
        return tf_result::refused;
    switch (c) {
    case TF_CTRL_C:
        if (f.clipboard_set && f.all_selected)
            f.clipboard_set(f.text);
        return tf_result::none;
    case TF_CTRL_X:
        if (!f.all_selected)
            return tf_result::none;
        if (f.clipboard_set)
            f.clipboard_set(f.text);
        save_undo(f);
        drop_selection(f);
        return tf_result::changed;
    case TF_CTRL_V: {
        std::string clip = f.clipboard_get ? f.clipboard_get() : std::string();
        if (clip.empty())
            return tf_result::none;
        // One code point the filter rejects refuses the whole paste, leaving text and undo
        // untouched.
        if (f.allowed)
            for (uint32_t i = 0; i < clip.size();)
                if (!f.allowed(gui::utf8_next(clip.c_str(), &i)))
                    return tf_result::refused;
        insert(f, clip);
        return tf_result::changed;
    }
    case TF_CTRL_A: f.all_selected = true; return tf_result::none;
    case TF_CTRL_Z:
        if (!f.has_undo)
            return tf_result::none;
        // Swapping rather than copying makes a second Ctrl+Z redo the change.
        std::swap(f.text, f.undo_text);
        std::swap(f.cursor, f.undo_cursor);
        f.all_selected = false;
        return tf_result::changed;
    case TF_BACKSPACE:
        save_undo(f);
        if (drop_selection(f))
            return tf_result::changed;
        if (f.cursor == 0)
            return tf_result::none;
        {
            size_t p = prev_boundary(f.text, f.cursor);
            f.text.erase(p, f.cursor - p);
            f.cursor = p;
        }
        return tf_result::changed;
    default: break;
    }
    // 0x7F is the DEL character, which the Delete key reaches through tf_key_press instead.
    if (c < 0x20 || c == 0x7F)
        return tf_result::none; // other control characters do nothing
    if (f.allowed && !f.allowed(c))
        return tf_result::refused;
    std::string s;
    append_utf8(s, c);
    insert(f, s);
    return tf_result::changed;
}

tf_result tf_text(text_field &f, const char *utf8)
{
    tf_result last = tf_result::none;
    // Committed text replaces whatever the input method was composing.
    f.composing.clear();
    for (uint32_t i = 0; utf8 && utf8[i];) {
        tf_result r = tf_char(f, gui::utf8_next(utf8, &i));
        if (r == tf_result::accept || r == tf_result::cancel)
            return r;
        // The most recent non-none result wins, so "ab" where a is inserted and b refused returns
        // refused.
        if (r != tf_result::none)
            last = r;
    }
    return last;
}

tf_result tf_key_press(text_field &f, tf_key k)
{
    switch (k) {
    case tf_key::del:
        save_undo(f);
        if (drop_selection(f))
            return tf_result::changed;
        if (f.cursor >= f.text.size())
            return tf_result::none;
        f.text.erase(f.cursor, next_boundary(f.text, f.cursor) - f.cursor);
        return tf_result::changed;
    // With everything selected, Left goes to the start and Right to the end instead of moving one
    // character.
    case tf_key::left: f.cursor = f.all_selected ? 0 : prev_boundary(f.text, f.cursor); break;
    case tf_key::right:
        f.cursor = f.all_selected ? f.text.size() : next_boundary(f.text, f.cursor);
        break;
    case tf_key::home: f.cursor = 0; break;
    case tf_key::end: f.cursor = f.text.size(); break;
    }
    f.all_selected = false;
    return tf_result::none;
}

void tf_compose(text_field &f, const char *utf8) { f.composing = utf8 ? utf8 : ""; }

std::string tf_result_text(const text_field &f)
{
    std::string s = f.text;
    if (s.size() > RESULT_MAX_BYTES) {
        size_t cut = RESULT_MAX_BYTES;
        // Backs off from a continuation byte so the cut never splits a character; if byte 255
        // continues a character starting at 254, 254 bytes are kept.
        while (cut > 0 && continuation((unsigned char)s[cut]))
            cut--;
        s.resize(cut);
    }
    std::string out;
    for (char c : s)
        if (c != '\r')
            out += c;
    return out;
}
