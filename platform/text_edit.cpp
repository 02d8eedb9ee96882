/*
 * Runs one text edit request at a time. A transparent full-screen mask catches taps outside the
 * field, and a white field on the top layer draws the text_field's text, composition, caret and
 * selection. Input from the window goes through text_edit_type, text_edit_control and
 * text_edit_key to the tf_* functions, and their result accepts, cancels or redraws. Accepting
 * calls the request's done callback and then the one-shot close hook, while cancelling runs only
 * the hook. A separate pen image button reports clicks with its own request data. All objects are
 * made lazily, and an ev_delete listener nulls the pointers if the toolkit deletes them.
 */
#include "platform/text_edit.h"

#include <string>

#include "gui/display.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"
#include "platform/window.h"

using gui::obj;

namespace {

// The field's font size when a request sets no font of its own.
constexpr int FIELD_FONT_PX = 24;
constexpr int FIELD_BORDER = 1;
constexpr int FIELD_PAD = 4;
constexpr gui::color SELECT_BG = 0x0339;

// Only the low 8 bits of flags reach the done callback; TEXT_EDIT_TAP_ACCEPTS and
// TEXT_EDIT_EMPTY_OK are read from the full value.
struct edit_request {
    text_done_cb done;
    obj *object;
    uint16_t id;
    uint16_t flags;
    void *user;
};

struct button_request {
    edit_button_cb cb;
    obj *object;
    uint16_t id;
    uint16_t flags;
    void *user;
};

// Null until made by make_objects or make_pen, and set back to null by forget_deleted.
obj *mask;
obj *field_obj;
obj *pen;
text_field field;
edit_request req;
bool active;
button_request pen_req;
gui::coord scroll_px; // how far long text is moved left to keep the cursor in view
// Set only through text_edit_on_close while a request is open; text_edit_open clears it.
void (*close_cb)(void *);
void *close_user;

const gui::font *request_font; // the current request's own font, else the field's
bool secret;                   // the current request edits a password: shown masked
gui::area field_area;          // where the current request's field lies

const gui::font *field_font() { return request_font ? request_font : font_get(FIELD_FONT_PX); }

// The field over the request's area, at least one line of its font high.
void place_field()
{
    // With a line height of 28 and a border of 1, the minimum is 30, so a 20 px high area gets a
    // 30 px field. The IME rectangle gives the window the field's position.
    gui::area a = field_area;
    gui::coord h = gui::area_height(a);
    gui::coord min_h = gui::font_line_height(field_font()) + 2 * FIELD_BORDER;
    if (h < min_h)
        h = min_h;
    gui::obj_move_to(field_obj, a.x1, a.y1);
    gui::set_size(field_obj, gui::area_width(a), h);
    gui::area ime {a.x1, a.y1, a.x2, a.y1 + h - 1};
    window_text_input(true, &ime);
}

void end_request()
{
    // The field's text is left as it is; the next text_edit_open replaces it through tf_set. The
    // close hook is not run here.
    active = false;
    req = {};
    field.composing.clear();
    if (field_obj)
        gui::obj_show(field_obj, false);
    if (mask)
        gui::obj_show(mask, false);
    window_text_input(false, nullptr);
}

// The end-of-request call, taken once.
void run_close_hook()
{
    // Copied and cleared before the call, so a hook that opens a new request or sets a new hook
    // does not undo that or get called twice.
    auto cb = close_cb;
    void *user = close_user;
    close_cb = nullptr;
    close_user = nullptr;
    if (cb)
        cb(user);
}

void mask_clicked(gui::event *)
{
    // The mask covers everything outside the field, so this handles taps away from it.
    if (!active)
        return;
    if (req.flags & TEXT_EDIT_TAP_ACCEPTS)
        text_edit_accept();
    else
        text_edit_cancel();
}

void forget_deleted(gui::event *e)
{
    // One listener serves all three objects; the deleted one is found by comparing pointers.
    obj *o = e->current;
    if (o == mask)
        mask = nullptr;
    else if (o == field_obj)
        field_obj = nullptr;
    else if (o == pen)
        pen = nullptr;
}

// The text as shown: the composition sits at the cursor.
std::string shown_text(size_t *caret)
{
    std::string s = field.text;
    // The composition is inserted at the cursor, clamped to the text length, and the caret goes
    // after it.
    size_t at = field.cursor <= s.size() ? field.cursor : s.size();
    s.insert(at, field.composing);
    *caret = at + field.composing.size();
    if (secret) {
        // One "*" per character; the caret keeps its place among them.
        std::string masked;
        size_t masked_caret = 0;
        for (size_t i = 0; i < s.size(); i++) {
            if (i == *caret)
                masked_caret = masked.size();
            // One '*' per UTF-8 lead byte; continuation bytes (10xxxxxx) are skipped. For "aé"
            // with the caret at byte 1, the masked caret is 1; at byte 3, the end, it is 2.
            if ((uint8_t(s[i]) & 0xC0) != 0x80)
                masked += '*';
        }
        *caret = *caret >= s.size() ? masked.size() : masked_caret;
        return masked;
    }
    return s;
}

void field_draw(gui::event *e)
{
    gui::draw_ctx *ctx = gui::event_draw_ctx(e);
    obj *o = e->current;
    gui::area box = gui::obj_content_area(o);
    const gui::font *f = field_font();
    size_t caret = 0;
    std::string s = shown_text(&caret);
    gui::coord full = gui::text_width(s.c_str(), uint32_t(s.size()), f, 0);
    gui::coord upto = gui::text_width(s.c_str(), uint32_t(caret), f, 0);
    gui::coord room = gui::area_width(box);
    gui::coord x0;
    // Short text is centred. Long text scrolls so the caret stays 2 px inside the box: with room
    // 100, full 300 and the caret at 150, scroll_px becomes 52 and the caret is drawn at x 98.
    if (full <= room) {
        x0 = box.x1 + (room - full) / 2; // centred, as a short entry looks best
        scroll_px = 0;
    } else {
        if (upto - scroll_px > room - 2)
            scroll_px = upto - room + 2;
        if (upto - scroll_px < 0)
            scroll_px = upto;
        // Keeps the text's end from moving further left than needed.
        if (scroll_px > full - room + 2)
            scroll_px = full - room + 2;
        x0 = box.x1 - scroll_px;
    }
    gui::coord lh = gui::font_line_height(f);
    gui::coord y0 = box.y1 + (gui::area_height(box) - lh) / 2;
    bool ok;
    gui::area old = gui::draw_clip_push(ctx, box, &ok);
    if (ok) {
        // Selection is shown only over non-empty text: a coloured background across the whole
        // text, with the text in white.
        bool selected = field.all_selected && !field.text.empty();
        if (selected) {
            gui::rect_paint sel;
            gui::rect_paint_init(&sel);
            sel.bg_color = SELECT_BG;
            sel.bg_opa = gui::opa_cover;
            gui::draw_rect(ctx, &sel, gui::area {x0, y0, x0 + full - 1, y0 + lh - 1});
        }
        gui::text_paint tp;
        gui::text_paint_init(&tp);
        tp.fnt = f;
        tp.col = selected ? gui::color_white : gui::color_black;
        tp.flags = gui::text_flag_expand;
        gui::draw_text(ctx, &tp, gui::area {x0, y0, x0 + full + 8, y0 + lh - 1}, s.c_str());
        gui::line_paint lp;
        gui::line_paint_init(&lp);
        lp.col = gui::color_black;
        // Underlines the composition, from the cursor's x to the caret.
        if (!field.composing.empty()) {
            gui::coord cx = x0 + gui::text_width(s.c_str(), uint32_t(field.cursor), f, 0);
            lp.width = 1;
            gui::draw_line(ctx, &lp, {cx, y0 + lh - 1}, {x0 + upto, y0 + lh - 1});
        }
        // The 2 px caret is hidden while everything is selected.
        if (!selected) {
            lp.width = 2;
            gui::draw_line(ctx, &lp, {x0 + upto, y0 + 2}, {x0 + upto, y0 + lh - 3});
        }
    }
    gui::draw_clip_pop(ctx, old);
}

void make_objects()
{
    if (!mask) {
        // The mask sits on the active screen and the field on the top layer, so the field is drawn
        // above the mask and the screen's content.
        mask = gui::obj_create(gui::screen_active());
        gui::set_size(mask, gui::pct(100), gui::pct(100));
        gui::set_pad_all(mask, 0);
        gui::set_border_width(mask, 0);
        gui::set_radius(mask, 0);
        gui::set_shadow_width(mask, 0);
        gui::set_bg_opa(mask, gui::opa_0);
        gui::obj_set_flag(mask, gui::flag_scrollable, false);
        gui::obj_set_flag(mask, gui::flag_ignore_layout, true);
        gui::obj_set_flag(mask, gui::flag_clickable, true);
        gui::obj_show(mask, false);
        gui::obj_listen(mask, mask_clicked, gui::ev_short_clicked, nullptr);
        gui::obj_listen(mask, forget_deleted, gui::ev_delete, nullptr);
    }
    if (!field_obj) {
        field_obj = gui::obj_create(gui::layer_top());
        gui::set_pad_all(field_obj, FIELD_PAD);
        gui::set_pad_ver(field_obj, 0);
        gui::set_radius(field_obj, 0);
        gui::set_shadow_width(field_obj, 0);
        gui::set_bg_color(field_obj, gui::color_white);
        gui::set_bg_opa(field_obj, gui::opa_cover);
        gui::set_border_width(field_obj, FIELD_BORDER);
        gui::set_border_color(field_obj, 0x7BEF);
        gui::set_border_opa(field_obj, gui::opa_cover);
        gui::obj_set_flag(field_obj, gui::flag_scrollable, false);
        gui::obj_set_flag(field_obj, gui::flag_floating, true);
        gui::obj_show(field_obj, false);
        gui::obj_listen(field_obj, field_draw, gui::ev_draw_main, nullptr);
        gui::obj_listen(field_obj, forget_deleted, gui::ev_delete, nullptr);
    }
}

void redraw_field()
{
    if (field_obj)
        gui::obj_invalidate(field_obj);
}

// Accept and cancel end the request; any other result only redraws.
void after(tf_result r)
{
    if (r == tf_result::accept)
        text_edit_accept();
    else if (r == tf_result::cancel)
        text_edit_cancel();
    else
        redraw_field();
}

} // namespace

