/*
 * Implements a drop-down. The object keeps its options as one heap string split on '\n', plus a
 * committed selection, a key-hover index and an optional fixed text and symbol. While it is open
 * it also holds a list object and a full-size veil, both created on the display's top layer.
 * open_list builds these two, sizes and places the list within the display and scrolls the
 * selection into view. close_list clears the back-pointers before deleting them, so neither the
 * list's destructor nor the veil's delete listener touches the drop-down. The list draws only the
 * rows it can see; a spacer child gives it its scroll height. Every option setter goes through
 * set_options_text, which recounts the options and closes an open list.
 */
#include "gui/widgets_dropdown.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/display.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/group.h"
#include "gui/indev.h"
#include "gui/layout.h"
#include "gui/scroll.h"
#include "gui/style.h"
#include "gui/theme.h"

namespace gui {

namespace {

// base must stay first for the casts from obj *. count matches the number of '\n'-separated
// options, or is 0 for an empty string. hover is kept apart from sel, so arrow keys change the
// selection only when enter commits it.
struct dropdown_obj {
    obj base;
    char *options;
    uint32_t count;
    uint32_t sel;
    int32_t hover; // option highlighted by keys while open (-1: none)
    char *text;    // fixed text or null
    char *symbol;  // null: the drawn arrow
    obj *list;
    obj *mask;
};

// dd is the back-pointer to the owning drop-down; close_list clears it before deleting the list.
struct list_obj {
    obj base;
    dropdown_obj *dd;
    obj *spacer;
    int32_t pressed; // row under the finger (-1: none)
};

struct dd_styles {
    bool ready;
    style main, pressed, open, disabled, list, selected, row_pressed;
};
// Shared by every drop-down and its lists; build() fills the styles once, guarded by ready.
dd_styles st;

void build()
{
    if (st.ready)
        return;
    st.ready = true;
    color primary = theme_default()->primary;
    style_init_field(&st.main, 6);
    set_pad_left(&st.main, 12);
    set_pad_right(&st.main, 12);
    set_pad_top(&st.main, 8);
    set_pad_bottom(&st.main, 8);
    set_pad_column(&st.main, 8);
    style_init(&st.pressed);
    set_color_filter(&st.pressed, &darken_filter);
    set_color_filter_opa(&st.pressed, 30);
    style_init(&st.open);
    set_border_color(&st.open, primary);
    style_init(&st.disabled);
    set_opa(&st.disabled, 128);
    style_init_field(&st.list, 6);
    set_pad_all(&st.list, 4);
    set_pad_row(&st.list, 12);
    set_clip_corner(&st.list, true);
    set_shadow_width(&st.list, 12);
    set_shadow_opa(&st.list, 60);
    set_shadow_color(&st.list, color_black);
    set_shadow_ofs_y(&st.list, 3);
    style_init(&st.selected);
    set_bg_color(&st.selected, primary);
    set_bg_opa(&st.selected, opa_cover);
    set_text_color(&st.selected, color_white);
    set_radius(&st.selected, 4);
    style_init(&st.row_pressed);
    // draw_rows reads this style's colours through part_knob to mark the pressed row.
    set_bg_color(&st.row_pressed, palette_lighten(palette::grey, 3));
    set_bg_opa(&st.row_pressed, opa_cover);
    set_radius(&st.row_pressed, 4);
}

// Byte range of option i in the options text.
bool option_range(const dropdown_obj *d, uint32_t i, uint32_t *start, uint32_t *len)
{
    // Walks past i newlines to find option i. For "A\nBC\nD" and i = 1 this gives start 2 and
    // length 2. The last option has no trailing newline, so its length comes from strlen.
    if (i >= d->count)
        return false;
    const char *s = d->options;
    for (uint32_t k = 0; k < i; k++)
        s = strchr(s, '\n') + 1;
    const char *e = strchr(s, '\n');
    *start = (uint32_t)(s - d->options);
    *len = e ? (uint32_t)(e - s) : (uint32_t)strlen(s);
    return true;
}

std::string option_string(const dropdown_obj *d, uint32_t i)
{
    uint32_t s, n;
    // Returns an empty string for an index out of range.
    if (!option_range(d, i, &s, &n))
        return std::string();
    return std::string(d->options + s, n);
}

uint32_t count_lines(const char *s)
{
    // Counts newlines plus one, so "" counts as 1; this is why callers test options[0] first. A
    // trailing newline adds an empty last option.
    uint32_t n = 1;
    for (; *s; s++)
        if (*s == '\n')
            n++;
    return n;
}

coord row_height(const obj *list)
{
    // Each row is one text line plus pad_row, which is 12 from the list style: a 16 px line gives
    // 28 px rows.
    return font_line_height(get_text_font(list)) + get_pad_row(list);
}

void close_list(dropdown_obj *d);

// ---- the option list ----

int32_t row_at(list_obj *l, point p)
{
    // Converts the point to a y offset from the first row, taking scrolling into account. With
    // ca.y1 = 100, scroll_y = 56 and p.y = 150, y is 106, which is row 3 for 28 px rows. A point
    // beside the list, above the first row or past the last option gives -1.
    area ca = obj_content_area(&l->base);
    coord y = p.y - (ca.y1 - l->base.scroll_y);
    if (y < 0 || p.x < l->base.coords.x1 || p.x > l->base.coords.x2)
        return -1;
    int32_t r = y / row_height(&l->base);
    return l->dd && r < (int32_t)l->dd->count ? r : -1;
}

area row_area(list_obj *l, int32_t i)
{
    area ca = obj_content_area(&l->base);
    coord rh = row_height(&l->base);
    // The area is absolute and can lie outside the visible content when the row is scrolled away.
    coord y = ca.y1 - l->base.scroll_y + i * rh;
    return area {ca.x1, y, ca.x2, y + rh - 1};
}

void set_pressed_row(list_obj *l, int32_t r)
{
    // Invalidates only the old and new rows, and only when the pressed row changes.
    if (l->pressed == r)
        return;
    if (l->pressed >= 0)
        obj_invalidate_area(&l->base, row_area(l, l->pressed));
    l->pressed = r;
    if (r >= 0)
        obj_invalidate_area(&l->base, row_area(l, r));
}

void draw_rows(list_obj *l, draw_ctx *ctx)
{
    dropdown_obj *d = l->dd;
    if (!d)
        return;
    obj *o = &l->base;
    area ca = obj_content_area(o);
    bool ok;
    area old = draw_clip_push(ctx, ca, &ok);
    if (!ok)
        return;
    coord rh = row_height(o);
    coord lh = font_line_height(get_text_font(o));
    // Skips rows above the clip. With clip.y1 = 200, the first row's top at 100 and 28 px rows,
    // drawing starts at row 3; the loop stops at the first row below the clip.
    int32_t first = std::max<int32_t>(0, (ctx->clip.y1 - (ca.y1 - o->scroll_y)) / rh);
    // While keys move the hover, it takes the highlight from the committed selection.
    int32_t highlight = d->hover >= 0 ? d->hover : (int32_t)d->sel;
    text_paint normal, selected;
    obj_text_paint(o, part_main, &normal);
    obj_text_paint(o, part_selected, &selected);
    normal.flags = selected.flags = text_flag_expand;
    selected.fnt = normal.fnt; // the selected row differs in colour only
    for (int32_t i = first; i < (int32_t)d->count; i++) {
        area r = row_area(l, i);
        if (r.y1 > ctx->clip.y2)
            break;
        bool is_sel = i == highlight;
        // A row that is both highlighted and pressed is drawn with the selected look.
        if (is_sel || i == l->pressed) {
            rect_paint p;
            if (is_sel)
                obj_rect_paint(o, part_selected, &p);
            else {
                rect_paint_init(&p);
                p.bg_color = get_bg_color(o, part_knob);
                p.bg_opa = get_bg_opa(o, part_knob);
                p.radius = get_radius(o, part_knob);
            }
            draw_rect(ctx, &p, r);
        }
        uint32_t s, n;
        option_range(d, (uint32_t)i, &s, &n);
        std::string txt(d->options + s, n);
        // Text is inset 8 px and centred in the row: rh = 28 and lh = 16 move it down by 6.
        area ta {r.x1 + 8, r.y1 + (rh - lh) / 2, r.x2 - 8, r.y2};
        draw_text(ctx, is_sel ? &selected : &normal, ta, txt.c_str());
    }
    draw_clip_pop(ctx, old);
}

void list_dtor(const obj_class *, obj *o)
{
    list_obj *l = (list_obj *)o;
    // Handles the list being deleted while the drop-down still points to it: the drop-down's
    // pointer is cleared and it is shown as closed.
    if (l->dd && l->dd->list == o) {
        l->dd->list = nullptr;
        obj_set_state(&l->dd->base, state_checked, false);
    }
}

void list_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    list_obj *l = (list_obj *)e->current;
    indev *dev = event_indev(e);
    switch (e->code) {
    case ev_draw_main: draw_rows(l, event_draw_ctx(e)); break;
    case ev_pressed:
    case ev_pressing:
        if (dev)
            set_pressed_row(l, row_at(l, indev_point(dev)));
        break;
    case ev_press_lost:
    case ev_released: set_pressed_row(l, -1); break;
    case ev_clicked: {
        // The row is taken from the input device's current point.
        int32_t r = dev ? row_at(l, indev_point(dev)) : -1;
        dropdown_obj *d = l->dd;
        if (!d || r < 0)
            break;
        // d outlives close_list, which deletes only the list and the veil. That is why d is still
        // used after l is gone and ev_value_changed goes out once the list is closed.
        bool changed = d->sel != (uint32_t)r;
        d->sel = (uint32_t)r;
        obj_invalidate(&d->base);
        close_list(d); // deletes l
        if (changed)
            obj_send(&d->base, ev_value_changed, nullptr);
        break;
    }
    default: break;
    }
}

void mask_pressed(event *e)
{
    // Any press on the veil closes the list.
    dropdown_obj *d = (dropdown_obj *)e->user_data;
    close_list(d);
}

// The veil may go with its layer (the display being deleted) before the drop-down.
void mask_deleted(event *e)
{
    dropdown_obj *d = (dropdown_obj *)e->user_data;
    // Clears the pointer so close_list won't delete a veil that is already gone.
    if (d->mask == e->target)
        d->mask = nullptr;
}

void close_list(dropdown_obj *d)
{
    obj *list = d->list;
    obj *mask = d->mask;
    // Both pointers are cleared before anything is deleted, so events raised during deletion
    // already see the drop-down as closed.
    d->list = nullptr;
    d->mask = nullptr;
    d->hover = -1;
    if (list) {
        ((list_obj *)list)->dd = nullptr;
        obj_delete(list);
    }
    if (mask) {
        // The listener is removed before the deletion so mask_deleted is not called.
        obj_unlisten(mask, mask_deleted, d);
        obj_delete(mask);
    }
    // Runs even when nothing was open, as escape on a closed drop-down does.
    obj_set_state(&d->base, state_checked, false);
}

void open_list(dropdown_obj *d)
{
    obj *o = &d->base;
    // Opening again while open does nothing. Without a top layer, nothing opens.
    if (d->list)
        return;
    display *disp = obj_display(o);
    obj *top = layer_top(disp);
    if (!top)
        return;
    // Brings o->coords up to date before the list is placed against them.
    layout_update(disp);
    // A transparent veil catches taps outside the list.
    obj *mask = obj_create(top);
    obj_remove_all_styles(mask);
    obj_resize(mask, pct(100), pct(100));
    obj_set_flag(mask, flag_scrollable, false);
    obj_listen(mask, mask_pressed, ev_pressed, d);
    obj_listen(mask, mask_deleted, ev_delete, d);
    d->mask = mask;

    // dd is set only after class_init_object, so list_ctor runs with no drop-down attached.
    obj *lo = class_new_object(&dropdown_list_class, top);
    class_init_object(lo);
    list_obj *l = (list_obj *)lo;
    l->dd = d;
    d->list = lo;
    // Options take the drop-down's font unless the list has its own.
    set_text_font(lo, get_text_font(o));
    coord rh = row_height(lo);
    coord content = rh * (coord)d->count;
    // The one-pixel, non-clickable spacer is as tall as all the rows together, which gives the
    // list its scroll range.
    l->spacer = obj_create(lo);
    obj_remove_all_styles(l->spacer);
    obj_set_flag(l->spacer, flag_clickable | flag_scrollable, false);
    obj_resize(l->spacer, 1, content);

    coord inset = obj_inset_top(lo) + obj_inset_bottom(lo);
    coord want = content + inset;
    // Opens upwards only when the content does not fit below and there is more room above.
    // Example: display 480, drop-down spanning y 300 to 339, want 200. Then below = 140 and above
    // = 300, so the list opens upwards with h = 200.
    coord below = display_height(disp) - o->coords.y2 - 1;
    coord above = o->coords.y1;
    bool up = want > below && above > below;
    coord h = std::min(want, up ? above : below);
    // Keeps at least one row plus the insets, even when neither side has room, unless the whole
    // content is shorter.
    h = std::max(h, std::min(want, rh + inset));
    // At least as wide as the drop-down, wider when an option needs it; kept on the display.
    const font *lf = get_text_font(lo);
    coord text_w = 0;
    for (uint32_t i = 0; i < d->count; i++) {
        uint32_t st0, n;
        option_range(d, i, &st0, &n);
        text_w = std::max(text_w, text_width(d->options + st0, n, lf, get_text_letter_space(lo)));
    }
    coord w = std::max(obj_width(o), text_w + 16 + obj_inset_left(lo) + obj_inset_right(lo) + 8);
    w = std::min(w, display_width(disp));
    // Shifts the list left so its right edge stays on the display; the move below then clamps x at
    // 0.
    coord x = std::min(o->coords.x1, display_width(disp) - w);
    obj_resize(lo, w, h);
    obj_move_to(lo, std::max<coord>(x, 0), up ? o->coords.y1 - h : o->coords.y2 + 1);
    layout_update(disp);
    // The selection in view, roughly centred.
    coord y = (coord)d->sel * rh - (h - inset - rh) / 2;
    obj_scroll_to_y(lo, std::max<coord>(y, 0), false);
    obj_set_state(o, state_checked, true);
}

// ---- the drop-down ----

void dd_ctor(const obj_class *, obj *o)
{
    // A new drop-down has three default options and option 0 selected.
    dropdown_obj *d = (dropdown_obj *)o;
    d->options = strdup("Option 1\nOption 2\nOption 3");
    d->count = 3;
    d->hover = -1;
    obj_set_flag(o, flag_scrollable, false);
    obj_set_flag(o, flag_click_focusable | flag_scroll_on_focus, true);
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.pressed, part_main | state_pressed);
    obj_add_style(o, &st.open, part_main | state_checked);
    obj_add_style(o, &st.disabled, part_main | state_disabled);
    group_add_default(o);
}

