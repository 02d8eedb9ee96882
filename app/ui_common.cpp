/*
 * Screen-level helpers built from gui objects: an input-blocking mask, one reusable toast, a busy
 * overlay, modal option menus, radio groups, a stack container that shows one child at a time,
 * vertically centred labels, style shorthands, deferred calls and a table of integer tags per
 * object. Each helper keeps its state in file statics or in heap records. Each one listens for the
 * delete event of the objects it holds, so that its pointers are cleared or its records freed when
 * the gui removes those objects, including when a parent or screen is deleted.
 */
#include "app/ui_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/lang.h"
#include "app/pending.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_spinner.h"
#include "platform/resdisk.h"


using gui::obj;

namespace {

// A plain full-size object on `parent` that draws nothing.
obj *bare_layer(obj *parent)
{
    obj *o = gui::obj_create(parent);
    gui::set_size(o, gui::pct(100), gui::pct(100));
    gui::set_pad_all(o, 0);
    gui::set_border_width(o, 0);
    gui::set_radius(o, 0);
    gui::set_shadow_width(o, 0);
    gui::set_bg_opa(o, gui::opa_0);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

} // namespace

// ---- input-blocking mask

namespace {
// There is at most one mask. Its delete listener clears this pointer when the screen takes the
// mask down, so the next show builds a fresh one.
obj *block_mask;
void block_mask_deleted(gui::event *) { block_mask = nullptr; }
} // namespace

void block_input_show()
{
    if (block_mask)
        return;
    block_mask = bare_layer(gui::screen_active());
    // Clickable so that presses land on the mask and not on the widgets beneath it.
    gui::obj_set_flag(block_mask, gui::flag_clickable, true);
    gui::obj_set_flag(block_mask, gui::flag_floating, true);
    gui::obj_listen(block_mask, block_mask_deleted, gui::ev_delete, nullptr);
}

void block_input_hide()
{
    if (block_mask)
        gui::obj_delete(block_mask);
    block_mask = nullptr;
}

bool block_input_shown() { return block_mask != nullptr; }

// ---- toast

namespace {

obj *toast_holder;
obj *toast_label;
gui::timer *toast_timer;
uint32_t toast_start;
uint32_t toast_duration;

// Checked every 100 ms, so a toast lasts its duration rounded up to the next check. For example,
// 250 ms hides at about 300 ms, and 0 hides at the first check.
void toast_tick(gui::timer *t)
{
    if (gui::tick_since(toast_start) < toast_duration)
        return;
    if (toast_holder)
        gui::obj_show(toast_holder, false);
    gui::timer_remove(t);
    toast_timer = nullptr;
}

void toast_holder_deleted(gui::event *)
{
    toast_holder = nullptr;
    toast_label = nullptr;
}

} // namespace

void toast(const char *text, uint16_t colour, uint32_t duration_ms, const gui::font *font,
           bool modal)
{
    // The holder and label are built once on the top layer and reused by every later toast.
    if (!toast_holder) {
        toast_holder = bare_layer(gui::layer_top());
        gui::obj_listen(toast_holder, toast_holder_deleted, gui::ev_delete, nullptr);
        toast_label = gui::label_create(toast_holder);
        gui::set_pad_top(toast_label, 16);
        gui::set_pad_bottom(toast_label, 16);
        gui::set_pad_left(toast_label, 48);
        gui::set_pad_right(toast_label, 48);
        gui::set_bg_color(toast_label, 0x2104);
        gui::set_bg_opa(toast_label, gui::opa_cover);
        gui::set_border_width(toast_label, 1);
        gui::set_border_color(toast_label, gui::color_white);
        gui::set_border_opa(toast_label, gui::opa_cover);
        gui::set_radius(toast_label, 12);
        gui::set_size(toast_label, gui::size_content, gui::size_content);
        gui::set_text_align(toast_label, gui::text_align::center);
        gui::obj_center(toast_label);
    }
    // A null font falls back to size 16, and a null text falls back to an empty string before
    // translation.
    gui::set_text_font(toast_label, font ? font : font_get(16));
    gui::set_text_color(toast_label, colour);
    gui::label_set_text(toast_label, lang_text(text ? text : ""));
    // A new toast while one is showing replaces the text and restarts the clock. The running timer
    // is kept.
    toast_start = gui::tick_now();
    toast_duration = duration_ms;
    gui::obj_show(toast_holder, true);
    gui::obj_bring_to_front(toast_holder);
    // The holder covers the whole screen but takes presses only when modal.
    gui::obj_set_flag(toast_holder, gui::flag_clickable, modal);
    if (!toast_timer)
        toast_timer = gui::timer_add(toast_tick, 100, nullptr);
}

// Hides at once and stops the timer; the next toast call starts a new timer.
void toast_hide()
{
    if (toast_holder)
        gui::obj_show(toast_holder, false);
    if (toast_timer)
        gui::timer_remove(toast_timer);
    toast_timer = nullptr;
}

bool toast_visible() { return toast_holder && !gui::obj_has_flag(toast_holder, gui::flag_hidden); }

const char *toast_text() { return toast_label ? gui::label_text(toast_label) : ""; }

// ---- busy overlay

obj *busy_overlay = nullptr;
// busy_create must run first, because busy_show does nothing while no overlay exists. The overlay
// is built hidden and kept for reuse.
obj *busy_label = nullptr;

namespace {
void busy_deleted(gui::event *)
{
    busy_overlay = nullptr;
    busy_label = nullptr;
}
} // namespace

void busy_create()
{
    if (busy_overlay)
        return;
    obj *o = bare_layer(gui::screen_active());
    gui::set_bg_color(o, gui::color_black);
    gui::set_bg_opa(o, 178);
    set_flex(o, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 24);
    // Ignored by the parent's layout, so it stays full size on top of whatever the screen
    // arranges.
    gui::obj_set_flag(o, gui::flag_ignore_layout, true);
    gui::obj_set_flag(o, gui::flag_clickable, true);
    gui::obj_show(o, false);
    gui::spinner_create(o, 1000, 60);
    obj *l = gui::label_create(o);
    gui::set_text_color(l, gui::color_white);
    gui::set_text_font(l, font_get(20));
    gui::set_bg_color(l, 0x4208);
    gui::set_bg_opa(l, gui::opa_cover);
    gui::set_pad_all(l, 12);
    gui::set_radius(l, 8);
    busy_overlay = o;
    busy_label = l;
    gui::obj_listen(o, busy_deleted, gui::ev_delete, nullptr);
}

void busy_show(const char *text)
{
    if (!busy_overlay)
        return;
    gui::label_set_text(busy_label, lang_text(text ? text : ""));
    // The colour is set back to white on every show.
    gui::set_text_color(busy_label, gui::color_white);
    gui::obj_show(busy_overlay, true);
    gui::obj_bring_to_front(busy_overlay);
}

void busy_hide()
{
    if (busy_overlay)
        gui::obj_show(busy_overlay, false);
}

// ---- option menu

namespace {

// One record per open menu, kept in the open_menus list. The layer's delete listener unlinks and
// frees the record, whether the menu was closed with option_menu_close or taken down with its
// parent.
struct option_menu_state {
    option_menu_cb cb;
    void *value;
    obj *box;
    obj *layer;
    option_menu_state *next;   // the menus open now
};
option_menu_state *open_menus;

void option_layer_event(gui::event *e)
{
    if (e->code != gui::ev_delete)
        return;
    auto *st = static_cast<option_menu_state *>(e->user_data);
    for (option_menu_state **p = &open_menus; *p; p = &(*p)->next)
        if (*p == st) {
            *p = st->next;
            break;
        }
    std::free(st);
}

void option_clicked(gui::event *e)
{
    // The button's parent is the box, so the callback gets the box, the pressed button and the
    // caller's value, and it can close the menu with option_menu_close(box).
    obj *box = e->current->parent;
    auto *st = static_cast<option_menu_state *>(gui::event_user_data(e));
    if (st && st->cb)
        st->cb(box, e->current, st->value);
}

} // namespace

obj *option_menu(obj *parent, const char *title, const char *const *options, option_menu_cb cb,
                 void *value)
{
    obj *layer = bare_layer(parent ? parent : gui::screen_active());
    gui::set_bg_color(layer, gui::color_black);
    // The dimmed layer is clickable, so presses outside the box are taken and do not reach the
    // page.
    gui::set_bg_opa(layer, 102);
    gui::obj_set_flag(layer, gui::flag_ignore_layout, true);
    gui::obj_set_flag(layer, gui::flag_clickable, true);
    auto *st = static_cast<option_menu_state *>(std::calloc(1, sizeof(option_menu_state)));
    gui::obj_listen(layer, option_layer_event, gui::ev_delete, st);

    obj *box = gui::obj_create(layer);
    gui::set_size(box, gui::size_content, gui::size_content);
    gui::set_pad_all(box, 24);
    gui::set_bg_color(box, 0x630C);
    gui::set_bg_opa(box, gui::opa_cover);
    gui::set_radius(box, 4);
    gui::set_border_width(box, 0);
    // A gap of -1 leaves the gap alone; row and column gaps are set separately below.
    set_flex(box, gui::flex_flow::row_wrap, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, -1);
    gui::set_pad_row(box, 16);
    gui::set_pad_column(box, 48);
    gui::set_text_font(box, font_get(24));
    gui::set_shadow_width(box, 20);
    gui::set_shadow_color(box, gui::color_white);
    gui::set_shadow_opa(box, gui::opa_cover);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_center(box);
    // If calloc failed, the menu is still built, but its buttons carry no state and do nothing,
    // and option_menu_close cannot find it.
    if (st) {
        st->cb = cb;
        st->value = value;
        st->box = box;
        st->layer = layer;
        st->next = open_menus;
        open_menus = st;
    }

    obj *t = gui::label_create(box);
    gui::set_text_color(t, gui::color_white);
    gui::label_set_text(t, lang_text(title ? title : ""));

    // The list ends at a null pointer or an empty string: {"Yes", "No", ""} gives two buttons.
    for (int i = 0; options && options[i] && options[i][0]; i++) {
        obj *b = flat_button_create(box);
        gui::set_size(b, 120, 52);
        flat_button_set_text(b, lang_text(options[i]));
        gui::obj_listen(b, option_clicked, gui::ev_clicked, st);
    }
    return box;
}

void option_menu_close(obj *menu)
{
    // Accept the box or the layer; anything else is not a menu.
    for (option_menu_state *st = open_menus; st && menu; st = st->next)
        if (st->box == menu || st->layer == menu) {
            // Deleting the layer runs option_layer_event, which frees this record, so the loop
            // must stop here.
            gui::obj_delete(st->layer);
            return;
        }
}

// ---- radio group

struct radio_group {
    // Members may hold null holes where members were deleted. count covers the holes as well, and
    // capacity is the allocated length.
    obj **members;
    int count;
    int capacity;
    obj *selected;
    radio_cb cb;
    void *user;
};

namespace {

void radio_member_event(gui::event *e);

void radio_check(obj *o, bool on)
{
    // Sending value_changed lets the member's own handlers see the new state.
    gui::obj_set_state(o, gui::state_checked, on);
    gui::obj_invalidate(o);
    gui::obj_send(o, gui::ev_value_changed, nullptr);
}

bool radio_move(radio_group *g, obj *member)
{
    if (g->selected == member)
        return false;
    // While the old member is being unchecked, radio_selected reports null. The function returns
    // false when the selection does not change.
    obj *old = g->selected;
    g->selected = nullptr;
    if (old)
        radio_check(old, false);
    if (member)
        radio_check(member, true);
    g->selected = member;
    return true;
}

void radio_detach(radio_group *g, obj *o)
{
    gui::obj_unlisten(o, radio_member_event, g);
}

void radio_member_event(gui::event *e)
{
    auto *g = static_cast<radio_group *>(gui::event_user_data(e));
    obj *o = e->current;
    // A deleted member leaves a null hole, which the next radio_set_members fills.
    if (e->code == gui::ev_delete) {
        for (int i = 0; i < g->count; i++)
            if (g->members[i] == o)
                g->members[i] = nullptr;
        if (g->selected == o)
            g->selected = nullptr;
        return;
    }
    if (e->code != gui::ev_clicked)
        return;
    // The callback runs after the selection is updated, including when the member that is already
    // selected is clicked again.
    obj *old = g->selected;
    g->selected = nullptr;
    if (old && old != o)
        radio_check(old, false);
    // A checkable member was just toggled by the click: make it checked again.
    radio_check(o, true);
    g->selected = o;
    if (g->cb)
        g->cb(g, o);
}

bool radio_grow(radio_group *g, int need)
{
    if (need <= g->capacity)
        return true;
    // Capacity doubles from 4: need 1 gives 4, and need 5 with capacity 4 gives 8. If realloc
    // fails, the old array is kept and the function returns false.
    int cap = g->capacity ? g->capacity : 4;
    while (cap < need)
        cap *= 2;
    auto *n = static_cast<obj **>(std::realloc(g->members, sizeof(obj *) * size_t(cap)));
    if (!n)
        return false;
    for (int i = g->capacity; i < cap; i++)
        n[i] = nullptr;
    g->members = n;
    g->capacity = cap;
    return true;
}

bool radio_has(const radio_group *g, const obj *o)
{
    for (int i = 0; i < g->count; i++)
        if (g->members[i] == o)
            return true;
    return false;
}

void radio_attach(radio_group *g, obj *o)
{
    gui::obj_listen(o, radio_member_event, gui::ev_clicked, g);
    gui::obj_listen(o, radio_member_event, gui::ev_delete, g);
}

} // namespace

radio_group *radio_create(obj *const *objects, int count)
{
    auto *g = static_cast<radio_group *>(std::calloc(1, sizeof(radio_group)));
    if (g)
        radio_set_members(g, objects, count);
    return g;
}

void radio_set_members(radio_group *g, obj *const *objects, int count)
{
    if (!g)
        return;
    // Null or empty input detaches every member and clears the selection. The array itself is kept
    // for reuse.
    if (!objects || count <= 0) {
        for (int i = 0; i < g->count; i++)
            if (g->members[i]) {
                // Both listeners (clicked and delete) carry the group.
                radio_detach(g, g->members[i]);
                radio_detach(g, g->members[i]);
            }
        g->count = 0;
        g->selected = nullptr;
        return;
    }
    // Otherwise members are only added. Null objects and current members are skipped, each new one
    // fills the first hole or is appended, and a failed growth stops the remaining additions.
    int slot = 0;
    for (int k = 0; k < count; k++) {
        obj *o = objects[k];
        if (!o || radio_has(g, o))
            continue;
        while (slot < g->count && g->members[slot])
            slot++;
        if (slot == g->count) {
            if (!radio_grow(g, g->count + 1))
                return;
            g->count++;
        }
        g->members[slot] = o;
        radio_attach(g, o);
    }
}

void radio_select(radio_group *g, obj *member)
{
    // Accepts only null or a current member; null unchecks the old selection. The callback is not
    // called.
    if (g && (member == nullptr || radio_has(g, member)))
        radio_move(g, member);
}

obj *radio_selected(const radio_group *g) { return g ? g->selected : nullptr; }

obj *const *radio_members(const radio_group *g, int *count)
{
    // The returned array may contain null holes, and the count includes them.
    if (count)
        *count = g ? g->count : 0;
    return g ? g->members : nullptr;
}

void radio_set_callback(radio_group *g, radio_cb cb)
{
    if (g)
        g->cb = cb;
}

void radio_set_user_data(radio_group *g, void *data)
{
    if (g)
        g->user = data;
}

void *radio_user_data(const radio_group *g) { return g ? g->user : nullptr; }

void radio_destroy(radio_group *g)
{
    if (!g)
        return;
    // Listeners are removed first, so no later click or delete event reaches the freed group.
    radio_set_members(g, nullptr, 0);
    std::free(g->members);
    std::free(g);
}

// ---- stack container

namespace {

// Lives in the stack object's user data and is passed to its listener for every event.
struct stack_state {
    obj **children;
    int count;
    int capacity;
};

void stack_event(gui::event *e)
{
    auto *st = static_cast<stack_state *>(gui::event_user_data(e));
    // Freed only when the stack itself is deleted, not when a delete bubbles up from a child.
    if (e->code == gui::ev_delete && e->target == e->current) {
        std::free(st->children);
        std::free(st);
    } else if (e->code == gui::ev_child_changed) {
        // A listed child that left (deleted or moved elsewhere) leaves the list.
        obj *stack = e->current;
        for (int i = 0; i < st->count; i++) {
            obj *c = st->children[i];
            bool present = false;
            for (uint32_t k = 0; k < gui::obj_child_count(stack); k++)
                if (gui::obj_child(stack, int32_t(k)) == c && !c->deleting)
                    present = true;
            // Removal keeps the list order, and i-- rechecks the slot that just shifted down. For
            // example, with count 3 and i 1 removed, one pointer moves, count becomes 2 and i 1 is
            // checked again.
            if (!present) {
                std::memmove(&st->children[i], &st->children[i + 1],
                             sizeof(obj *) * size_t(st->count - i - 1));
                st->count--;
                i--;
            }
        }
    }
}

stack_state *stack_of(obj *stack)
{
    return stack ? static_cast<stack_state *>(gui::obj_user_data(stack)) : nullptr;
}

void stack_only(stack_state *st, obj *shown)
{
    // Exactly the given child is shown. A child not in the list hides them all.
    for (int i = 0; i < st->count; i++)
        gui::obj_show(st->children[i], st->children[i] == shown);
}

} // namespace

obj *stack_create(obj *parent)
{
    obj *o = bare_layer(parent);
    auto *st = static_cast<stack_state *>(std::calloc(1, sizeof(stack_state)));
    gui::obj_set_user_data(o, st);
    gui::obj_listen(o, stack_event, gui::ev_all, st);
    return o;
}

void stack_add(obj *stack, obj *child)
{
    stack_state *st = stack_of(stack);
    if (!st || !child)
        return;
    for (int i = 0; i < st->count; i++)
        if (st->children[i] == child)
            return;
    if (st->count == st->capacity) {
        // Grows 4, 8, 16 and so on. A duplicate child is ignored, and a failed realloc leaves the
        // child out of the list.
        int cap = st->capacity ? st->capacity * 2 : 4;
        auto *n = static_cast<obj **>(std::realloc(st->children, sizeof(obj *) * size_t(cap)));
        if (!n)
            return;
        st->children = n;
        st->capacity = cap;
    }
    if (child->parent != stack)
        gui::obj_set_parent(child, stack);
    st->children[st->count++] = child;
    gui::set_size(child, gui::pct(100), gui::pct(100));
    gui::set_border_width(child, 0);
    gui::set_bg_opa(child, gui::opa_0);
    gui::set_radius(child, 0);
    // The first child is the one shown; later ones wait hidden for stack_show.
    if (st->count == 1)
        stack_only(st, child);
    else
        gui::obj_show(child, false);
}

void stack_show(obj *stack, obj *child)
{
    if (stack_state *st = stack_of(stack))
        stack_only(st, child);
}

void stack_show_index(obj *stack, int index)
{
    stack_state *st = stack_of(stack);
    if (st && index >= 0 && index < st->count)
        stack_only(st, st->children[index]);
}

obj *stack_visible(obj *stack)
{
    int i = stack_visible_index(stack);
    return i < 0 ? nullptr : stack_of(stack)->children[i];
}

int stack_visible_index(obj *stack)
{
    stack_state *st = stack_of(stack);
    if (!st)
        return -1;
    // The first child in list order that is not hidden; -1 when none is shown or the object is not
    // a stack.
    for (int i = 0; i < st->count; i++)
        if (!gui::obj_has_flag(st->children[i], gui::flag_hidden))
            return i;
    return -1;
}

// ---- vertically centred label

int label_center_offset(obj *l)
{
    // Every '\n' starts a line, and so does a '\r' not followed by '\n', so "\r\n" counts once.
    const char *t = gui::label_text(l);
    int lines = 1;
    for (const char *p = t; *p; p++)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n'))
            lines++;
    int lh = gui::font_line_height(gui::get_text_font(l));
    // For example, height 100 with two 20 px lines and a border of 1 gives (100 - 40 - 2) / 2 =
    // 29. Text taller than the label gives a negative value.
    return (gui::obj_height(l) - lines * lh - 2 * gui::get_border_width(l)) / 2;
}

namespace {

// Before each draw: the offset becomes the top padding of the text area.
void center_label_draw(gui::event *e)
{
    // The padding is written only when it differs, so a label that does not change is not restyled
    // on every draw.
    obj *l = e->current;
    int off = label_center_offset(l);
    if (off < 0)
        off = 0;
    if (gui::get_pad_top(l) != off)
        gui::set_pad_top(l, off);
    if (gui::get_pad_bottom(l) != 0)
        gui::set_pad_bottom(l, 0);
}

} // namespace

void label_center_vertically(obj *label)
{
    if (!label)
        return;
    gui::set_text_align(label, gui::text_align::center);
    gui::obj_listen(label, center_label_draw, gui::ev_draw_main_begin, nullptr);
}

// ---- style shorthands

void set_box_style(obj *o, int width, int height, int padding, gui::opa bg_opa, uint16_t bg_colour,
                   int radius, int border_width)
{
    if (!o)
        return;
    if (padding >= 0)
        gui::set_pad_all(o, padding);
    gui::set_bg_opa(o, bg_opa);
    gui::set_bg_color(o, bg_colour);
    if (radius >= 0)
        gui::set_radius(o, radius);
    gui::set_border_width(o, border_width);
    // A negative size is a flex-grow factor: -3 gives grow 3. A negative padding or radius leaves
    // that style as it is.
    if (width < 0)
        gui::set_flex_grow(o, uint8_t(-width));
    else
        gui::set_width(o, width);
    if (height < 0)
        gui::set_flex_grow(o, uint8_t(-height));
    else
        gui::set_height(o, height);
}

void set_flex(obj *o, gui::flex_flow flow, gui::flex_align main_place, gui::flex_align cross_place,
              gui::flex_align track_place, int gap)
{
    if (!o)
        return;
    gui::flex_set(o, flow);
    gui::flex_align_set(o, main_place, cross_place, track_place);
    // A negative gap leaves the current gap unchanged.
    if (gap >= 0)
        gui::set_pad_gap(o, gap);
}

// ---- call_later

namespace {

// One heap record per pending call, kept in the waiting list until it fires or is cancelled.
struct later_rec {
    later_cb cb;
    void *u1, *u2;
    gui::timer *timer;
    later_rec *next;   // the calls still waiting
};
later_rec *waiting;

void later_unlink(later_rec *r)
{
    for (later_rec **p = &waiting; *p; p = &(*p)->next)
        if (*p == r) {
            *p = r->next;
            return;
        }
}

void later_fire(gui::timer *t)
{
    auto *r = static_cast<later_rec *>(gui::timer_user_data(t));
    if (!r)
        return;
    // The record is unlinked and freed before the callback runs, so the callback can schedule new
    // calls or cancel all without meeting its own record.
    later_unlink(r);
    later_rec copy = *r;
    std::free(r);
    if (copy.cb)
        copy.cb(copy.u1, copy.u2);
}

} // namespace

void call_later(later_cb cb, void *user_1, void *user_2, uint32_t delay_ms)
{
    auto *r = static_cast<later_rec *>(std::malloc(sizeof(later_rec)));
    // If malloc or the timer fails, the call is dropped and nothing tells the caller.
    if (!r)
        return;
    *r = later_rec{cb, user_1, user_2, nullptr, waiting};
    r->timer = gui::timer_add(later_fire, delay_ms, r);
    if (!r->timer) {
        std::free(r);
        return;
    }
    // The timer is set to one repeat, so each call fires once.
    gui::timer_set_repeat(r->timer, 1);
    waiting = r;
}

void call_later_cancel_all()
{
    // Removes every pending timer; none of the waiting callbacks run.
    while (later_rec *r = waiting) {
        waiting = r->next;
        gui::timer_remove(r->timer);
        std::free(r);
    }
}

// ---- object tag table

namespace {

struct tag_pair {
    obj *o;
    int value;
};
// A fixed table searched linearly. tag_get keeps it in most-recently-asked order.
tag_pair tags[TAG_TABLE_SIZE];
int tags_used;

int tag_find(const obj *o)
{
    for (int i = 0; i < tags_used; i++)
        if (tags[i].o == o)
            return i;
    return -1;
}

// A deleted object's pair must go: a new object at the same address would
// otherwise inherit its tag.
void tag_object_deleted(gui::event *e)
{
    // Reacts only to the object's own deletion, not to deletes bubbling up from its children.
    if (e->target != e->current)
        return;
    int i = tag_find(e->current);
    if (i < 0)
        return;
    std::memmove(&tags[i], &tags[i + 1], sizeof(tag_pair) * size_t(tags_used - i - 1));
    tags_used--;
}

} // namespace

void tag_set(obj *o, int value)
{
    if (!o)
        return;
    int i = tag_find(o);
    if (i >= 0) {
        tags[i].value = value;
        return;
    }
    // When the table is full, a new object is reported and gets no tag.
    if (tags_used == TAG_TABLE_SIZE) {
        std::printf("bug: not enough space!\n");
        return;
    }
    tags[tags_used++] = tag_pair{o, value};
    gui::obj_listen(o, tag_object_deleted, gui::ev_delete, nullptr);
}

int tag_get(obj *o)
{
    int i = tag_find(o);
    // An object with no tag reads as 0, the same as one tagged 0.
    if (i < 0)
        return 0;
    tag_pair p = tags[i];
    // Most recently asked first: pages ask for the same few controls again and again.
    std::memmove(&tags[1], &tags[0], sizeof(tag_pair) * size_t(i));
    tags[0] = p;
    return p.value;
}

int tag_count() { return tags_used; }