void text_edit_open(text_done_cb done, const gui::area *area, obj *object, uint16_t id,
                    uint16_t flags, void *user, const char *initial)
{
    // A request still open is replaced; whoever waits for its end hears of it.
    run_close_hook();
    make_objects();
    gui::obj_show(mask, true);
    gui::obj_bring_to_front(mask);

    // Area precedence: the given area, then the object's coords after a layout update so they are
    // current, else 200x40 at the origin.
    gui::area a {0, 0, 199, 39};
    if (area) {
        a = *area;
    } else if (object) {
        gui::layout_update();
        a = object->coords;
    }
    field_area = a;
    // Font and masking start fresh for each request.
    request_font = nullptr;
    secret = false;
    place_field();
    gui::obj_show(field_obj, true);
    gui::obj_bring_to_front(field_obj);

    tf_set(field, initial);
    scroll_px = 0;
    close_cb = nullptr;
    close_user = nullptr;
    req = edit_request {done, object, id, flags, user};
    active = true;
    redraw_field();
}

void text_edit_set_font(const gui::font *f)
{
    if (!active)
        return;
    request_font = f;
    // The minimum field height depends on the font, so the field is placed again.
    place_field();
    redraw_field();
}

void text_edit_set_secret(bool on)
{
    if (!active)
        return;
    secret = on;
    redraw_field();
}