void dd_dtor(const obj_class *, obj *o)
{
    dropdown_obj *d = (dropdown_obj *)o;
    // Removes the list and the veil first, so their back-pointer and listener don't refer to this
    // object after it is freed.
    if (d->list || d->mask)
        close_list(d);
    free(d->options);
    free(d->text);
    free(d->symbol);
    d->options = d->text = d->symbol = nullptr;
}

// With a null symbol, the width is two thirds of the line height for the drawn chevron (16 gives
// 10). An empty symbol takes no width; any other symbol takes its text width.
coord symbol_width(dropdown_obj *d)
{
    obj *o = &d->base;
    const font *f = get_text_font(o);
    if (!d->symbol)
        return font_line_height(f) * 2 / 3;
    if (!d->symbol[0])
        return 0;
    return text_width(d->symbol, (uint32_t)strlen(d->symbol), f, 0);
}

void draw_main(dropdown_obj *d, draw_ctx *ctx)
{
    obj *o = &d->base;
    area ca = obj_content_area(o);
    text_paint t;
    obj_text_paint(o, part_main, &t);
    t.flags = text_flag_expand | text_flag_dots;
    const font *f = t.fnt ? t.fnt : font_default();
    coord lh = font_line_height(f);
    coord sw = symbol_width(d);
    coord gap = sw ? get_pad_column(o) : 0;
    // A fixed text, when set, replaces the selected option's text.
    std::string txt = d->text ? std::string(d->text) : option_string(d, d->sel);
    coord ty = ca.y1 + (area_height(ca) - lh) / 2;
    bool ok;
    area old = draw_clip_push(ctx, ca, &ok);
    if (!ok)
        return;
    draw_text(ctx, &t, area {ca.x1, ty, ca.x2 - sw - gap, ty + lh - 1}, txt.c_str());
    if (d->symbol && d->symbol[0]) {
        draw_text(ctx, &t, area {ca.x2 - sw + 1, ty, ca.x2, ty + lh - 1}, d->symbol);
    } else if (!d->symbol) {
        // A chevron pointing down (up while the list opens upwards).
        line_paint l;
        line_paint_init(&l);
        l.col = t.col;
        l.opacity = t.opacity;
        l.width = std::max<coord>(2, lh / 10);
        l.round_start = l.round_end = true;
        // With sw = 10, the chevron is 8 px wide (hw 4) and 6 px tall (hh 3). It flips when the
        // open list lies above the drop-down.
        coord cx = ca.x2 - sw / 2, cy = ca.y1 + area_height(ca) / 2;
        coord hw = sw / 2 - 1, hh = hw / 2 + 1;
        bool up = d->list && d->list->coords.y2 < o->coords.y1;
        coord s = up ? -1 : 1;
        draw_line(ctx, &l, point {cx - hw, cy - s * hh}, point {cx, cy + s * hh});
        draw_line(ctx, &l, point {cx, cy + s * hh}, point {cx + hw, cy - s * hh});
    }
    draw_clip_pop(ctx, old);
}

