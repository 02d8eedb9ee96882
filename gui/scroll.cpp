/*
 * Keeps per-object scroll offsets and moves an object's children by them, driven three ways:
 * direct calls (obj_scroll_by, obj_scroll_to and friends), pointer drags (scroll_find_target, then
 * scroll_drag_begin, scroll_drag_move and scroll_drag_release, in that order), and momentum glides
 * stepped by one shared timer over the gliders list. Per-object settings and drag/glide state live
 * in a scroll_info that is allocated on first write and freed when the object is deleted. Scroll
 * animations are found and cancelled by the pair (object, anim_x_exec or anim_y_exec). update_busy
 * turns the union of dragging, gliding and animating into exactly one ev_scroll_begin and one
 * ev_scroll_end. Static initialisation installs the hooks that draw scrollbars, forget deleted
 * objects and pull content back after a layout.
 */
#include "gui/scroll.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gui/anim.h"
#include "gui/display.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/group.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/timer.h"

namespace gui {

namespace {

// Used in move_axis, where only a quarter of each finger movement past an end is applied and the
// remainder is carried to the next move.
constexpr int elastic_slowness = 4; // an elastic end gives way at a quarter of the finger's speed
// Velocity keeps 90% each step. For example, 2560 (10 px per step) becomes 2304 (9 px), and the
// glide ends once it falls below 256.
constexpr int glide_decay_pct = 10; // momentum lost per 16 ms step
constexpr int glide_edge_decay_pct = 50; // ... while past an elastic end
constexpr uint32_t glide_step_ms = 16;
constexpr coord scrollbar_min = 10;

struct scroll_info {
    scrollbar_mode sb_mode;
    uint8_t dir;
    bool dragging;
    bool gliding;
    bool busy; // between ev_scroll_begin and ev_scroll_end
    uint8_t glide_dir;
    // Same sign as the finger's movement: a positive value lowers the offset, moving content right
    // or down.
    int32_t vel;         // glide velocity, 1/256 px per step
    int32_t elastic_acc; // finger movement not yet applied past an elastic end
};

// Objects currently gliding; glide_tick steps every one of them. glide_last is the tick up to
// which whole steps have been consumed.
std::vector<obj *> gliders;
timer *glide_timer = nullptr;
uint32_t glide_last = 0;

// Never allocates; null means the object has never had scroll settings or a drag. Use info when
// the state must exist.
scroll_info *peek(const obj *o) { return (scroll_info *)o->scroll_state; }

scroll_info *info(obj *o)
{
    if (!o->scroll_state) {
        // The defaults here must match the fallbacks returned by obj_scrollbar_mode and
        // obj_scroll_dir for objects without state.
        scroll_info *s = new scroll_info {};
        s->sb_mode = scrollbar_mode::automatic;
        s->dir = dir_all;
        o->scroll_state = s;
    }
    return (scroll_info *)o->scroll_state;
}

// Declared early because animating and update_busy identify scroll animations by these function
// addresses.
void anim_x_exec(void *var, int32_t v);
void anim_y_exec(void *var, int32_t v);

bool animating(const obj *o)
{
    return anim_find((void *)o, anim_x_exec) || anim_find((void *)o, anim_y_exec);
}

// Sends begin or end when the object starts or stops moving.
void update_busy(obj *o)
{
    scroll_info *s = info(o);
    // Comparing with the stored busy flag means repeated calls send nothing unless the combined
    // state really flips.
    bool now = s->dragging || s->gliding || animating(o);
    if (now == s->busy)
        return;
    s->busy = now;
    if (now) {
        obj_set_state(o, state_scrolled, true);
        obj_send(o, ev_scroll_begin, nullptr);
    } else {
        obj_set_state(o, state_scrolled, false);
        obj_send(o, ev_scroll_end, nullptr);
    }
}

// Raw room on each side; may be negative when pulled past an end.
struct room {
    coord left, right, top, bottom;
};

room room_of(const obj *o)
{
    // The room to the left and top is the offset itself; right and bottom are measured from the
    // children.
    room r {o->scroll_x, 0, o->scroll_y, 0};
    area b;
    coord right_edge = o->coords.x2 - ((get_border_side(o) & side_right) ? get_border_width(o) : 0);
    coord bottom_edge =
        o->coords.y2 - ((get_border_side(o) & side_bottom) ? get_border_width(o) : 0);
    if (obj_children_bounds(o, &b)) {
        // The far edge of the children plus padding, minus the inner edge (the border counts only
        // on sides that have one). A positive result is content still hidden beyond that side.
        r.right = b.x2 + get_pad_right(o) - right_edge;
        r.bottom = b.y2 + get_pad_bottom(o) - bottom_edge;
    } else {
        r.right = r.bottom = -coord_max;
    }
    // The content is at least as large as the view.
    r.right = std::max(r.right, -o->scroll_x);
    r.bottom = std::max(r.bottom, -o->scroll_y);
    return r;
}

// Moves the content to the offsets; ev_scroll when something changed.
void set_offsets(obj *o, coord x, coord y, bool notify)
{
    coord dx = x - o->scroll_x, dy = y - o->scroll_y;
    if (dx == 0 && dy == 0)
        return;
    // Invalidated before and after, so both the old and the new content positions are redrawn.
    obj_invalidate(o);
    o->scroll_x = x;
    o->scroll_y = y;
    // The children move opposite to the offset. Raising scroll_x from 0 to 20 shifts them 20 px
    // left.
    obj_shift_children(o, -dx, -dy);
    obj_invalidate(o);
    if (notify)
        obj_send(o, ev_scroll, nullptr);
}

void anim_x_exec(void *var, int32_t v)
{
    obj *o = (obj *)var;
    set_offsets(o, v, o->scroll_y, true);
}
void anim_y_exec(void *var, int32_t v)
{
    obj *o = (obj *)var;
    set_offsets(o, o->scroll_x, v, true);
}

// Lets a finished animation send ev_scroll_end when nothing else keeps the object busy.
void anim_ready(anim *a) { update_busy((obj *)a->var); }

void end_glide(obj *o, scroll_info *s)
{
    // Sends no event; callers follow with settle or update_busy.
    s->gliding = false;
    gliders.erase(std::remove(gliders.begin(), gliders.end(), o), gliders.end());
}

// Stops what moves the offsets by itself: scroll animations and a momentum glide.
void stop_motion(obj *o, scroll_info *s)
{
    anim_cancel(o, anim_x_exec);
    anim_cancel(o, anim_y_exec);
    if (s->gliding)
        end_glide(o, s);
}

uint32_t anim_duration(const obj *o, coord from, coord to)
{
    display *d = obj_display(o);
    // Speed is half the display width, never below 100. anim_time_for turns it and the distance
    // into a duration, with 200 and 400 passed as bounds.
    uint32_t speed = (uint32_t)std::max<coord>(display_width(d) / 2, 100);
    return anim_time_for(speed, from, to, 200, 400);
}

void start_anim(obj *o, bool hor, coord from, coord to)
{
    anim a;
    anim_init(&a);
    a.var = o;
    a.exec = hor ? anim_x_exec : anim_y_exec;
    a.from = from;
    a.to = to;
    a.duration = anim_duration(o, from, to);
    a.path = path_ease_out;
    a.ready = anim_ready;
    anim_run(&a);
}

// The largest offset: the current one plus the room still to the right. For example, scroll_x 50
// and right 120 give 170. It is never below 0.
coord max_x(const obj *o) { return std::max<coord>(0, o->scroll_x + room_of(o).right); }
coord max_y(const obj *o) { return std::max<coord>(0, o->scroll_y + room_of(o).bottom); }

// Target offsets of animations in flight (or the current offsets).
coord target_x(const obj *o)
{
    anim *a = anim_find((void *)o, anim_x_exec);
    // Animated scroll_by calls start from here, so they add up. With an animation heading from 0
    // to 100, a further scroll_by with dx -50 aims at 150.
    return a ? a->to : o->scroll_x;
}
coord target_y(const obj *o)
{
    anim *a = anim_find((void *)o, anim_y_exec);
    return a ? a->to : o->scroll_y;
}

void move_to(obj *o, coord x, coord y, bool animate)
{
    scroll_info *s = info(o);
    // A glide is ended first in both branches, so it cannot fight the new position.
    if (s->gliding)
        end_glide(o, s);
    if (!animate) {
        anim_cancel(o, anim_x_exec);
        anim_cancel(o, anim_y_exec);
        set_offsets(o, x, y, true);
        update_busy(o);
        return;
    }
    // An axis already at its goal gets its animation cancelled rather than restarted with zero
    // distance.
    if (x != o->scroll_x)
        start_anim(o, true, o->scroll_x, x);
    else
        anim_cancel(o, anim_x_exec);
    if (y != o->scroll_y)
        start_anim(o, false, o->scroll_y, y);
    else
        anim_cancel(o, anim_y_exec);
    update_busy(o);
}

// After a drag or a glide: past an end, spring back (elastic) or snap back (not elastic).
void settle(obj *o)
{
    // Out-of-range offsets only arise past an elastic end or after the content shrank.
    coord x = std::clamp(o->scroll_x, 0, max_x(o));
    coord y = std::clamp(o->scroll_y, 0, max_y(o));
    if (x != o->scroll_x || y != o->scroll_y)
        move_to(o, x, y, (o->flags & flag_scroll_elastic) != 0);
    else
        update_busy(o);
}

// One axis of a drag or glide step: returns the distance actually moved (content movement).
coord move_axis(obj *o, coord delta, bool hor)
{
    scroll_info *s = info(o);
    coord cur = hor ? o->scroll_x : o->scroll_y;
    coord hi = hor ? max_x(o) : max_y(o);
    coord next;
    // Delta is the finger's movement; a positive delta at offset 0 or below pushes further before
    // the start.
    bool past_start = cur <= 0 && delta > 0;
    bool past_end = cur >= hi && delta < 0;
    if (o->flags & flag_scroll_elastic) {
        if (past_start || past_end) {
            s->elastic_acc += delta;
            // Integer division carries the remainder. For example, deltas of 10 and 10 give steps
            // 2 then 3 (acc 10, left 2; then 12, left 0). A delta of -10 gives step -2.
            coord step = s->elastic_acc / elastic_slowness;
            s->elastic_acc -= step * elastic_slowness;
            delta = step;
        } else {
            s->elastic_acc = 0;
        }
        // Only an end already reached is slowed. A delta that crosses an end from inside is
        // applied in full in this step.
        next = cur - delta;
    } else {
        // Without elasticity the offset stops exactly at 0 or hi, and move_axis returns 0 once it
        // is there.
        next = std::clamp(cur - delta, 0, hi);
    }
    if (next == cur)
        return 0;
    if (hor)
        set_offsets(o, next, o->scroll_y, true);
    else
        set_offsets(o, o->scroll_x, next, true);
    return cur - next;
}

void glide_tick(timer *)
{
    uint32_t now = tick_now();
    // Time is counted in whole 16 ms steps and glide_last advances only by those, so the rest
    // carries over. For example, 40 ms elapsed gives 2 steps, and 8 ms is kept.
    uint32_t steps = (now - glide_last) / glide_step_ms;
    if (steps == 0)
        return;
    glide_last += steps * glide_step_ms;
    // glide_last has already moved past every step, so after a long stall only 64 are run and the
    // others are dropped.
    if (steps > 64)
        steps = 64;
    for (uint32_t k = 0; k < steps && !gliders.empty(); k++) {
        // Iterates over a copy because end_glide erases from gliders. Entries removed earlier in
        // the same pass are skipped by the find below.
        std::vector<obj *> list = gliders;
        for (obj *o : list) {
            if (std::find(gliders.begin(), gliders.end(), o) == gliders.end())
                continue;
            scroll_info *s = info(o);
            bool hor = s->glide_dir == dir_hor;
            coord hi = hor ? max_x(o) : max_y(o);
            coord cur = hor ? o->scroll_x : o->scroll_y;
            bool past = cur < 0 || cur > hi;
            // Past an end, half the velocity is lost each step. For example, 2560 becomes 1280
            // there, against 2304 inside the range.
            s->vel = s->vel * (100 - (past ? glide_edge_decay_pct : glide_decay_pct)) / 100;
            coord d = s->vel / 256;
            bool stop = std::abs(s->vel) < 256;
            if (!stop) {
                if (o->flags & flag_scroll_elastic) {
                    // Elastic glides run freely past the ends; only the stronger decay and the
                    // settle afterwards bring them back.
                    coord next = cur - d;
                    if (hor)
                        set_offsets(o, next, o->scroll_y, true);
                    else
                        set_offsets(o, o->scroll_x, next, true);
                } else if (move_axis(o, d, hor) == 0) {
                    stop = true; // ran into an end
                }
            }
            if (stop) {
                end_glide(o, s);
                // settle either animates back into range, keeping the object busy, or ends with
                // update_busy, which sends ev_scroll_end.
                settle(o);
            }
        }
    }
    if (gliders.empty() && glide_timer)
        timer_pause(glide_timer);
}

void forget(obj *o)
{
    gliders.erase(std::remove(gliders.begin(), gliders.end(), o), gliders.end());
    delete peek(o);
    o->scroll_state = nullptr;
}

void on_delete(obj *o)
{
    group_remove(o);
    if (o->scroll_state)
        forget(o);
}

// A layout that shrank the content pulls a scrolled object back to its end (no animation).
void on_layout(obj *o)
{
    scroll_info *s = peek(o);
    if (s && (s->dragging || s->gliding))
        return;
    // Drags, glides and animations settle by themselves. With both offsets at or below 0 there is
    // nothing a smaller content could leave beyond the end.
    if (animating(o) || (o->scroll_x <= 0 && o->scroll_y <= 0))
        return;
    coord x = std::min(o->scroll_x, max_x(o));
    coord y = std::min(o->scroll_y, max_y(o));
    // Offsets are only lowered, to the new maximum and not below 0, and no ev_scroll is sent.
    set_offsets(o, std::max<coord>(x, 0), std::max<coord>(y, 0), false);
}

void draw_bars(obj *o, draw_ctx *ctx)
{
    area h, v;
    bool hon, von;
    if (!obj_scrollbar_areas(o, &h, &hon, &v, &von))
        return;
    rect_paint p;
    obj_rect_paint(o, part_scrollbar, &p);
    // When neither background nor border would paint, the bars are not drawn.
    if (p.bg_opa == 0 && p.border_width == 0)
        return;
    if (hon)
        draw_rect(ctx, &p, h);
    if (von)
        draw_rect(ctx, &p, v);
}

// The hooks are set when this module is linked in (every backend's input device uses it).
struct installer {
    // Runs during static initialisation of this translation unit.
    installer()
    {
        hooks.draw_scrollbars = draw_bars;
        hooks.object_deleting = on_delete;
        hooks.layout_done = on_layout;
    }
};
installer install_hooks;

} // namespace

void obj_set_scrollbar_mode(obj *o, scrollbar_mode m)
{
    // info allocates state on the first call; the invalidation redraws the bars in the new mode.
    if (!o || info(o)->sb_mode == m)
        return;
    info(o)->sb_mode = m;
    obj_invalidate(o);
}
scrollbar_mode obj_scrollbar_mode(const obj *o)
{
    return o && peek(o) ? peek(o)->sb_mode : scrollbar_mode::automatic;
}
void obj_set_scroll_dir(obj *o, uint8_t dir)
{
    if (o)
        info(o)->dir = dir;
}
uint8_t obj_scroll_dir(const obj *o) { return o && peek(o) ? peek(o)->dir : (uint8_t)dir_all; }

coord obj_scroll_left(obj *o)
{
    // Lays the object out first, so the children's bounds behind room_of are current.
    obj_update_layout(o);
    return room_of(o).left;
}
coord obj_scroll_right(obj *o)
{
    obj_update_layout(o);
    return room_of(o).right;
}
coord obj_scroll_top(obj *o)
{
    obj_update_layout(o);
    return room_of(o).top;
}
coord obj_scroll_bottom(obj *o)
{
    obj_update_layout(o);
    return room_of(o).bottom;
}

void obj_scroll_by(obj *o, coord dx, coord dy, bool animate)
{
    if (!o || (dx == 0 && dy == 0))
        return;
    obj_update_layout(o);
    // Animated calls start from the running animation's goal, so quick repeated calls accumulate
    // instead of restarting from the current position.
    coord x = animate ? target_x(o) : o->scroll_x;
    coord y = animate ? target_y(o) : o->scroll_y;
    move_to(o, x - dx, y - dy, animate);
}

void obj_scroll_by_bounded(obj *o, coord dx, coord dy, bool animate)
{
    if (!o)
        return;
    obj_update_layout(o);
    coord x = animate ? target_x(o) : o->scroll_x;
    coord y = animate ? target_y(o) : o->scroll_y;
    // Even with zero deltas this clamps, which brings an offset past an end back into range.
    move_to(o, std::clamp(x - dx, 0, max_x(o)), std::clamp(y - dy, 0, max_y(o)), animate);
}

void obj_scroll_to(obj *o, coord x, coord y, bool animate)
{
    if (!o)
        return;
    obj_update_layout(o);
    move_to(o, std::clamp(x, 0, max_x(o)), std::clamp(y, 0, max_y(o)), animate);
}

void obj_scroll_to_x(obj *o, coord x, bool animate)
{
    // The other axis gets its animation goal, so it still ends where it was headed.
    if (o)
        obj_scroll_to(o, x, target_y(o), animate);
}
void obj_scroll_to_y(obj *o, coord y, bool animate)
{
    if (o)
        obj_scroll_to(o, target_x(o), y, animate);
}

void obj_scroll_to_view(obj *child, bool animate)
{
    if (!child)
        return;
    obj_update_layout(child);
    obj *p = child->parent;
    // The nearest ancestor with flag_scrollable is scrolled; the others are passed over whatever
    // their flags.
    while (p && !(p->flags & flag_scrollable))
        p = p->parent;
    if (!p)
        return;
    // The child with p's padding around it must fit inside p's border, so that the first and
    // last children bring the padding into view too (and the end is really reached).
    area view = p->coords;
    uint8_t sides = get_border_side(p);
    coord bw = get_border_width(p);
    if (sides & side_left)
        view.x1 += bw;
    if (sides & side_right)
        view.x2 -= bw;
    if (sides & side_top)
        view.y1 += bw;
    if (sides & side_bottom)
        view.y2 -= bw;
    coord dx = 0, dy = 0;
    // Where the child will be once running animations of p have finished.
    coord ax = target_x(p) - p->scroll_x, ay = target_y(p) - p->scroll_y;
    area at = child->coords;
    area_move(&at, -ax, -ay);
    at.x1 -= get_pad_left(p);
    at.x2 += get_pad_right(p);
    at.y1 -= get_pad_top(p);
    at.y2 += get_pad_bottom(p);
    // Too wide, or cut off at the start: align the start edges. Otherwise align the ends. For
    // example, view 0..199 and child 150..249 give dx -50, which raises the offset by 50.
    if (area_width(at) > area_width(view) || at.x1 < view.x1)
        dx = view.x1 - at.x1;
    else if (at.x2 > view.x2)
        dx = view.x2 - at.x2;
    if (area_height(at) > area_height(view) || at.y1 < view.y1)
        dy = view.y1 - at.y1;
    else if (at.y2 > view.y2)
        dy = view.y2 - at.y2;
    uint8_t dirs = obj_scroll_dir(p);
    if (!(dirs & dir_hor))
        dx = 0;
    if (!(dirs & dir_ver))
        dy = 0;
    if (dx || dy)
        obj_scroll_by_bounded(p, dx, dy, animate);
}

void obj_scroll_to_view_recursive(obj *child, bool animate)
{
    // Goes from the child outward; each call scrolls the nearest scrollable ancestor of that
    // level.
    for (obj *c = child; c && c->parent; c = c->parent)
        obj_scroll_to_view(c, animate);
}

bool obj_is_scrolling(const obj *o)
{
    const scroll_info *s = o ? peek(o) : nullptr;
    // Uses peek, so asking never allocates state.
    return s && (s->dragging || s->gliding || animating(o));
}

void obj_scroll_stop(obj *o)
{
    if (!o || !peek(o))
        return;
    scroll_info *s = info(o);
    stop_motion(o, s);
    // Sends ev_scroll_end if a glide or animation had kept the object busy.
    update_busy(o);
}

namespace {

// Along one axis: the track lo..hi becomes the bar for a view of the given length with
// `before` and `after` of content beyond its ends (negative: pulled past that end).
void place_bar(coord *lo, coord *hi, coord view, coord before, coord after)
{
    // Track length is inclusive, since both ends are pixels of the bar.
    coord track = *hi - *lo + 1;
    coord content = view + std::max<coord>(before, 0) + std::max<coord>(after, 0);
    // The bar is scaled by view/content and is at least scrollbar_min long. For example, track
    // 100, view 200, before 100 and after 300 give content 600 and len 33.
    coord len = std::max<coord>((coord)((int64_t)track * view / std::max<coord>(content, 1)),
                                scrollbar_min);
    coord range = content - view;
    // With nothing to scroll, or no room to move, the track is left unchanged and the bar fills
    // it.
    if (range <= 0 || track <= len)
        return;
    *lo += (coord)((int64_t)(track - len) * std::clamp<coord>(before, 0, range) / range);
    *hi = *lo + len - 1;
    // Pulled past an end: the bar shrinks against that end.
    if (before < 0)
        *hi = std::max(*lo + scrollbar_min - 1, *hi + before);
    if (after < 0)
        *lo = std::min(*hi - scrollbar_min + 1, *lo - after);
}

} // namespace

bool obj_scrollbar_areas(obj *o, area *hor, bool *hor_on, area *ver, bool *ver_on)
{
    *hor_on = *ver_on = false;
    scrollbar_mode m = obj_scrollbar_mode(o);
    if (m == scrollbar_mode::off)
        return false;
    room r = room_of(o);
    uint8_t dirs = obj_scroll_dir(o);
    bool scrolling = obj_is_scrolling(o);
    // A side counts as needing a bar only with positive room; pulled-past (negative) room does
    // not.
    bool ver_need = r.top > 0 || r.bottom > 0, hor_need = r.left > 0 || r.right > 0;
    auto shown = [&](bool need) {
        switch (m) {
        case scrollbar_mode::on: return true;
        case scrollbar_mode::automatic: return need;
        case scrollbar_mode::active: return need && scrolling;
        default: return false;
        }
    };
    bool vdraw = (dirs & dir_ver) && shown(ver_need);
    bool hdraw = (dirs & dir_hor) && shown(hor_need);
    if (!vdraw && !hdraw)
        return false;

    // The part's width when a style sets one (the class's default width means none did).
    coord thick = get_width(o, part_scrollbar);
    // A width that is unset, special or equal to the class default falls back to 4 px.
    if (thick <= 0 || (thick & coord_special) || thick == style_prop_default(o, prop_width).num)
        thick = 4;
    coord side_v = get_pad_right(o, part_scrollbar), end_v = get_pad_top(o, part_scrollbar);
    coord side_h = get_pad_bottom(o, part_scrollbar), end_h = get_pad_left(o, part_scrollbar);
    const area &c = o->coords;
    coord w = area_width(c), h = area_height(c);
    coord hor_req = hdraw ? thick + side_h : 0;
    coord ver_req = vdraw ? thick + side_v : 0;

    if (vdraw) {
        // pad_right of the part is the gap from the object's right edge and pad_top the gap at
        // both ends. The bar stops above the horizontal one's space so they never overlap.
        area a {c.x2 - side_v - thick + 1, c.y1 + end_v, c.x2 - side_v, c.y2 - end_v - hor_req};
        place_bar(&a.y1, &a.y2, h, r.top, r.bottom);
        *ver = a;
        *ver_on = area_valid(a);
    }
    if (hdraw) {
        // The horizontal bar ends short of the vertical bar's space by ver_req.
        area a {c.x1 + end_h, c.y2 - side_h - thick + 1, c.x2 - end_h - ver_req, c.y2 - side_h};
        place_bar(&a.x1, &a.x2, w, r.left, r.right);
        *hor = a;
        *hor_on = area_valid(a);
    }
    return *hor_on || *ver_on;
}

// ---- pointer support ----

obj *scroll_find_target(obj *pressed, point sum, uint8_t *dir)
{
    // The larger component picks the axis; a tie counts as vertical.
    bool hor = std::abs(sum.x) > std::abs(sum.y);
    obj *candidate = nullptr;
    uint8_t cand_dir = dir_none;
    for (obj *o = pressed; o; o = o->parent) {
        uint32_t chain = hor ? flag_scroll_chain_hor : flag_scroll_chain_ver;
        // A non-scrollable object is passed through only when it chains on this axis; otherwise
        // the search ends.
        if (!(o->flags & flag_scrollable)) {
            if (!(o->flags & chain))
                break;
            continue;
        }
        uint8_t dirs = obj_scroll_dir(o);
        room r = room_of(o);
        // Finger moving right reveals the left side, and so on.
        bool want_left = hor && sum.x > 0 && (dirs & dir_left);
        bool want_right = hor && sum.x < 0 && (dirs & dir_right);
        bool want_up = !hor && sum.y > 0 && (dirs & dir_top);
        bool want_down = !hor && sum.y < 0 && (dirs & dir_bottom);
        // Scrollable on this axis at all: a candidate (an elastic end can at least give way).
        if (hor && (want_left || want_right) && (r.left > 0 || r.right > 0)) {
            candidate = o;
            cand_dir = dir_hor;
        }
        if (!hor && (want_up || want_down) && (r.top > 0 || r.bottom > 0)) {
            candidate = o;
            cand_dir = dir_ver;
        }
        // Really has room in the dragged direction: take it.
        if ((want_left && r.left > 0) || (want_right && r.right > 0) || (want_up && r.top > 0) ||
            (want_down && r.bottom > 0)) {
            *dir = hor ? dir_hor : dir_ver;
            return o;
        }
        if (!(o->flags & chain))
            break;
    }
    *dir = cand_dir;
    return candidate;
}

void scroll_drag_begin(obj *o)
{
    scroll_info *s = info(o);
    // The finger takes over from any animation or glide at the current position.
    stop_motion(o, s);
    s->dragging = true;
    s->elastic_acc = 0;
    update_busy(o);
}

void scroll_drag_move(obj *o, point motion, uint8_t dir)
{
    // Only motion along the axis chosen by scroll_find_target is applied.
    if (dir == dir_hor && motion.x)
        move_axis(o, motion.x, true);
    if (dir == dir_ver && motion.y)
        move_axis(o, motion.y, false);
}

void scroll_drag_release(obj *o, point velocity, uint8_t dir)
{
    scroll_info *s = info(o);
    s->dragging = false;
    int32_t v = dir == dir_hor ? velocity.x : velocity.y;
    // A glide needs momentum and at least one pixel per step; slower releases settle at once.
    if ((o->flags & flag_scroll_momentum) && std::abs(v) >= 256) {
        s->gliding = true;
        s->glide_dir = dir;
        s->vel = v;
        // Guards against a duplicate entry, which would step the same object twice per tick.
        if (std::find(gliders.begin(), gliders.end(), o) == gliders.end())
            gliders.push_back(o);
        if (!glide_timer)
            glide_timer = timer_add(glide_tick, glide_step_ms / 2, nullptr);
        if (gliders.size() == 1)
            glide_last = tick_now();
        timer_resume(glide_timer);
        // gliding stays true, so the object stays busy and ev_scroll_end waits for the glide to
        // finish.
        return;
    }
    settle(o);
}

} // namespace gui
