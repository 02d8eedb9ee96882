/*
 * Builds four small helpers on toolkit objects, each keeping its state outside the objects and
 * tied to them through event listeners. A radio group holds an array of members and the checked
 * one, and listens to each member's clicks and deletion. A stack container hangs its list of
 * children on the container's user data and frees it on its own delete event. A centred label
 * recomputes its top padding before every draw. The tag table is a fixed array of object and value
 * pairs, kept with the most recently read first and purged of an object when it is deleted.
 */
#include "app/composite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/ui_layout.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"

using gui::obj;

// ---- radio group

struct radio_group {
    // Slots in the order filled. A deleted member leaves a null slot, and a later
    // radio_set_members fills that slot first. count is the number of slots in use, capacity the
    // number allocated.
    obj **members;
    int count;
    int capacity;
    // The checked member, or null. The delete handler clears it, so it never points to a deleted
    // member.
    obj *selected;
    radio_cb cb;
    void *user;
};

namespace {

// Declared ahead because radio_detach names it before its definition.
void radio_member_event(gui::event *e);

void radio_check(obj *o, bool on)
{
    // Sets the state, redraws, and sends value-changed, so listeners on a member hear every change
    // the group makes to it.
    gui::obj_set_state(o, gui::state_checked, on);
    gui::obj_invalidate(o);
    gui::obj_send(o, gui::ev_value_changed, nullptr);
}

bool radio_move(radio_group *g, obj *member)
{
    // Already selected: nothing is sent and false is returned. selected stays null while the old
    // member's value-changed goes out, so a handler that calls radio_selected then sees no
    // selection rather than the member being unchecked.
    if (g->selected == member)
        return false;
    obj *old = g->selected;
    g->selected = nullptr;
    if (old)
        radio_check(old, false);
    if (member)
        radio_check(member, true);
    g->selected = member;
    return true;
}

void radio_detach(radio_group *g, obj *o) { gui::obj_unlisten(o, radio_member_event, g); }

void radio_member_event(gui::event *e)
{
    auto *g = static_cast<radio_group *>(gui::event_user_data(e));
    obj *o = e->current;
    // Deletion nulls the slot instead of compacting, so the positions of the other members do not
    // change.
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
    // Unlike radio_move, this path re-checks the clicked member and runs the callback on every
    // click, including a click on the member already selected.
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

// Capacity starts at 4 and doubles until need fits: 0 with need 1 gives 4, and 4 with need 5 gives
// 8. New slots are nulled. If realloc fails, the old array and capacity stay unchanged.
bool radio_grow(radio_group *g, int need)
{
    if (need <= g->capacity)
        return true;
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
    // Both listeners use one handler, which tells clicks from deletions by the event code.
    gui::obj_listen(o, radio_member_event, gui::ev_clicked, g);
    gui::obj_listen(o, radio_member_event, gui::ev_delete, g);
}

} // namespace

radio_group *radio_create(obj *const *objects, int count)
{
    // calloc zero-fills, so a new group starts with no members, selection, callback or user data.
    // The result is null if allocation fails.
    auto *g = static_cast<radio_group *>(std::calloc(1, sizeof(radio_group)));
    if (g)
        radio_set_members(g, objects, count);
    return g;
}

void radio_set_members(radio_group *g, obj *const *objects, int count)
{
    if (!g)
        return;
    // Members are only ever added; existing ones are never removed. A null array or a count of 0
    // or less instead removes all members: listeners are detached and the count and selection
    // reset, while the array is kept for reuse.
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
    // Null objects and objects already in the group are skipped, so passing the same list twice
    // changes nothing. Each new object fills the first null slot before the array grows.
    int slot = 0;
    for (int k = 0; k < count; k++) {
        obj *o = objects[k];
        if (!o || radio_has(g, o))
            continue;
        while (slot < g->count && g->members[slot])
            slot++;
        if (slot == g->count) {
            // When the array cannot grow, the remaining objects are not added.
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
    // A null member clears the selection, and an object outside the group is ignored. No callback
    // runs here; only clicks run it.
    if (g && (member == nullptr || radio_has(g, member)))
        radio_move(g, member);
}

obj *radio_selected(const radio_group *g) { return g ? g->selected : nullptr; }

obj *const *radio_members(const radio_group *g, int *count)
{
    // The array may contain null slots left by deleted members, and *count includes them.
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
    // Detaching from every remaining member first leaves no listener holding a pointer to the
    // freed group.
    radio_set_members(g, nullptr, 0);
    std::free(g->members);
    std::free(g);
}

// ---- stack container

namespace {

// Listed children in the order added. stack_show_index counts positions in this list, not among
// all of the container's children.
struct stack_state {
    obj **children;
    int count;
    int capacity;
};

void stack_event(gui::event *e)
{
    auto *st = static_cast<stack_state *>(gui::event_user_data(e));
    // Only the container's own deletion frees the state. Delete events that reach this listener
    // with another target are ignored.
    if (e->code == gui::ev_delete && e->target == e->current) {
        std::free(st->children);
        std::free(st);
    } else if (e->code == gui::ev_child_changed) {
        // A listed child that left (deleted or moved elsewhere) leaves the list.
        obj *stack = e->current;
        // Each listed child is looked for among the container's current children and dropped if it
        // is absent or being deleted. i-- re-examines the entry moved into slot i; for example,
        // [a,b,c] with b gone becomes [a,c], and c is examined next.
        for (int i = 0; i < st->count; i++) {
            obj *c = st->children[i];
            bool present = false;
            for (uint32_t k = 0; k < gui::obj_child_count(stack); k++)
                if (gui::obj_child(stack, int32_t(k)) == c && !c->deleting)
                    present = true;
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
    // Shows exactly the given child and hides every other listed one. A child that is not listed
    // leaves them all hidden.
    for (int i = 0; i < st->count; i++)
        gui::obj_show(st->children[i], st->children[i] == shown);
}

} // namespace

obj *stack_create(obj *parent)
{
    obj *o = bare_layer(parent);
    // calloc gives an empty list. The state is reached through the container's user data and is
    // freed by the listener.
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
    // A child already listed is ignored.
    for (int i = 0; i < st->count; i++)
        if (st->children[i] == child)
            return;
    if (st->count == st->capacity) {
        // Capacity starts at 4 and then doubles.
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
    // Every child fills the container with no border, background or radius, so whichever one is
    // shown covers the same area.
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
    // The first listed child that is not hidden, or null when every child is hidden or the state
    // is missing.
    int i = stack_visible_index(stack);
    return i < 0 ? nullptr : stack_of(stack)->children[i];
}

int stack_visible_index(obj *stack)
{
    stack_state *st = stack_of(stack);
    if (!st)
        return -1;
    for (int i = 0; i < st->count; i++)
        if (!gui::obj_has_flag(st->children[i], gui::flag_hidden))
            return i;
    return -1;
}

// ---- vertically centred label

int label_center_offset(obj *l)
{
    const char *t = gui::label_text(l);
    int lines = 1;
    // Lines are counted at each '\n' and at each '\r' not followed by '\n', so both "a\r\nb" and
    // "a\rb" count as two lines. Example: height 60, two lines of 20 px, border 1 gives (60 - 40 -
    // 2) / 2 = 9.
    for (const char *p = t; *p; p++)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n'))
            lines++;
    int lh = gui::font_line_height(gui::get_text_font(l));
    return (gui::obj_height(l) - lines * lh - 2 * gui::get_border_width(l)) / 2;
}

namespace {

// Before each draw: the offset becomes the top padding of the text area.
void center_label_draw(gui::event *e)
{
    obj *l = e->current;
    int off = label_center_offset(l);
    // The offset is negative when the text is taller than the label; it is clamped to 0 so the
    // text starts at the top.
    if (off < 0)
        off = 0;
    // Padding is set only when it differs, so a draw with an unchanged offset touches no style.
    // Bottom padding is held at 0 so that only the top padding places the text.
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
    // Horizontal centring comes from the text alignment, and vertical centring from the padding
    // recomputed at the start of every draw.
    gui::obj_listen(label, center_label_draw, gui::ev_draw_main_begin, nullptr);
}

// ---- object tag table

namespace {

struct tag_pair {
    obj *o;
    int value;
};
// Pairs 0 to tags_used-1 are in use, with the most recently read first.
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
    // Only the object's own deletion counts; delete events with another target are ignored.
    if (e->target != e->current)
        return;
    int i = tag_find(e->current);
    if (i < 0)
        return;
    // Later pairs shift down one place, keeping their order.
    std::memmove(&tags[i], &tags[i + 1], sizeof(tag_pair) * size_t(tags_used - i - 1));
    tags_used--;
}

} // namespace

void tag_set(obj *o, int value)
{
    if (!o)
        return;
    // An existing pair takes the new value without another delete listener. A new pair goes at the
    // end and registers its listener once. When the table is full, a message is printed and the
    // tag is dropped.
    int i = tag_find(o);
    if (i >= 0) {
        tags[i].value = value;
        return;
    }
    if (tags_used == TAG_TABLE_SIZE) {
        std::printf("bug: not enough space!\n");
        return;
    }
    tags[tags_used++] = tag_pair {o, value};
    gui::obj_listen(o, tag_object_deleted, gui::ev_delete, nullptr);
}

int tag_get(obj *o)
{
    int i = tag_find(o);
    // An untagged object gives 0, the same as a tag of 0.
    if (i < 0)
        return 0;
    tag_pair p = tags[i];
    // Most recently asked first: pages ask for the same few controls again and again.
    std::memmove(&tags[1], &tags[0], sizeof(tag_pair) * size_t(i));
    tags[0] = p;
    return p.value;
}

int tag_count() { return tags_used; }