void move_hover(dropdown_obj *d, int step)
{
    // Starts from the hover, or from the selection when there is none, and clamps at both ends:
    // pressing up on option 0 stays on 0. The list is then scrolled just enough to bring the row
    // into the content area.
    int32_t cur = d->hover >= 0 ? d->hover : (int32_t)d->sel;
    int32_t n = std::clamp<int32_t>(cur + step, 0, (int32_t)d->count - 1);
    d->hover = n;
    if (d->list) {
        list_obj *l = (list_obj *)d->list;
        obj_invalidate(d->list);
        area r = row_area(l, n);
        area ca = obj_content_area(d->list);
        if (r.y1 < ca.y1)
            obj_scroll_by(d->list, 0, ca.y1 - r.y1, false);
        else if (r.y2 > ca.y2)
            obj_scroll_by(d->list, 0, ca.y2 - r.y2, false);
    }
}

void dd_event(const obj_class *cls, event *e)
{
    class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    dropdown_obj *d = (dropdown_obj *)e->current;
    obj *o = e->current;
    switch (e->code) {
    case ev_get_self_size: {
        const font *f = get_text_font(o);
        std::string txt = d->text ? std::string(d->text) : option_string(d, d->sel);
        coord w = text_width(txt.c_str(), (uint32_t)txt.size(), f, get_text_letter_space(o));
        coord sw = symbol_width(d);
        // The width is the shown text plus the symbol and its gap; the height is one line.
        event_raise_self_size(e, w + (sw ? sw + get_pad_column(o) : 0), font_line_height(f));
        break;
    }
    case ev_draw_main: draw_main(d, event_draw_ctx(e)); break;
    case ev_clicked:
        if (d->list)
            close_list(d);
        else
            open_list(d);
        break;
    case ev_defocused:
    case ev_leave:
        if (d->list)
            close_list(d);
        break;
    case ev_key: {
        uint32_t k = event_key(e);
        // While the list is closed, an arrow key only opens it; while open, it moves the hover.
        if (k == key_down || k == key_right) {
            if (!d->list)
                open_list(d);
            else
                move_hover(d, 1);
        } else if (k == key_up || k == key_left) {
            if (!d->list)
                open_list(d);
            else
                move_hover(d, -1);
        } else if (k == key_enter) {
            if (!d->list)
                break; // the click that follows opens it
            // Commits the hovered option, or keeps the selection when nothing is hovered.
            uint32_t n = d->hover >= 0 ? (uint32_t)d->hover : d->sel;
            bool changed = n != d->sel;
            d->sel = n;
            obj_invalidate(o);
            close_list(d);
            // The click after this key must not open the list again.
            if (indev *dev = event_indev(e))
                indev_stop_press(dev);
            if (changed)
                obj_send(o, ev_value_changed, nullptr);
        } else if (k == key_esc) {
            // This also runs while closed, where it only clears state_checked.
            close_list(d);
        }
        break;
    }
    case ev_cancel:
        if (d->list)
            close_list(d);
        break;
    case ev_cover_check: break;
    default: break;
    }
}