void text_edit_set_allowed(bool (*allowed)(uint32_t c))
{
    if (active)
        field.allowed = allowed;
}

void text_edit_set_typed_max(int characters)
{
    // Values of 0 or less are ignored.
    if (active && characters > 0)
        field.typed_max = characters;
}

void text_edit_on_close(void (*cb)(void *), void *user)
{
    // The hook belongs to the current request only.
    if (!active)
        return;
    close_cb = cb;
    close_user = user;
}

void text_edit_accept()
{
    if (!active)
        return;
    std::string text = tf_result_text(field);
    // The request and hook are copied first because end_request clears req.
    edit_request r = req;
    auto cb = close_cb;
    void *cb_user = close_user;
    close_cb = nullptr;
    close_user = nullptr;
    // Closed before the callback, which may well open the next request.
    end_request();
    // done is skipped for empty text unless TEXT_EDIT_EMPTY_OK is set; the close hook still runs
    // after it.
    if ((!text.empty() || (r.flags & TEXT_EDIT_EMPTY_OK)) && r.done)
        r.done(r.object, r.id, uint8_t(r.flags & 0xFF), r.user, text.c_str());
    if (cb)
        cb(cb_user);
}

void text_edit_cancel()
{
    if (!active)
        return;
    // Cancelling never calls done.
    end_request();
    run_close_hook();
}

