/*
 * Implements a single-line text field. Each object owns three heap strings, created in ta_ctor and
 * deleted in ta_dtor: the text, a placeholder, and a composition string drawn underlined at the
 * cursor but kept out of the text. The cursor is a byte offset kept on UTF-8 boundaries, while the
 * public cursor calls count characters and convert by walking the text. Every edit and cursor move
 * goes through changed, which scrolls the cursor into view and restarts the blink; it sends
 * ev_value_changed only for text changes. The blink timer exists only while the field is focused
 * and blink_ms is not 0.
 */
#include "gui/widgets_textarea.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/group.h"
#include "gui/indev.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/theme.h"
#include "gui/timer.h"

namespace gui {

namespace {

struct textarea_obj {
    obj base;
    // The three strings are owned and freed in ta_dtor.
    std::string *text;
    std::string *placeholder;
    std::string *comp;
    uint32_t cursor; // byte offset, on a character boundary
    // Character limit, 0 for none; only set_text and add_char apply it.
    uint32_t max_chars;
    // Pixels of text scrolled off the left edge.
    coord ofs_x; // horizontal scroll of the text
    // Null unless focused with blinking on.
    timer *blink;
    uint32_t blink_ms;
    // Whether the current blink phase draws the cursor.
    bool cursor_on;
};

struct ta_styles {
    bool ready;
    style main, focused, cursor, disabled;
};
ta_styles st;

void build()
{
    if (st.ready)
        return;
    st.ready = true;
    color primary = theme_default()->primary;
    style_init_field(&st.main, 4);
    set_pad_all(&st.main, 8);
    style_init(&st.focused);
    set_border_color(&st.focused, primary);
    set_border_width(&st.focused, 2);
    style_init(&st.cursor);
    set_bg_color(&st.cursor, primary);
    set_bg_opa(&st.cursor, opa_cover);
    set_width(&st.cursor, 2);
    style_init(&st.disabled);
    set_opa(&st.disabled, 128);
}

// Null for other classes, so the public setters do nothing on them.
textarea_obj *ta(obj *o) { return obj_is_kind(o, &textarea_class) ? (textarea_obj *)o : nullptr; }

uint32_t prev_char(const std::string &s, uint32_t i)
{
    if (i == 0)
        return 0;
    i--;
    // Steps back over continuation bytes (10xxxxxx): in "aé" (61 C3 A9), starting from 3 it stops
    // at 1.
    while (i > 0 && ((uint8_t)s[i] & 0xC0) == 0x80)
        i--;
    return i;
}

uint32_t next_char(const std::string &s, uint32_t i)
{
    // At or past the end it stays at the end; the clamp keeps a truncated trailing sequence from
    // going past size.
    if (i >= s.size())
        return (uint32_t)s.size();
    utf8_next(s.c_str(), &i);
    return std::min<uint32_t>(i, (uint32_t)s.size());
}

void blink_cb(timer *t)
{
    textarea_obj *a = (textarea_obj *)timer_user_data(t);
    a->cursor_on = !a->cursor_on;
    obj_invalidate(&a->base);
}

// Restarts the blink so that the cursor shows right after a change.
void cursor_show(textarea_obj *a)
{
    a->cursor_on = true;
    if (a->blink)
        timer_restart(a->blink);
}

void keep_cursor_visible(textarea_obj *a)
{
    obj *o = &a->base;
    const font *f = get_text_font(o);
    coord ls = get_text_letter_space(o);
    // Includes the composition, so the typing point after it stays in view.
    coord cx = text_width(a->text->c_str(), a->cursor, f, ls) +
               text_width(a->comp->c_str(), (uint32_t)a->comp->size(), f, ls);
    coord w = obj_content_width(o) - 2;
    if (w <= 0)
        return;
    // Scrolls only as far as needed: width 100, cursor at 250 and offset 0 give offset 150.
    if (cx - a->ofs_x < 0)
        a->ofs_x = cx;
    else if (cx - a->ofs_x > w)
        a->ofs_x = cx - w;
    coord total = text_width(a->text->c_str(), (uint32_t)a->text->size(), f, ls);
    // Once scrolled, brings the text's end back to the right edge so no blank space opens there,
    // but never below 0.
    if (a->ofs_x > 0 && total - a->ofs_x < w)
        a->ofs_x = std::max<coord>(0, total - w);
}

void changed(textarea_obj *a, bool text)
{
    keep_cursor_visible(a);
    cursor_show(a);
    obj_invalidate(&a->base);
    // Only text changes notify; cursor and composition moves just repaint.
    if (text)
        obj_send(&a->base, ev_value_changed, nullptr);
}

void set_focus_look(textarea_obj *a, bool focused)
{
    // A timer is created on focus when blinking is on and removed on defocus; the cursor is shown
    // either way.
    if (focused && a->blink_ms && !a->blink)
        a->blink = timer_add(blink_cb, a->blink_ms, a);
    if (!focused && a->blink) {
        timer_remove(a->blink);
        a->blink = nullptr;
    }
    a->cursor_on = true;
    obj_invalidate(&a->base);
}

void draw(textarea_obj *a, draw_ctx *ctx)
{
    obj *o = &a->base;
    area ca = obj_content_area(o);
    text_paint t;
    obj_text_paint(o, part_main, &t);
    t.flags = text_flag_expand;
    const font *f = t.fnt ? t.fnt : font_default();
    coord lh = font_line_height(f);
    // One line, centred vertically.
    coord y = ca.y1 + (area_height(ca) - lh) / 2;
    bool ok;
    area old = draw_clip_push(ctx, ca, &ok);
    if (!ok)
        return;
    // The cursor may sit on the right edge: allow its width past the content.
    const std::string &s = *a->text;
    if (s.empty() && a->comp->empty() && !a->placeholder->empty()) {
        text_paint ph = t;
        // Half opacity, and only when both the text and the composition are empty.
        ph.opacity = (opa)(t.opacity / 2);
        draw_text(ctx, &ph, area {ca.x1, y, ca.x2 + 4000, y + lh - 1}, a->placeholder->c_str());
    } else {
        // The composition is spliced in at the cursor for display only.
        std::string shown = s.substr(0, a->cursor) + *a->comp + s.substr(a->cursor);
        coord x = ca.x1 - a->ofs_x;
        draw_text(ctx, &t, area {x, y, x + 100000, y + lh - 1}, shown.c_str());
        if (!a->comp->empty()) {
            coord cx = x + text_width(s.c_str(), a->cursor, f, t.letter_space);
            coord cw = text_width(a->comp->c_str(), (uint32_t)a->comp->size(), f, t.letter_space);
            line_paint l;
            line_paint_init(&l);
            l.col = t.col;
            l.opacity = t.opacity;
            // Underlines the composition on the line's bottom row.
            draw_line(ctx, &l, point {cx, y + lh - 1}, point {cx + cw, y + lh - 1});
        }
    }
    if ((o->state & state_focused) && a->cursor_on) {
        coord cx = ca.x1 - a->ofs_x + text_width(s.c_str(), a->cursor, f, t.letter_space) +
                   text_width(a->comp->c_str(), (uint32_t)a->comp->size(), f, t.letter_space);
        coord w = get_width(o, part_cursor);
        // A non-positive or special width, such as a percentage, falls back to 2 px.
        if (w <= 0 || (w & coord_special))
            w = 2;
        rect_paint p;
        obj_rect_paint(o, part_cursor, &p);
        draw_clip_pop(ctx, old);
        old = draw_clip_push(ctx, area {ca.x1, ca.y1, ca.x2 + w, ca.y2}, &ok);
        if (ok)
            draw_rect(ctx, &p, area {cx, y, cx + w - 1, y + lh - 1});
    }
    draw_clip_pop(ctx, old);
}

void place_cursor_at(textarea_obj *a, point p)
{
    obj *o = &a->base;
    area ca = obj_content_area(o);
    const font *f = get_text_font(o);
    coord ls = get_text_letter_space(o);
    // x measured from the start of the text, scroll included.
    coord x = p.x - (ca.x1 - a->ofs_x);
    const std::string &s = *a->text;
    uint32_t i = 0;
    coord prev = 0;
    while (i < s.size()) {
        uint32_t n = next_char(s, i);
        coord w = text_width(s.c_str(), n, f, ls);
        // The cursor goes before a character when the point is left of its middle: with 10 px
        // characters, x 14 is left of the second one's middle at 15, so the cursor lands after the
        // first.
        if (x < (prev + w) / 2)
            break;
        prev = w;
        i = n;
    }
    // The composition is ignored, and a point past the end leaves the cursor at the end.
    a->cursor = i;
    changed(a, false);
}

void ta_ctor(const obj_class *, obj *o)
{
    textarea_obj *a = (textarea_obj *)o;
    a->text = new std::string();
    a->placeholder = new std::string();
    a->comp = new std::string();
    a->blink_ms = 500;
    a->cursor_on = true;
    obj_set_flag(o, flag_scrollable, false);
    obj_set_flag(o, flag_click_focusable | flag_scroll_on_focus, true);
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.focused, part_main | state_focused);
    obj_add_style(o, &st.cursor, part_cursor);
    obj_add_style(o, &st.disabled, part_main | state_disabled);
    group_add_default(o);
}

void ta_dtor(const obj_class *, obj *o)
{
    textarea_obj *a = (textarea_obj *)o;
    // Removed first so blink_cb can no longer reach this object.
    if (a->blink)
        timer_remove(a->blink);
    a->blink = nullptr;
    delete a->text;
    delete a->placeholder;
    delete a->comp;
    a->text = a->placeholder = a->comp = nullptr;
}

void ta_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    textarea_obj *a = (textarea_obj *)e->current;
    obj *o = e->current;
    switch (e->code) {
    // No width of its own; one line tall.
    case ev_get_self_size: event_raise_self_size(e, 0, font_line_height(get_text_font(o))); break;
    case ev_draw_main: draw(a, event_draw_ctx(e)); break;
    case ev_focused: set_focus_look(a, true); break;
    case ev_defocused: set_focus_look(a, false); break;
    case ev_pressed:
        // Only pointer presses move the cursor.
        if (indev *d = event_indev(e))
            if (indev_kind(d) == indev_type::pointer)
                place_cursor_at(a, indev_point(d));
        break;
    case ev_size_changed: keep_cursor_visible(a); break;
    case ev_key: {
        uint32_t k = event_key(e);
        switch (k) {
        // At position 0 this asks for -1, which set_cursor_pos clamps to 0.
        case key_left: textarea_set_cursor_pos(o, textarea_cursor_pos(o) - 1); break;
        case key_right: textarea_set_cursor_pos(o, textarea_cursor_pos(o) + 1); break;
        case key_home:
        case key_up: textarea_set_cursor_pos(o, 0); break;
        case key_end:
        // The walk stops at the text end.
        case key_down: textarea_set_cursor_pos(o, 0x7FFFFFFF); break;
        case key_backspace: textarea_delete_char(o); break;
        case key_delete: textarea_delete_char_forward(o); break;
        // Enter submits rather than inserting; add_char drops newlines anyway.
        case key_enter: obj_send(o, ev_ready, nullptr); break;
        default:
            // Skips control codes, DEL and values beyond the Unicode range.
            if (k >= 0x20 && k != 0x7F && k < 0x110000)
                textarea_add_char(o, k);
            break;
        }
        break;
    }
    default: break;
    }
}