void set_options_text(dropdown_obj *d, char *opts)
{
    // Takes ownership of opts. An empty string gives 0 options, and a selection outside the new
    // range moves to 0.
    free(d->options);
    d->options = opts;
    d->count = d->options[0] ? count_lines(d->options) : 0;
    if (d->sel >= d->count)
        d->sel = 0;
    d->hover = -1;
    if (d->list)
        close_list(d);
    obj_invalidate(&d->base);
    obj_mark_layout(&d->base);
}

} // namespace

const obj_class dropdown_class = {
    &base_class, dd_ctor,      dd_dtor, dd_event, sizeof(dropdown_obj),
    150,         size_content, 1,       1,        "dropdown",
};

namespace {
void list_ctor(const obj_class *, obj *o)
{
    ((list_obj *)o)->pressed = -1;
    // The list is neither click-focusable nor part of a scroll chain; pressed starts at -1,
    // meaning no row.
    obj_set_flag(o, flag_scroll_chain | flag_click_focusable, false);
    build();
    obj_add_style(o, &st.list, part_main);
    obj_add_style(o, &st.selected, part_selected);
    obj_add_style(o, &st.row_pressed, part_knob);
}
} // namespace

const obj_class dropdown_list_class = {
    &base_class, list_ctor, list_dtor, list_event, sizeof(list_obj), 0, 0, 0, 0, "dropdown_list",
};

