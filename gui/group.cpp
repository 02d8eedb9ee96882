/*
 * Manages focus groups: each group holds an ordered list of objects, with at most one focused, and
 * keys are sent to that object. An object belongs to at most one group through its focus_group
 * back pointer, which group_add() and group_remove() keep in step with the list. set_focus() sends
 * the defocus and focus events and re-checks after each one in case a handler moved the focus;
 * focus_step() walks the list skipping hidden, disabled or deleting objects. A single global
 * default group serves group_add_default().
 */
#include "gui/group.h"

#include <algorithm>
#include <vector>

#include "gui/event.h"
#include "gui/indev.h"
#include "gui/internal.h"
#include "gui/scroll.h"

namespace gui {

// focused is null or one of objs; group_create() turns wrap on.
struct group {
    std::vector<obj *> objs;
    obj *focused;
    bool editing;
    bool wrap;
};

namespace {
group *default_group = nullptr;

// Visible and not going away with a subtree being deleted.
bool shown(const obj *o)
{
    for (; o; o = o->parent)
        if ((o->flags & flag_hidden) || o->deleting)
            return false;
    return true;
}

bool focusable(const obj *o) { return shown(o) && !(o->state & state_disabled); }

// focused is updated before the old object hears ev_defocused, so a handler that calls back into
// the group sees the new value.
void set_focus(group *g, obj *o)
{
    if (g->focused == o)
        return;
    obj *old = g->focused;
    g->focused = o;
    if (old) {
        obj_send(old, ev_defocused, nullptr);
        if (g->focused != o)
            return; // a handler moved the focus
    }
    if (!o)
        return;
    indev *dev = indev_active();
    // The focus_key state is set only when an active device exists and is not a pointer, so a
    // mouse click gives focus without the key outline.
    bool key = dev && indev_kind(dev) != indev_type::pointer;
    obj_set_state(o, state_focus_key, key);
    obj_set_state(o, state_edited, g->editing);
    if (!obj_send(o, ev_focused, nullptr))
        return;
    // The focus is checked again because ev_focused handlers can move it; scrolling happens only
    // if this object still has it.
    if (g->focused == o && (o->flags & flag_scroll_on_focus))
        obj_scroll_to_view_recursive(o, true);
}

void focus_step(group *g, int step)
{
    int n = (int)g->objs.size();
    if (n == 0)
        return;
    // start stays -1 when nothing is focused. Then a step of 1 begins at 0, and a step of -1
    // reaches -2, which always wraps to n - 1.
    int start = -1;
    for (int i = 0; i < n; i++)
        if (g->objs[(size_t)i] == g->focused)
            start = i;
    int i = start;
    // At most n candidates are tried. With n = 3, start 1 and step 1, it tries 2, 0 and then 1, so
    // it can land back on the current object, which set_focus() ignores.
    for (int k = 0; k < n; k++) {
        i += step;
        if (i >= n) {
            if (!g->wrap && start >= 0)
                return;
            i = 0;
        }
        if (i < 0) {
            if (!g->wrap && start >= 0)
                return;
            i = n - 1;
        }
        if (focusable(g->objs[(size_t)i])) {
            set_focus(g, g->objs[(size_t)i]);
            return;
        }
    }
}
} // namespace

group *group_create()
{
    group *g = new group {};
    g->wrap = true;
    return g;
}

// The focus states are cleared without sending events; the objects stay alive with a null group.
void group_delete(group *g)
{
    if (!g)
        return;
    for (obj *o : g->objs)
        o->focus_group = nullptr;
    if (g->focused)
        obj_set_state(g->focused, state_focused | state_focus_key | state_edited, false);
    if (default_group == g)
        default_group = nullptr;
    delete g;
}

group *group_default() { return default_group; }
void group_set_default(group *g) { default_group = g; }
void group_add_default(obj *o)
{
    if (default_group)
        group_add(default_group, o);
}

void group_add(group *g, obj *o)
{
    if (!g || !o || o->focus_group == g)
        return;
    // Adding to a second group first removes the object from the old one, so an object is never in
    // two lists.
    if (o->focus_group)
        group_remove(o);
    g->objs.push_back(o);
    o->focus_group = g;
    if (!g->focused && focusable(o))
        set_focus(g, o);
}

void group_remove(obj *o)
{
    if (!o || !o->focus_group)
        return;
    group *g = o->focus_group;
    if (g->focused == o) {
        // Focus moves to the next focusable member. If it stays put (no other candidate, or wrap
        // off at the end), the focus is cleared, and ev_defocused is skipped for an object being
        // deleted.
        if (g->objs.size() > 1)
            focus_step(g, 1);
        if (g->focused == o) {
            g->focused = nullptr;
            if (!o->deleting)
                obj_send(o, ev_defocused, nullptr);
        }
    }
    auto it = std::find(g->objs.begin(), g->objs.end(), o);
    if (it != g->objs.end())
        g->objs.erase(it);
    o->focus_group = nullptr;
}

void group_remove_all(group *g)
{
    if (!g)
        return;
    // Clearing through set_focus() sends ev_defocused to the old focus before the list is emptied.
    set_focus(g, nullptr);
    for (obj *o : g->objs)
        o->focus_group = nullptr;
    g->objs.clear();
}

uint32_t group_count(const group *g) { return g ? (uint32_t)g->objs.size() : 0; }
obj *group_object(const group *g, uint32_t i)
{
    return g && i < g->objs.size() ? g->objs[i] : nullptr;
}

void group_focus(obj *o)
{
    if (!o || !o->focus_group)
        return;
    set_focus(o->focus_group, o);
}

void group_focus_next(group *g)
{
    if (g)
        focus_step(g, 1);
}
void group_focus_prev(group *g)
{
    if (g)
        focus_step(g, -1);
}
obj *group_focused(const group *g) { return g ? g->focused : nullptr; }
void group_set_wrap(group *g, bool wrap)
{
    if (g)
        g->wrap = wrap;
}

void group_set_editing(group *g, bool editing)
{
    if (!g || g->editing == editing)
        return;
    g->editing = editing;
    if (!g->focused)
        return;
    obj_set_state(g->focused, state_edited, editing);
    // Leaving editing mode sends ev_leave to the focused object.
    if (!editing)
        obj_send(g->focused, ev_leave, nullptr);
}

bool group_editing(const group *g) { return g && g->editing; }

bool group_send_key(group *g, uint32_t key)
{
    // Returns true whenever a focused object got the key, whether or not it acted on it.
    if (!g || !g->focused)
        return false;
    obj_send(g->focused, ev_key, &key);
    return true;
}

// Right or up turns the object on and left or down turns it off. ev_value_changed is sent only
// when the checked state actually flips.
void toggle_by_key(obj *o, uint32_t key)
{
    bool on = o->state & state_checked;
    if (((key == key_right || key == key_up) && !on) ||
        ((key == key_left || key == key_down) && on)) {
        obj_set_state(o, state_checked, !on);
        obj_send(o, ev_value_changed, nullptr);
    }
}

} // namespace gui