uint32_t char_count(const std::string &s) { return utf8_count(s.c_str()); }

} // namespace

const obj_class textarea_class = {
    &base_class, ta_ctor,      ta_dtor, ta_event, sizeof(textarea_obj),
    200,         size_content, 1,       1,        "textarea",
};

obj *textarea_create(obj *parent)
{
    obj *o = class_new_object(&textarea_class, parent);
    class_init_object(o);
    return o;
}

void textarea_set_text(obj *o, const char *txt)
{
    textarea_obj *a = ta(o);
    if (!a)
        return;
    *a->text = txt ? txt : "";
    // Cut back to max_chars whole characters.
    if (a->max_chars && char_count(*a->text) > a->max_chars) {
        uint32_t i = 0;
        for (uint32_t n = 0; n < a->max_chars; n++)
            i = next_char(*a->text, i);
        a->text->resize(i);
    }
    // Cursor at the end and scroll reset; notifies even when the text is the same.
    a->cursor = (uint32_t)a->text->size();
    a->ofs_x = 0;
    changed(a, true);
}

const char *textarea_text(const obj *o)
{
    return obj_is_kind(o, &textarea_class) ? ((const textarea_obj *)o)->text->c_str() : "";
}

void textarea_add_text(obj *o, const char *txt)
{
    textarea_obj *a = ta(o);
    if (!a || !txt)
        return;
    uint32_t i = 0;
    // Inserted one character at a time, each with its own ev_value_changed, and the limit silently
    // drops the rest.
    while (txt[i])
        textarea_add_char(o, utf8_next(txt, &i));
}