obj *dropdown_create(obj *parent)
{
    obj *o = class_new_object(&dropdown_class, parent);
    class_init_object(o);
    return o;
}

void dropdown_set_options(obj *o, const char *options)
{
    if (!obj_is_kind(o, &dropdown_class))
        return;
    // A null string clears the options.
    char *n = strdup(options ? options : "");
    if (n)
        set_options_text((dropdown_obj *)o, n);
}

void dropdown_add_option(obj *o, const char *option, int32_t pos)
{
    if (!obj_is_kind(o, &dropdown_class) || !option)
        return;
    dropdown_obj *d = (dropdown_obj *)o;
    uint32_t n = dropdown_option_count(o);
    if (pos < 0 || (uint32_t)pos > n)
        pos = (int32_t)n;
    // Rebuilds the whole string with the new option placed at pos: "A\nB" with pos 1 and "X" gives
    // "A\nX\nB". Only the first piece gets no '\n' in front.
    std::string all;
    for (uint32_t i = 0; i <= n; i++) {
        if (i == (uint32_t)pos)
            all += std::string(all.empty() && i == 0 ? "" : "\n") + option;
        if (i < n)
            all += std::string(all.empty() && i == 0 ? "" : "\n") + option_string(d, i);
    }
    char *copy = strdup(all.c_str());
    if (copy)
        set_options_text(d, copy);
}