bool text_edit_active() { return active; }

void text_edit_type(const char *utf8)
{
    if (active)
        after(tf_text(field, utf8));
}

void text_edit_control(uint32_t character)
{
    if (active)
        after(tf_char(field, character));
}

void text_edit_key(tf_key key)
{
    if (active)
        after(tf_key_press(field, key));
}

void text_edit_compose(const char *utf8)
{
    if (!active)
        return;
    tf_compose(field, utf8);
    redraw_field();
}

const text_field &text_edit_field() { return field; }
obj *text_edit_field_obj() { return field_obj; }
obj *text_edit_mask_obj() { return mask; }

void text_edit_set_clipboard(std::string (*get)(), void (*set)(const std::string &))
{
    // Can be set with no request open.
    field.clipboard_get = get;
    field.clipboard_set = set;
}

// ---- the edit-pen button

namespace {

const char *const pen_image = "res/common/img_edit.png";

void pen_clicked(gui::event *)
{
    // Calls the callback with the data stored by edit_button_show; after edit_button_hide the
    // stored data is empty and nothing is called.
    if (pen_req.cb)
        pen_req.cb(pen_req.object, pen_req.id, pen_req.flags, pen_req.user);
}

void pen_size(gui::coord *w, gui::coord *h)
{
    // The image's own size, with 32x32 when there is no pen or its size is not known.
    gui::point p = pen ? gui::img_src_size(pen) : gui::point {0, 0};
    *w = p.x > 0 ? p.x : 32;
    *h = p.y > 0 ? p.y : 32;
}

void make_pen(obj *parent)
{
    // A pen that already exists is reused, moved to the new parent if needed; a new one starts
    // hidden.
    if (pen && pen->parent == parent)
        return;
    if (pen) {
        gui::obj_set_parent(pen, parent);
        return;
    }
    pen = gui::img_create(parent);
    gui::img_set_src(pen, res_path(pen_image));
    gui::coord w, h;
    pen_size(&w, &h);
    gui::set_size(pen, w, h);
    gui::set_image_recolor(pen, gui::color_white);
    gui::set_image_recolor_opa(pen, gui::opa_cover);
    gui::obj_set_flag(pen, gui::flag_floating, true);
    gui::obj_set_flag(pen, gui::flag_clickable, true);
    gui::obj_show(pen, false);
    gui::obj_listen(pen, pen_clicked, gui::ev_short_clicked, nullptr);
    gui::obj_listen(pen, forget_deleted, gui::ev_delete, nullptr);
}

} // namespace

void edit_button_show(edit_button_cb cb, const gui::area *area, bool on_screen, obj *object,
                      uint16_t id, uint16_t flags, void *user)
{
    // Without a screen target or an object, nothing is shown.
    if (!on_screen && !object)
        return;
    gui::layout_update();
    obj *parent = on_screen ? gui::screen_active() : object;
    make_pen(parent);
    gui::coord w, h;
    pen_size(&w, &h);
    // The area in absolute coordinates.
    gui::area a;
    // For on_screen, the area is absolute; otherwise it is relative to the object's top-left
    // corner.
    if (on_screen)
        a = area ? *area : (object ? object->coords : gui::area {0, 0, w - 1, h - 1});
    else if (area)
        a = gui::area {object->coords.x1 + area->x1, object->coords.y1 + area->y1,
                       object->coords.x1 + area->x2, object->coords.y1 + area->y2};
    else
        a = object->coords;
    gui::coord right = a.x2;
    // The pen's right edge stays inside the object's border. Object x1 100, x2 299, border 2:
    // right becomes 297, and a 32 px pen starts at 266, less the content origin.
    if (!on_screen) {
        gui::coord inner = object->coords.x2 - gui::get_border_width(object);
        if (right > inner)
            right = inner;
    }
    // Children are placed from the parent's content origin.
    gui::area origin = gui::obj_content_area(parent);
    gui::obj_move_to(pen, right - w + 1 - origin.x1, a.y1 - origin.y1);
    gui::obj_show(pen, true);
    gui::obj_bring_to_front(pen);
    pen_req = button_request {cb, object, id, flags, user};
}

void edit_button_hide()
{
    if (pen)
        gui::obj_show(pen, false);
    // Clearing the request data makes a late click do nothing.
    pen_req = {};
}

obj *edit_button_obj() { return pen; }
