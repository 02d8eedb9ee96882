/*
 * Keeps one record per input device and turns its raw reads into object events. Each device gets a
 * timer at creation that calls read_one. read_one runs the read callback, possibly several times
 * in a row, and passes each result to the pointer, keypad or encoder state machine. The pointer
 * path hit-tests the layers, follows a press through slide-off, drag-to-scroll and long press, and
 * clicks on release; the keypad and encoder paths act on the focused object of the device's group.
 * The module-level device list lets indev_forget clear an object from every device, and active
 * names the device being read.
 */
#include "gui/indev.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "gui/display.h"
#include "gui/event.h"
#include "gui/group.h"
#include "gui/internal.h"
#include "gui/scroll.h"
#include "gui/timer.h"

namespace gui {

struct indev {
    indev_type type;
    indev_read_cb read;
    void *user;
    indev_config cfg;
    display *disp;
    timer *tmr;
    group *grp;
    // pointer
    point pos, prev_pos, motion;
    bool down;    // pressed at the last read
    obj *act;     // object being pressed
    bool lost;    // the press was lost (slid off, or turned into a scroll): no click
    bool stopped; // indev_stop_press: no clicks, no long press, no scrolling for this press
    uint32_t press_time, repeat_time;
    bool long_sent;
    point scroll_sum; // drag since the press, until a scroll starts
    obj *scroll_obj;  // the object this press scrolls
    uint8_t scroll_dir;
    point vel;          // drag velocity, 1/256 px per read
    obj *click_focused; // focused by a click, outside any group
    // keypad and encoder
    uint32_t key; // key held down (0: none)
    bool key_down;
};

namespace {
std::vector<indev *> devices;
indev *active = nullptr;

void read_one(indev *d);
void read_timer(timer *t) { read_one((indev *)timer_user_data(t)); }

// Hit-tests the system layer, then the top layer, then the active screen. The first hit wins, so
// objects on higher layers catch the press. A device with no display uses the default one.
obj *search(indev *d, point p)
{
    display *disp = d->disp ? d->disp : display_default();
    obj *roots[3] = {layer_sys(disp), layer_top(disp), screen_active(disp)};
    for (obj *r : roots) {
        if (!r)
            continue;
        obj *o = obj_find_at(r, p);
        if (o)
            return o;
    }
    return nullptr;
}

void click_focus(indev *d, obj *o)
{
    if (!(o->flags & flag_click_focusable))
        return;
    if (o->focus_group) {
        group_focus(o);
        return;
    }
    // Only objects outside any group are tracked here, one per device.
    if (d->click_focused == o)
        return;
    obj *old = d->click_focused;
    d->click_focused = o;
    if (old)
        obj_send(old, ev_defocused, nullptr);
    // Checks again after ev_defocused, because its handler may have changed or cleared
    // click_focused.
    if (d->click_focused == o)
        obj_send(o, ev_focused, nullptr);
}

// Every per-press field is reset even when nothing is hit, so a press on empty space carries no
// state over from the previous press.
void new_press(indev *d)
{
    d->act = search(d, d->pos);
    d->lost = false;
    d->stopped = false;
    d->long_sent = false;
    d->press_time = tick_now();
    d->scroll_sum = point {0, 0};
    d->scroll_obj = nullptr;
    d->vel = point {0, 0};
    obj *o = d->act;
    if (!o)
        return;
    // A touch catches content that is still gliding or animating.
    for (obj *p = o; p; p = p->parent)
        if (obj_is_scrolling(p))
            obj_scroll_stop(p);
    obj_send(o, ev_pressed, nullptr);
}

void pointer_pressed(indev *d)
{
    if (!d->down) {
        new_press(d);
        return;
    }
    if (d->scroll_obj) {
        // Smooths the velocity, in 1/256 px, by averaging it with the newest motion. Starting from
        // 0, a motion of 4 gives 512, and another 4 gives 768.
        d->vel.x = (d->vel.x + d->motion.x * 256) / 2;
        d->vel.y = (d->vel.y + d->motion.y * 256) / 2;
        scroll_drag_move(d->scroll_obj, d->motion, d->scroll_dir);
        return;
    }
    obj *o = d->act;
    if (!o)
        return;
    if (!d->lost && !(o->flags & flag_press_lock) && !obj_hit(o, d->pos)) {
        // Slid off: the press is lost. A press-locked object keeps it and follows the pointer.
        d->lost = true;
        d->act = nullptr;
        obj_send(o, ev_press_lost, nullptr);
        return;
    }
    // Handling for this read ends if obj_send returns false, or if act changed during the handler,
    // as indev_forget does.
    if (!obj_send(o, ev_pressing, nullptr) || d->act != o)
        return;
    if (d->stopped)
        return;
    // With the default limit of 10, moves of 4 px per read cross it on the third read (12 > 10).
    d->scroll_sum.x += d->motion.x;
    d->scroll_sum.y += d->motion.y;
    coord lim = d->cfg.scroll_limit;
    if (std::abs(d->scroll_sum.x) > lim || std::abs(d->scroll_sum.y) > lim) {
        uint8_t dir = dir_none;
        obj *t = scroll_find_target(o, d->scroll_sum, &dir);
        if (t) {
            d->scroll_obj = t;
            d->scroll_dir = dir;
            // Seeds the velocity with this motion alone, without averaging.
            d->vel = point {d->motion.x * 256, d->motion.y * 256};
            if (!d->lost) {
                d->lost = true;
                if (!obj_send(o, ev_press_lost, nullptr))
                    return;
            }
            // The ev_press_lost handler may have cleared the scroll object through indev_forget.
            if (!d->scroll_obj)
                return;
            scroll_drag_begin(t);
            if (d->scroll_obj)
                scroll_drag_move(t, d->scroll_sum, dir);
            return;
        }
    }
    if (d->lost)
        return;
    // The first long press comes long_press_ms after the press, then one repeat every
    // long_press_repeat_ms.
    if (!d->long_sent && tick_since(d->press_time) >= d->cfg.long_press_ms) {
        d->long_sent = true;
        d->repeat_time = tick_now();
        obj_send(o, ev_long_pressed, nullptr);
    } else if (d->long_sent && tick_since(d->repeat_time) >= d->cfg.long_press_repeat_ms) {
        d->repeat_time = tick_now();
        obj_send(o, ev_long_pressed_repeat, nullptr);
    }
}

void pointer_released(indev *d)
{
    // act is cleared before any event is sent, so handlers see no pressed object.
    obj *o = d->act;
    d->act = nullptr;
    if (d->scroll_obj) {
        obj *s = d->scroll_obj;
        d->scroll_obj = nullptr;
        scroll_drag_release(s, d->vel, d->scroll_dir);
    }
    if (!o)
        return;
    // Decided before ev_released is sent. A press-locked object released outside gets ev_released
    // but no click.
    bool clicks = !d->lost && !d->stopped && obj_hit(o, d->pos);
    if (!obj_send(o, ev_released, nullptr) || !clicks)
        return;
    // After a long press, ev_short_clicked is skipped but ev_clicked still follows.
    if (!d->long_sent && !obj_send(o, ev_short_clicked, nullptr))
        return;
    if (!obj_send(o, ev_clicked, nullptr))
        return;
    click_focus(d, o);
}

// Keypad: next/prev move the focus, enter presses and clicks the focused object, escape
// cancels, every other key goes to the focused object. Held keys repeat after the long-press time.
void key_action(indev *d, uint32_t key, bool repeat)
{
    group *g = d->grp;
    obj *f = group_focused(g);
    switch (key) {
    case key_next:
        group_set_editing(g, false);
        group_focus_next(g);
        break;
    case key_prev:
        group_set_editing(g, false);
        group_focus_prev(g);
        break;
    case key_enter:
        if (!f)
            break;
        // ev_pressed follows only if the focused object's ev_key handler returns true.
        if (!repeat) {
            if (!obj_send(f, ev_key, &key))
                break;
            obj_send(f, ev_pressed, nullptr);
        }
        break;
    case key_esc:
        if (f && !repeat)
            obj_send(f, ev_cancel, nullptr);
        break;
    default: group_send_key(g, key); break;
    }
}

void keypad_proc(indev *d, const indev_data &data)
{
    group *g = d->grp;
    // First read with the key down: records the key and acts on it once.
    if (data.pressed && !d->key_down) {
        d->key_down = true;
        d->key = data.key;
        d->long_sent = false;
        d->stopped = false;
        d->press_time = tick_now();
        key_action(d, d->key, false);
        return;
    }
    if (data.pressed) {
        obj *f = group_focused(g);
        // The first repeat waits long_press_ms from the press, and later ones wait
        // long_press_repeat_ms from the previous repeat.
        bool due = !d->long_sent ? tick_since(d->press_time) >= d->cfg.long_press_ms
                                 : tick_since(d->repeat_time) >= d->cfg.long_press_repeat_ms;
        if (!due)
            return;
        bool first = !d->long_sent;
        d->long_sent = true;
        d->repeat_time = tick_now();
        // A held enter gives long-press events, while any other held key repeats its action; for
        // example, key_next keeps moving the focus.
        if (d->key == key_enter) {
            if (f)
                obj_send(f, first ? ev_long_pressed : ev_long_pressed_repeat, nullptr);
        } else {
            key_action(d, d->key, true);
        }
        return;
    }
    if (!d->key_down)
        return;
    d->key_down = false;
    // Only enter produces release and click events; other keys end without events.
    if (d->key != key_enter)
        return;
    obj *f = group_focused(g);
    if (!f)
        return;
    if (!obj_send(f, ev_released, nullptr) || d->stopped)
        return;
    if (!d->long_sent && !obj_send(f, ev_short_clicked, nullptr))
        return;
    obj_send(f, ev_clicked, nullptr);
}

// Encoder: turns move the focus, or in editing mode become key_left / key_right for the
// focused object. The button clicks; on an editable object it enters editing mode, and a long
// press leaves it again (when there is somewhere else to go).
void encoder_proc(indev *d, const indev_data &data)
{
    group *g = d->grp;
    int32_t diff = data.enc_diff;
    // Each step is applied separately, capped at 64 per read. A diff of -3 outside editing moves
    // the focus back three times.
    for (int32_t i = 0; i < std::abs(diff) && i < 64; i++) {
        if (group_editing(g))
            group_send_key(g, diff < 0 ? key_left : key_right);
        else if (diff < 0)
            group_focus_prev(g);
        else
            group_focus_next(g);
    }
    obj *f = group_focused(g);
    // Read after the turns, so the button acts on the object they focused.
    bool editable = f && f->cls && f->cls->editable;
    if (data.pressed && !d->key_down) {
        d->key_down = true;
        d->long_sent = false;
        d->stopped = false;
        d->press_time = tick_now();
        if (f)
            obj_send(f, ev_pressed, nullptr);
        return;
    }
    if (data.pressed) {
        if (d->long_sent || tick_since(d->press_time) < d->cfg.long_press_ms)
            return;
        d->long_sent = true;
        // A long press toggles editing only for an editable object in a group of more than one;
        // otherwise the focused object gets ev_long_pressed.
        if (editable && group_count(g) > 1)
            group_set_editing(g, !group_editing(g));
        else if (f)
            obj_send(f, ev_long_pressed, nullptr);
        return;
    }
    if (!d->key_down)
        return;
    d->key_down = false;
    if (!f)
        return;
    // After a long press, the release sends only ev_released.
    if (!obj_send(f, ev_released, nullptr) || d->long_sent)
        return;
    // The first click on an editable object enters editing mode instead of clicking.
    if (editable && !group_editing(g)) {
        group_set_editing(g, true);
        return;
    }
    uint32_t k = key_enter;
    // In editing mode, enter is offered as ev_key first; a false return or a stopped press cancels
    // the click.
    if (group_editing(g) && (!obj_send(f, ev_key, &k) || d->stopped))
        return;
    if (!obj_send(f, ev_short_clicked, nullptr))
        return;
    obj_send(f, ev_clicked, nullptr);
}

void read_one(indev *d)
{
    // Saves and restores the active device, so a nested read leaves it as it was.
    indev *keep = active;
    active = d;
    // Caps the reads at 64 per call even if the callback keeps setting more.
    for (int guard = 0; guard < 64; guard++) {
        indev_data data {};
        // Prefilled with the last position and key, so a callback that reports only the pressed
        // state keeps them.
        data.pos = d->pos;
        data.key = d->key;
        d->read(d, &data);
        if (d->type == indev_type::pointer) {
            d->prev_pos = d->pos;
            d->pos = data.pos;
            d->motion = point {d->pos.x - d->prev_pos.x, d->pos.y - d->prev_pos.y};
            if (data.pressed)
                pointer_pressed(d);
            else if (d->down)
                pointer_released(d);
            // Updated after dispatch, so pointer_pressed and pointer_released can see the previous
            // read's state.
            d->down = data.pressed;
        } else if (d->type == indev_type::keypad) {
            keypad_proc(d, data);
        } else {
            encoder_proc(d, data);
        }
        if (!data.more)
            break;
    }
    active = keep;
}
} // namespace

indev *indev_new(indev_type type, indev_read_cb read, void *user_data)
{
    if (!read)
        return nullptr;
    indev *d = new indev {};
    d->type = type;
    d->read = read;
    d->user = user_data;
    // Long press 400 ms, repeat 100 ms, scroll limit 10 px, a read every 16 ms.
    d->cfg = indev_config {400, 100, 10, 16};
    d->tmr = timer_add(read_timer, d->cfg.read_period_ms, d);
    devices.push_back(d);
    return d;
}

void indev_delete(indev *d)
{
    if (!d)
        return;
    timer_remove(d->tmr);
    for (size_t i = 0; i < devices.size(); i++)
        if (devices[i] == d) {
            devices.erase(devices.begin() + (long)i);
            break;
        }
    // Stops indev_active from returning the deleted device.
    if (active == d)
        active = nullptr;
    delete d;
}

void *indev_user_data(const indev *d) { return d ? d->user : nullptr; }
indev_type indev_kind(const indev *d) { return d->type; }
indev_config *indev_settings(indev *d) { return d ? &d->cfg : nullptr; }
void indev_set_display(indev *d, display *disp)
{
    if (d)
        d->disp = disp;
}
indev *indev_active() { return active; }
point indev_point(const indev *d) { return d ? d->pos : point {0, 0}; }
point indev_motion(const indev *d) { return d ? d->motion : point {0, 0}; }
obj *indev_pressed_obj(const indev *d) { return d ? d->act : nullptr; }
obj *indev_scroll_obj(const indev *d) { return d ? d->scroll_obj : nullptr; }
void indev_stop_press(indev *d)
{
    if (d)
        d->stopped = true;
}
void indev_set_group(indev *d, group *g)
{
    if (d)
        d->grp = g;
}
group *indev_group(const indev *d) { return d ? d->grp : nullptr; }

void indev_release_obj(obj *o) { indev_forget(o); }

// Clears every device's references to o. A pressed object is also marked lost, so its release
// produces no click.
void indev_forget(obj *o)
{
    for (indev *d : devices) {
        if (d->act == o) {
            d->act = nullptr;
            d->lost = true;
        }
        if (d->scroll_obj == o) {
            d->scroll_obj = nullptr;
            // Hidden mid-drag: let it come to rest (a deleted one needs nothing).
            if (!o->deleting)
                scroll_drag_release(o, point {0, 0}, d->scroll_dir);
        }
        if (d->click_focused == o)
            d->click_focused = nullptr;
    }
}

void indev_read_all()
{
    for (size_t i = 0; i < devices.size(); i++)
        read_one(devices[i]);
}

void indev_read(indev *d)
{
    if (d)
        read_one(d);
}

indev *indev_first(indev_type type)
{
    for (indev *d : devices)
        if (d->type == type)
            return d;
    return nullptr;
}

// Ignores the event and returns whichever device is currently being read.
indev *event_indev(const event *) { return active; }

} // namespace gui