void dropdown_clear_options(obj *o) { dropdown_set_options(o, ""); }
const char *dropdown_options(const obj *o)
{
    return obj_is_kind(o, &dropdown_class) ? ((const dropdown_obj *)o)->options : "";
}
uint32_t dropdown_option_count(const obj *o)
{
    if (!obj_is_kind(o, &dropdown_class))
        return 0;
    const dropdown_obj *d = (const dropdown_obj *)o;
    // Reports 0 whenever the options string is empty.
    return d->options[0] ? d->count : 0;
}

void dropdown_set_selected(obj *o, uint32_t index)
{
    if (!obj_is_kind(o, &dropdown_class))
        return;
    dropdown_obj *d = (dropdown_obj *)o;
    // An index that is out of range or already selected is ignored. Layout is marked only when the
    // selection is what is shown, since the self size follows it.
    if (index >= dropdown_option_count(o) || index == d->sel)
        return;
    d->sel = index;
    d->hover = -1;
    obj_invalidate(o);
    if (d->list)
        obj_invalidate(d->list);
    if (!d->text)
        obj_mark_layout(o);
}

uint32_t dropdown_selected(const obj *o)
{
    return obj_is_kind(o, &dropdown_class) ? ((const dropdown_obj *)o)->sel : 0;
}