void textarea_add_char(obj *o, uint32_t cp)
{
    textarea_obj *a = ta(o);
    if (!a || cp == 0 || cp == '\n' || cp == '\r')
        return;
    if (a->max_chars && char_count(*a->text) >= a->max_chars)
        return;
    char buf[5];
    int n;
    // UTF-8 in 1 to 4 bytes by range: U+00E9 becomes C3 A9.
    if (cp < 0x80) {
        buf[0] = (char)cp;
        n = 1;
    } else if (cp < 0x800) {
        buf[0] = (char)(0xC0 | (cp >> 6));
        buf[1] = (char)(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        buf[0] = (char)(0xE0 | (cp >> 12));
        buf[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        buf[2] = (char)(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        buf[0] = (char)(0xF0 | (cp >> 18));
        buf[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
        buf[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
        buf[3] = (char)(0x80 | (cp & 0x3F));
        n = 4;
    }
    a->text->insert(a->cursor, buf, (size_t)n);
    a->cursor += (uint32_t)n;
    changed(a, true);
}

void textarea_delete_char(obj *o)
{
    textarea_obj *a = ta(o);
    if (!a || a->cursor == 0)
        return;
    // Removes the whole character before the cursor, however many bytes it has.
    uint32_t p = prev_char(*a->text, a->cursor);
    a->text->erase(p, a->cursor - p);
    a->cursor = p;
    changed(a, true);
}

void textarea_delete_char_forward(obj *o)
{
    textarea_obj *a = ta(o);
    if (!a || a->cursor >= a->text->size())
        return;
    // Removes the character after the cursor; the cursor stays put.
    uint32_t n = next_char(*a->text, a->cursor);
    a->text->erase(a->cursor, n - a->cursor);
    changed(a, true);
}

void textarea_set_cursor_pos(obj *o, int32_t pos)
{
    textarea_obj *a = ta(o);
    if (!a)
        return;
    if (pos < 0)
        pos = 0;
    uint32_t i = 0;
    // pos counts characters; the walk stops at the text end.
    for (int32_t n = 0; n < pos && i < a->text->size(); n++)
        i = next_char(*a->text, i);
    a->cursor = i;
    changed(a, false);
}

int32_t textarea_cursor_pos(const obj *o)
{
    if (!obj_is_kind(o, &textarea_class))
        return 0;
    const textarea_obj *a = (const textarea_obj *)o;
    // Counts the characters before the byte cursor.
    return (int32_t)utf8_count(a->text->substr(0, a->cursor).c_str());
}

void textarea_set_placeholder(obj *o, const char *txt)
{
    textarea_obj *a = ta(o);
    if (!a)
        return;
    *a->placeholder = txt ? txt : "";
    // Repaint only, no event.
    obj_invalidate(o);
}

void textarea_set_max_length(obj *o, uint32_t chars)
{
    textarea_obj *a = ta(o);
    // Existing text is not cut; only later set_text calls and insertions obey it.
    if (a)
        a->max_chars = chars;
}

void textarea_set_composition(obj *o, const char *txt)
{
    textarea_obj *a = ta(o);
    if (!a)
        return;
    *a->comp = txt ? txt : "";
    // Not a text change, so no event.
    changed(a, false);
}

void textarea_set_cursor_blink(obj *o, uint32_t ms)
{
    textarea_obj *a = ta(o);
    if (!a)
        return;
    a->blink_ms = ms;
    if (a->blink) {
        timer_remove(a->blink);
        a->blink = nullptr;
    }
    // Rebuilds the timer with the new period if focused; 0 leaves no timer and the cursor steadily
    // on.
    set_focus_look(a, o->state & state_focused);
}

} // namespace gui
