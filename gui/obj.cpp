/*
 * Keeps the object tree: allocation, class construction, linking into a parent's child array or
 * onto a display as a screen, and recursive deletion. Creation is two-step: class_new_object
 * allocates and links, then class_init_object runs constructors base-first, applies the theme,
 * measures extra draw size and marks layout. Flag, state and geometry setters change style values
 * or coordinates and then mark layout, invalidate drawing areas, or both. Invalidation clips an
 * object's area by its ancestors and sends it only to a display whose active screen or one of its
 * two layers holds the object. base_event gives every class its default drawing, cover test, extra
 * draw size and state changes from input.
 */
#include "gui/obj.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gui/anim.h"
#include "gui/display.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/internal.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/theme.h"
#include "gui/timer.h"

namespace gui {

// Module hooks, all null until another module sets them; each call site tests its own hook first.
obj_hooks hooks = {nullptr, nullptr, nullptr};
// Counts every object freed, one per object, children included.
uint32_t deletions = 0;

static void base_event(const obj_class *cls, event *e);

// Root of every class chain: no base, no constructor or destructor, a 100 x 100 default size,
// neither editable nor in the default group.
const obj_class base_class = {
    nullptr, nullptr, nullptr, base_event, sizeof(obj), 100, 100, 0, 0, "obj",
};

// ---- creation and deletion ----

static void link_child(obj *parent, obj *o, int32_t index = -1)
{
    // Grows the array by one slot on each insert. For example, with 3 children and index 1, the
    // array becomes 4 slots, entries 1..2 move to 2..3, o goes into slot 1 and the count becomes
    // 4.
    obj **n = (obj **)realloc(parent->children, sizeof(obj *) * (parent->child_count + 1));
    if (!n)
        abort(); // out of memory for a pointer: nothing sensible is left to do
    parent->children = n;
    // A negative index, or one past the end, means append.
    if (index < 0 || (uint32_t)index > parent->child_count)
        index = (int32_t)parent->child_count;
    memmove(&n[index + 1], &n[index], sizeof(obj *) * (parent->child_count - (uint32_t)index));
    n[index] = o;
    parent->child_count++;
}

// If o is not in the array, nothing changes. The array is not shrunk, since link_child reallocates
// it to the needed size anyway.
static void unlink_child(obj *parent, obj *o)
{
    for (uint32_t i = 0; i < parent->child_count; i++)
        if (parent->children[i] == o) {
            memmove(&parent->children[i], &parent->children[i + 1],
                    sizeof(obj *) * (parent->child_count - i - 1));
            parent->child_count--;
            return;
        }
}

obj *class_new_object(const obj_class *cls, obj *parent)
{
    // calloc leaves every field zero or null. A class that declares an instance_size smaller than
    // obj still gets a whole obj.
    obj *o = (obj *)calloc(1, cls->instance_size < sizeof(obj) ? sizeof(obj) : cls->instance_size);
    if (!o)
        return nullptr;
    o->cls = cls;
    o->parent = parent;
    // Screens (no parent) later drop clickable and press_lock from these defaults.
    o->flags = flag_clickable | flag_press_lock | flag_scrollable | flag_scroll_elastic |
               flag_scroll_momentum | flag_scroll_chain | flag_scroll_on_focus | flag_snappable |
               flag_gesture_bubble;
    if (parent) {
        link_child(parent, o);
        area c = obj_content_area(parent);
        // A zero-size area at the top-left of the parent's content, kept until the first layout
        // pass places it.
        o->coords = area {c.x1, c.y1, c.x1 - 1, c.y1 - 1};
    } else {
        display *d = display_default();
        o->is_screen = 1;
        // Each screen covers the whole default display and is registered with that display only
        // when one exists.
        o->flags &= ~(flag_clickable | flag_press_lock);
        o->coords = area {0, 0, display_width(d) - 1, display_height(d) - 1};
        if (d)
            display_add_screen(d, o);
    }
    // The first layout_update will place the new object's children.
    o->layout_dirty = 1;
    return o;
}

static void construct(const obj_class *cls, obj *o)
{
    if (!cls)
        return;
    // Recursing before the call runs the root class's constructor first and the object's own class
    // last.
    construct(cls->base, o);
    if (cls->constructor)
        cls->constructor(cls, o);
}

void class_init_object(obj *o)
{
    if (!o)
        return;
    // The theme runs after all constructors. The extra draw size is then asked for, so that shadow
    // or outline values from the theme are counted.
    construct(o->cls, o);
    theme_apply(o);
    obj_refresh_ext_draw(o);
    obj_mark_layout(o);
    obj_send(o, ev_create, nullptr);
    if (o->parent)
        obj_send(o->parent, ev_child_changed, o);
}

obj *obj_create(obj *parent)
{
    obj *o = class_new_object(&base_class, parent);
    class_init_object(o);
    return o;
}

bool obj_is_kind(const obj *o, const obj_class *cls)
{
    // Walks from the object's class up the base chain, so a class derived from cls also matches. A
    // null object matches nothing.
    for (const obj_class *c = o ? o->cls : nullptr; c; c = c->base)
        if (c == cls)
            return true;
    return false;
}

static void delete_core(obj *o)
{
    // Set first so that an obj_delete called from a delete handler on this object returns at once.
    o->deleting = 1;
    deletions++;
    obj_send(o, ev_delete, nullptr);
    // Each recursive call unlinks its child from this array, so slot 0 always holds the next child
    // and the loop ends when the count reaches zero.
    while (o->child_count)
        delete_core(o->children[0]);
    anim_cancel(o, nullptr);
    indev_forget(o);
    if (hooks.object_deleting)
        hooks.object_deleting(o);
    event_mark_deleted(o);
    // Destructors run from the object's own class down to the root, the reverse of construction.
    for (const obj_class *c = o->cls; c; c = c->base)
        if (c->destructor)
            c->destructor(c, o);
    if (o->parent)
        unlink_child(o->parent, o);
    else
        display_remove_screen(display_of_screen(o), o);
    free(o->children);
    free(o->styles);
    free(o->locals);
    free(o->listeners);
    free(o);
}

void obj_delete(obj *o)
{
    if (!o || o->deleting)
        return;
    // Invalidated while its coordinates still exist, so the area it covered is redrawn.
    obj_invalidate(o);
    obj *parent = o->parent;
    // Taken before the deletion. A parent that is itself being deleted gets no relayout and no
    // child_changed event.
    bool parent_alive = parent && !parent->deleting;
    delete_core(o);
    if (parent_alive) {
        layout_mark_children(parent);
        obj_send(parent, ev_child_changed, nullptr);
    }
}

static void delete_async(void *p) { obj_delete((obj *)p); }
void obj_delete_later(obj *o)
{
    if (o)
        async_call(delete_async, o);
}

void obj_delete_children(obj *o)
{
    if (!o)
        return;
    // obj_delete unlinks each child, so the first slot keeps advancing to the next one.
    while (o->child_count)
        obj_delete(o->children[0]);
}

static bool subtree_has(const obj *root, const obj *o)
{
    if (root == o)
        return true;
    for (uint32_t i = 0; i < root->child_count; i++)
        if (subtree_has(root->children[i], o))
            return true;
    return false;
}

bool obj_alive(const obj *o)
{
    struct ctx {
        const obj *o;
        bool found;
    } c {o, false};
    // Visits every object through a captureless lambda, with the result passed back in the context
    // struct, so the cost grows with the total object count.
    for_each_obj(
        [](obj *x, void *u) {
            if (x == ((ctx *)u)->o)
                ((ctx *)u)->found = true;
        },
        &c);
    return c.found;
    (void)subtree_has;
}

// ---- tree ----

void obj_set_parent(obj *o, obj *parent)
{
    // Screens keep their place on the display, and moving to the current parent does nothing.
    if (!o || !parent || o->parent == parent || o->is_screen)
        return;
    // Invalidates the old position before the move. The new position is drawn after the layout
    // places the object.
    obj_invalidate(o);
    obj *old = o->parent;
    unlink_child(old, o);
    layout_mark_children(old);
    o->parent = parent;
    link_child(parent, o);
    obj_mark_layout(o);
    obj_send(old, ev_child_changed, o);
    obj_send(parent, ev_child_changed, o);
}

obj *obj_child(const obj *o, int32_t index)
{
    if (!o)
        return nullptr;
    // Negative indices count from the end: with 3 children, -1 gives index 2 and -4 gives null.
    if (index < 0)
        index += (int32_t)o->child_count;
    if (index < 0 || (uint32_t)index >= o->child_count)
        return nullptr;
    return o->children[index];
}

uint32_t obj_child_count(const obj *o) { return o ? o->child_count : 0; }

int32_t obj_index(const obj *o)
{
    if (!o || !o->parent)
        return -1;
    for (uint32_t i = 0; i < o->parent->child_count; i++)
        if (o->parent->children[i] == o)
            return (int32_t)i;
    return -1;
}

void obj_move_to_index(obj *o, int32_t index)
{
    if (!o || !o->parent)
        return;
    obj *p = o->parent;
    if (index < 0)
        index += (int32_t)p->child_count;
    // Clamped to 0..count-1. After the unlink there are count-1 entries, so count-1 means append:
    // with 4 children, index 10 becomes 3.
    if (index < 0)
        index = 0;
    if ((uint32_t)index >= p->child_count)
        index = (int32_t)p->child_count - 1;
    if (obj_index(o) == index)
        return;
    unlink_child(p, o);
    link_child(p, o, index);
    obj_mark_layout(o);
    obj_invalidate(o);
}

void obj_bring_to_front(obj *o) { obj_move_to_index(o, -1); }
void obj_send_to_back(obj *o) { obj_move_to_index(o, 0); }

obj *obj_screen(const obj *o)
{
    if (!o)
        return nullptr;
    while (o->parent)
        o = o->parent;
    return (obj *)o;
}

display *obj_display(const obj *o) { return display_of_screen(obj_screen(o)); }

// ---- flags and states ----

void obj_set_flag(obj *o, uint32_t flags, bool on)
{
    if (!o)
        return;
    uint32_t old = o->flags;
    // Several flags can be set or cleared in one call. A call that changes no bit returns at once.
    uint32_t nw = on ? (old | flags) : (old & ~flags);
    if (nw == old)
        return;
    if ((old ^ nw) & flag_hidden) {
        // Marked while it still takes part in its parent's layout, so that the
        // siblings close the gap it leaves (and open one when it comes back).
        if (on) {
            // Hiding: invalidated before the flag is set, because obj_invalidate skips hidden
            // objects.
            obj_invalidate(o);
            obj_mark_layout(o);
            o->flags = nw;
            // A hidden object must not stay pressed or focused by an input device.
            indev_forget(o);
        } else {
            // Showing: the flag is cleared first for the same reason, so the invalidation takes
            // effect.
            o->flags = nw;
            obj_mark_layout(o);
            obj_invalidate(o);
        }
        return;
    }
    o->flags = nw;
    if ((old ^ nw) & (flag_ignore_layout | flag_floating))
        obj_mark_layout(o);
    if ((old ^ nw) & flag_overflow_visible)
        obj_invalidate(o);
}

// True when some style value of o would differ between the two states in a way that moves things.
static bool state_change_moves(const obj *o, uint16_t a, uint16_t b)
{
    // Only bits that actually toggle count. A style whose selector state is default (0) never
    // intersects diff, so it never triggers.
    uint16_t diff = a ^ b;
    for (uint16_t i = 0; i < o->local_count; i++)
        if ((selector_state(o->locals[i].sel) & diff) && prop_affects_layout(o->locals[i].prop))
            return true;
    for (uint16_t i = 0; i < o->style_count; i++) {
        // For a shared style, any layout-affecting entry counts once its selector matches a
        // toggled bit. For a local property, the property itself must affect layout.
        if (!(selector_state(o->styles[i].sel) & diff))
            continue;
        const style *s = o->styles[i].s;
        for (uint16_t k = 0; k < s->count; k++)
            if (prop_affects_layout(s->entries[k].prop))
                return true;
    }
    return false;
}

static bool state_change_ext(const obj *o, uint16_t a, uint16_t b)
{
    uint16_t diff = a ^ b;
    for (uint16_t i = 0; i < o->local_count; i++)
        if ((selector_state(o->locals[i].sel) & diff) && prop_affects_ext_draw(o->locals[i].prop))
            return true;
    for (uint16_t i = 0; i < o->style_count; i++) {
        if (!(selector_state(o->styles[i].sel) & diff))
            continue;
        const style *s = o->styles[i].s;
        for (uint16_t k = 0; k < s->count; k++)
            if (prop_affects_ext_draw(s->entries[k].prop))
                return true;
    }
    return false;
}

void obj_set_state(obj *o, uint16_t states, bool on)
{
    if (!o)
        return;
    uint16_t old = o->state;
    uint16_t nw = on ? (old | states) : (old & ~states);
    if (nw == old)
        return;
    // prev_state keeps the state from before the latest change.
    o->prev_state = old;
    bool ext = state_change_ext(o, old, nw);
    // The old extra draw area is redrawn before the state changes, because the new styles may
    // shrink it.
    if (ext)
        obj_invalidate(o);
    o->state = nw;
    if (state_change_moves(o, old, nw)) {
        obj_mark_layout(o);
        // Children are marked too, since padding or size in the new state can move them.
        layout_mark_children(o);
    }
    if (ext)
        obj_refresh_ext_draw(o);
    // Children inherit text styles: redraw the whole object area (children inside it).
    obj_invalidate(o);
    // obj_invalidate covers only the object's own area plus ext_draw. Children sticking out of it
    // are redrawn one by one.
    for (uint32_t i = 0; i < o->child_count; i++)
        if (!area_inside(o->children[i]->coords, o->coords))
            obj_invalidate(o->children[i]);
}

// ---- geometry ----

void obj_move_to(obj *o, coord x, coord y)
{
    set_x(o, x);
    set_y(o, y);
}
void obj_set_x(obj *o, coord x) { set_x(o, x); }
void obj_set_y(obj *o, coord y) { set_y(o, y); }
void obj_resize(obj *o, coord w, coord h)
{
    set_width(o, w);
    set_height(o, h);
}
void obj_set_w(obj *o, coord w) { set_width(o, w); }
void obj_set_h(obj *o, coord h) { set_height(o, h); }

void obj_place(obj *o, align a, coord dx, coord dy)
{
    if (!o)
        return;
    // Dropping a base object changes the alignment reference, so a new layout is needed even if
    // the align value stays the same.
    if (o->align_base) {
        o->align_base = nullptr;
        obj_mark_layout(o);
    }
    set_align(o, a);
    set_x(o, dx);
    set_y(o, dy);
}

void obj_place_by(obj *o, obj *base, align a, coord dx, coord dy)
{
    if (!o)
        return;
    // Aligning to the parent is stored as null, which is the same as obj_place.
    if (base == o->parent)
        base = nullptr;
    o->align_base = base;
    set_align(o, a);
    set_x(o, dx);
    set_y(o, dy);
    obj_mark_layout(o);
}

coord obj_inset_left(const obj *o)
{
    // Border width counts only on sides listed in border_side. For example, pad_left 5 with a 2 px
    // border on the left gives 7; without side_left it gives 5.
    return get_pad_left(o) + ((get_border_side(o) & side_left) ? get_border_width(o) : 0);
}
coord obj_inset_right(const obj *o)
{
    return get_pad_right(o) + ((get_border_side(o) & side_right) ? get_border_width(o) : 0);
}
coord obj_inset_top(const obj *o)
{
    return get_pad_top(o) + ((get_border_side(o) & side_top) ? get_border_width(o) : 0);
}
coord obj_inset_bottom(const obj *o)
{
    return get_pad_bottom(o) + ((get_border_side(o) & side_bottom) ? get_border_width(o) : 0);
}

area obj_content_area(const obj *o)
{
    area a = o->coords;
    a.x1 += obj_inset_left(o);
    a.y1 += obj_inset_top(o);
    a.x2 -= obj_inset_right(o);
    a.y2 -= obj_inset_bottom(o);
    return a;
}

coord obj_x(const obj *o)
{
    if (!o->parent)
        return o->coords.x1;
    // Example: parent x1 100, inset 7, scroll_x 20 and child x1 87 give 87 - 100 - 7 + 20 = 0.
    return o->coords.x1 - o->parent->coords.x1 - obj_inset_left(o->parent) + o->parent->scroll_x;
}

coord obj_y(const obj *o)
{
    if (!o->parent)
        return o->coords.y1;
    return o->coords.y1 - o->parent->coords.y1 - obj_inset_top(o->parent) + o->parent->scroll_y;
}

coord obj_width(const obj *o) { return area_width(o->coords); }
coord obj_height(const obj *o) { return area_height(o->coords); }
coord obj_content_width(const obj *o) { return area_width(obj_content_area(o)); }
coord obj_content_height(const obj *o) { return area_height(obj_content_area(o)); }

bool obj_children_bounds(const obj *o, area *out)
{
    bool any = false;
    // When this returns false, *out is left untouched.
    for (uint32_t i = 0; i < o->child_count; i++) {
        const obj *c = o->children[i];
        if (c->flags & (flag_hidden | flag_floating))
            continue;
        *out = any ? area_join(*out, c->coords) : c->coords;
        any = true;
    }
    return any;
}

// Moves coords only. Styles and dirty bits stay as they are, so the next layout pass can still
// override the result.
static void shift_tree(obj *o, coord dx, coord dy)
{
    area_move(&o->coords, dx, dy);
    for (uint32_t i = 0; i < o->child_count; i++)
        shift_tree(o->children[i], dx, dy);
}

void obj_shift_children(obj *o, coord dx, coord dy)
{
    for (uint32_t i = 0; i < o->child_count; i++)
        shift_tree(o->children[i], dx, dy);
}

bool obj_hit(obj *o, point p)
{
    area a = o->coords;
    if (!area_has_point(a, p))
        return false;
    if (o->flags & flag_adv_hittest) {
        // hit starts true, and the class's hit_test handler may clear it.
        hit_test_info info {p, true};
        obj_send(o, ev_hit_test, &info);
        return info.hit;
    }
    return true;
}

obj *obj_find_at(obj *root, point p)
{
    if (!root || (root->flags & flag_hidden))
        return nullptr;
    bool inside = area_has_point(root->coords, p);
    // With overflow_visible, children outside the root's area can still be hit.
    if (inside || (root->flags & flag_overflow_visible)) {
        // Last child first, because later children are drawn on top.
        for (int32_t i = (int32_t)root->child_count - 1; i >= 0; i--) {
            obj *found = obj_find_at(root->children[i], p);
            if (found)
                return found;
        }
    }
    // The root itself only counts when the point is inside it, it is clickable and not disabled,
    // and its own hit test agrees.
    if (inside && (root->flags & flag_clickable) && !(root->state & state_disabled) &&
        obj_hit(root, p))
        return root;
    return nullptr;
}

// ---- invalidation ----

bool obj_visible_area(const obj *o, area *out)
{
    if (!o)
        return false;
    area a = o->coords;
    // Grown by ext_draw on every side so that shadows and outlines are covered.
    a.x1 -= o->ext_draw;
    a.y1 -= o->ext_draw;
    a.x2 += o->ext_draw;
    a.y2 += o->ext_draw;
    if (!area_valid(a))
        return false;
    for (const obj *p = o->parent; p; p = p->parent) {
        if (p->flags & flag_hidden)
            return false;
        // Ancestors clip by their plain coords, without their own ext_draw. An overflow_visible
        // ancestor does not clip at all.
        if (p->flags & flag_overflow_visible)
            continue;
        if (!area_intersect(&a, a, p->coords))
            return false;
    }
    *out = a;
    return true;
}

// The display showing the object, or null when its screen is not shown.
static display *shown_on(const obj *o)
{
    obj *s = obj_screen(o);
    display *d = display_of_screen(s);
    // Only the active screen and the top and system layers are drawn. Objects on other screens
    // cause no redraw.
    if (!d || (s != screen_active(d) && s != layer_top(d) && s != layer_sys(d)))
        return nullptr;
    return d;
}

void obj_invalidate(const obj *o)
{
    if (!o || (o->flags & flag_hidden))
        return;
    area a;
    if (!obj_visible_area(o, &a))
        return;
    display *d = shown_on(o);
    if (d)
        display_invalidate(d, &a);
}

void obj_invalidate_area(const obj *o, const area &part)
{
    if (!o || (o->flags & flag_hidden))
        return;
    area a, b;
    if (!obj_visible_area(o, &a) || !area_intersect(&b, a, part))
        return;
    display *d = shown_on(o);
    if (d)
        display_invalidate(d, &b);
}

void obj_refresh_ext_draw(obj *o)
{
    if (!o)
        return;
    // Handlers raise s from 0. The old and new areas are both invalidated, so a shrinking shadow
    // leaves no trace.
    coord s = 0;
    obj_send(o, ev_ext_draw_size, &s);
    if (s != o->ext_draw) {
        obj_invalidate(o);
        o->ext_draw = s;
        obj_invalidate(o);
    }
}

// ---- the base class ----

static void base_event(const obj_class *, event *e)
{
    obj *o = e->current;
    // Events bubbled up from children get no default handling here.
    if (e->target != o)
        return; // bubbled from a child: nothing to do here
    switch (e->code) {
    case ev_draw_main: draw_obj_main(o, event_draw_ctx(e)); break;
    case ev_draw_post: draw_obj_post(o, event_draw_ctx(e)); break;
    case ev_cover_check: {
        cover_check_info *info = (cover_check_info *)e->param;
        // A result that is already masked is never downgraded.
        if (info->result == cover::masked)
            break;
        if (get_clip_corner(o) && get_radius(o) > 0) {
            info->result = cover::masked;
            break;
        }
        coord r = get_radius(o);
        area inner = o->coords;
        // A rounded object covers the area only away from its corners.
        coord cut = r >= radius_circle
                        ? (obj_width(o) < obj_height(o) ? obj_width(o) : obj_height(o)) / 2
                        : r;
        inner.x1 += cut;
        inner.x2 -= cut;
        bool hor_ok = area_inside(info->a, inner);
        inner = o->coords;
        inner.y1 += cut;
        inner.y2 -= cut;
        bool ver_ok = area_inside(info->a, inner);
        if (!(hor_ok || ver_ok) || get_bg_opa(o) < opa_cover || get_opa(o) < opa_cover ||
            get_bg_grad_dir(o) != grad_dir::none) {
            // A gradient alone does not prevent covering. Only partial opacity or a corner overlap
            // makes the result not_covered.
            if (get_bg_grad_dir(o) != grad_dir::none && (hor_ok || ver_ok) &&
                get_bg_opa(o) == opa_cover && get_opa(o) == opa_cover) {
                info->result = cover::covered;
                break;
            }
            info->result = cover::not_covered;
            break;
        }
        info->result = cover::covered;
        break;
    }
    case ev_ext_draw_size: {
        coord sw = get_shadow_width(o);
        if (sw > 0 && get_shadow_opa(o) > 0) {
            coord ox = get_shadow_ofs_x(o), oy = get_shadow_ofs_y(o);
            // Example: shadow width 10, spread 2 and offsets (-3, 5) give ofs 5 and s = 5 + 1 + 2
            // + 5 = 13.
            coord ofs = std::max(ox < 0 ? -ox : ox, oy < 0 ? -oy : oy);
            coord s = sw / 2 + 1 + std::max<coord>(get_shadow_spread(o), 0) + ofs;
            event_raise_ext_draw(e, s);
        }
        coord ow = get_outline_width(o);
        if (ow > 0 && get_outline_opa(o) > 0)
            event_raise_ext_draw(e, ow + get_outline_pad(o));
        break;
    }
    case ev_pressed: obj_set_state(o, state_pressed, true); break;
    case ev_released:
    case ev_press_lost: obj_set_state(o, state_pressed, false); break;
    case ev_clicked:
        if (o->flags & flag_checkable) {
            // Toggles checked on every click and always follows it with value_changed.
            obj_set_state(o, state_checked, !(o->state & state_checked));
            obj_send(o, ev_value_changed, nullptr);
        }
        break;
    case ev_focused: obj_set_state(o, state_focused, true); break;
    case ev_defocused:
        // Losing focus also ends keyboard focus and editing mode.
        obj_set_state(o, state_focused | state_focus_key | state_edited, false);
        break;
    default: break;
    }
}

} // namespace gui