bool dropdown_option_text(const obj *o, uint32_t index, char *buf, size_t size)
{
    if (!buf || size == 0)
        return false;
    buf[0] = 0;
    if (!obj_is_kind(o, &dropdown_class) || index >= dropdown_option_count(o))
        return false;
    std::string s = option_string((const dropdown_obj *)o, index);
    // Output is cut to size - 1 bytes: size 4 turns "Option 1" into "Opt".
    size_t n = std::min(s.size(), size - 1);
    memcpy(buf, s.data(), n);
    buf[n] = 0;
    return true;
}

bool dropdown_selected_text(const obj *o, char *buf, size_t size)
{
    return dropdown_option_text(o, dropdown_selected(o), buf, size);
}

void dropdown_set_text(obj *o, const char *txt)
{
    if (!obj_is_kind(o, &dropdown_class))
        return;
    dropdown_obj *d = (dropdown_obj *)o;
    free(d->text);
    // Null goes back to showing the selected option.
    d->text = txt ? strdup(txt) : nullptr;
    obj_invalidate(o);
    obj_mark_layout(o);
}

void dropdown_set_symbol(obj *o, const char *symbol)
{
    if (!obj_is_kind(o, &dropdown_class))
        return;
    dropdown_obj *d = (dropdown_obj *)o;
    free(d->symbol);
    // Null brings back the drawn chevron.
    d->symbol = symbol ? strdup(symbol) : nullptr;
    obj_invalidate(o);
    obj_mark_layout(o);
}

void dropdown_open(obj *o)
{
    if (obj_is_kind(o, &dropdown_class))
        open_list((dropdown_obj *)o);
}
void dropdown_close(obj *o)
{
    // Acts only while the list is open.
    if (obj_is_kind(o, &dropdown_class) && ((dropdown_obj *)o)->list)
        close_list((dropdown_obj *)o);
}
bool dropdown_is_open(const obj *o)
{
    return obj_is_kind(o, &dropdown_class) && ((const dropdown_obj *)o)->list;
}
obj *dropdown_list(const obj *o)
{
    return obj_is_kind(o, &dropdown_class) ? ((const dropdown_obj *)o)->list : nullptr;
}

} // namespace gui
