/*
 * Delivers events to objects: each object keeps a heap array of listeners grown by realloc, and
 * obj_send builds the event in its own stack frame, links it onto event_stack, runs the target's
 * class handler and listeners, then climbs through parents for bubbling codes. event_mark_deleted
 * walks that stack so every in-flight event touching a deleted object is flagged, which stops
 * run_on and the bubble loop from using it again. event_register_id hands out ids upward from
 * ev_custom_first.
 */
#include "gui/event.h"

#include <cstdlib>

#include "gui/internal.h"

namespace gui {

namespace {
event *event_stack = nullptr;
uint16_t next_event_id = ev_custom_first;

// Input, focus and value events bubble, as does every custom id; drawing, creation, deletion and
// layout events stay on their target.
bool bubbles(uint16_t code)
{
    switch (code) {
    case ev_pressed:
    case ev_pressing:
    case ev_press_lost:
    case ev_short_clicked:
    case ev_long_pressed:
    case ev_long_pressed_repeat:
    case ev_clicked:
    case ev_released:
    case ev_scroll_begin:
    case ev_scroll_end:
    case ev_scroll:
    case ev_gesture:
    case ev_key:
    case ev_focused:
    case ev_defocused:
    case ev_leave:
    case ev_value_changed:
    case ev_insert:
    case ev_refresh:
    case ev_ready:
    case ev_cancel: return true;
    default: return code >= ev_custom_first;
    }
}
} // namespace

uint16_t event_register_id() { return next_event_id++; }

void obj_listen(obj *o, event_cb cb, uint16_t filter, void *user_data)
{
    if (!o || !cb)
        return;
    // A failed realloc keeps the old list and drops the new listener; duplicates are allowed.
    event_listener *n =
        (event_listener *)realloc(o->listeners, sizeof(event_listener) * (o->listener_count + 1));
    if (!n)
        return;
    o->listeners = n;
    o->listeners[o->listener_count++] = event_listener {cb, filter, user_data};
}

bool obj_unlisten(obj *o, event_cb cb, void *user_data)
{
    if (!o)
        return false;
    for (uint16_t i = 0; i < o->listener_count; i++) {
        event_listener &l = o->listeners[i];
        // A null user_data matches any listener with this callback; later entries shift down to
        // keep their order, and the allocation is not shrunk.
        if (l.cb == cb && (user_data == nullptr || l.user_data == user_data)) {
            for (uint16_t k = i; k + 1 < o->listener_count; k++)
                o->listeners[k] = o->listeners[k + 1];
            o->listener_count--;
            return true;
        }
    }
    return false;
}

void event_mark_deleted(obj *o)
{
    for (event *e = event_stack; e; e = e->prev)
        if (e->target == o || e->current == o)
            e->target_deleted = true;
}

static void run_on(obj *cur, event *e)
{
    e->current = cur;
    const obj_class *c = cur->cls;
    // Only the nearest class with a handler runs; that handler reaches its ancestors through
    // class_event_base.
    while (c && !c->event_cb)
        c = c->base;
    if (c) {
        e->user_data = nullptr;
        c->event_cb(c, e);
        if (e->target_deleted || e->stop_processing)
            return;
    }
    // Listeners added while running are not called for this event.
    uint16_t n = cur->listener_count;
    for (uint16_t i = 0; i < n && i < cur->listener_count; i++) {
        // Copied because the callback may add or remove listeners, which can reallocate or shift
        // the array.
        event_listener l = cur->listeners[i];
        if (l.filter != ev_all && l.filter != e->code)
            continue;
        e->user_data = l.user_data;
        l.cb(e);
        if (e->target_deleted || e->stop_processing)
            return;
    }
}

bool obj_send(obj *o, uint16_t code, void *param)
{
    if (!o || o->deleting) {
        // An object being deleted receives only ev_delete.
        if (!o || code != ev_delete)
            return false;
    }
    event e {};
    e.target = o;
    e.current = o;
    e.code = code;
    e.param = param;
    e.prev = event_stack;
    event_stack = &e;
    run_on(o, &e);
    obj *cur = o;
    while (!e.target_deleted && !e.stop_bubbling && !e.stop_processing && bubbles(code) &&
           (cur->flags & flag_event_bubble) && cur->parent && !cur->parent->deleting) {
        cur = cur->parent;
        run_on(cur, &e);
    }
    // The frame is popped before returning because e lives on this stack.
    event_stack = e.prev;
    return !e.target_deleted;
}

void class_event_base(const obj_class *cls, event *e)
{
    const obj_class *b = cls ? cls->base : nullptr;
    while (b && !b->event_cb)
        b = b->base;
    if (b)
        b->event_cb(b, e);
}

draw_ctx *event_draw_ctx(const event *e) { return (draw_ctx *)e->param; }
uint32_t event_key(const event *e)
{
    return e->code == ev_key && e->param ? *(const uint32_t *)e->param : 0;
}

// Keeps the largest request, so several handlers can each ask and the biggest wins.
void event_raise_ext_draw(event *e, coord size)
{
    coord *cur = (coord *)e->param;
    if (cur && size > *cur)
        *cur = size;
}

void event_raise_self_size(event *e, coord w, coord h)
{
    self_size_info *p = (self_size_info *)e->param;
    if (!p)
        return;
    if (w > p->w)
        p->w = w;
    if (h > p->h)
        p->h = h;
}

} // namespace gui
