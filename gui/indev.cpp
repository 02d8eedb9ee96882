#include "gui/indev.h"

#include <cstddef>
#include <vector>

#include "gui/display.h"
#include "gui/event.h"
#include "gui/internal.h"
#include "gui/timer.h"

namespace gui {

struct indev {
    indev_type type;
    indev_read_cb read;
    void* user;
    indev_config cfg;
    display* disp;
    timer* tmr;
    group* grp;
    // pointer
    point pos, prev_pos, motion;
    bool down;          // pressed at the last read
    obj* act;           // object being pressed
    bool act_gone;      // the pressed object was deleted or hidden during the press
    uint32_t press_time, repeat_time;
    bool long_sent;
    bool stopped;       // indev_stop_press: no clicks for this press
};

void indev_read_one(indev* d);

namespace {
std::vector<indev*> devices;
indev* active = nullptr;

void read_timer(timer* t) {
    indev_read_one((indev*)timer_user_data(t));
}

obj* search(indev* d, point p) {
    display* disp = d->disp ? d->disp : display_default();
    obj* roots[3] = {layer_sys(disp), layer_top(disp), screen_active(disp)};
    for (obj* r : roots) {
        if (!r) continue;
        obj* o = obj_find_at(r, p);
        if (o) return o;
    }
    return nullptr;
}

void pointer_pressed(indev* d) {
    obj* o = d->act;
    if (!o && !d->act_gone) {
        o = search(d, d->pos);
        if (o) {
            d->act = o;
            d->press_time = tick_now();
            d->long_sent = false;
            d->stopped = false;
            if (!obj_send(o, ev_pressed, nullptr)) return;
        }
        return;
    }
    if (!o) return;
    // Sliding off an object that does not lock the press loses it.
    if (!(o->flags & flag_press_lock) && !obj_hit(o, d->pos)) {
        d->act = nullptr;
        d->act_gone = true;
        obj_send(o, ev_press_lost, nullptr);
        return;
    }
    if (!obj_send(o, ev_pressing, nullptr) || d->act != o) return;
    if (d->stopped) return;
    if (!d->long_sent && tick_since(d->press_time) >= d->cfg.long_press_ms) {
        d->long_sent = true;
        d->repeat_time = tick_now();
        if (!obj_send(o, ev_long_pressed, nullptr)) return;
    } else if (d->long_sent && tick_since(d->repeat_time) >= d->cfg.long_press_repeat_ms) {
        d->repeat_time = tick_now();
        obj_send(o, ev_long_pressed_repeat, nullptr);
    }
}

void pointer_released(indev* d) {
    obj* o = d->act;
    d->act = nullptr;
    d->act_gone = false;
    if (!o) return;
    bool on_it = obj_hit(o, d->pos);
    bool clicks = !d->stopped && on_it;
    if (!obj_send(o, ev_released, nullptr)) return;
    if (!clicks) return;
    if (!d->long_sent && !obj_send(o, ev_short_clicked, nullptr)) return;
    obj_send(o, ev_clicked, nullptr);
}
}  // namespace

void indev_read_one(indev* d) {
    active = d;
    for (int guard = 0; guard < 64; guard++) {
        indev_data data{};
        data.pos = d->pos;
        d->read(d, &data);
        if (d->type == indev_type::pointer) {
            d->prev_pos = d->pos;
            d->pos = data.pos;
            d->motion = point{d->pos.x - d->prev_pos.x, d->pos.y - d->prev_pos.y};
            if (data.pressed) pointer_pressed(d);
            else if (d->down || d->act) pointer_released(d);
            d->down = data.pressed;
        }
        if (!data.more) break;
    }
    active = nullptr;
}

indev* indev_new(indev_type type, indev_read_cb read, void* user_data) {
    if (!read) return nullptr;
    indev* d = new indev{};
    d->type = type;
    d->read = read;
    d->user = user_data;
    d->cfg = indev_config{400, 100, 10, 16};
    d->tmr = timer_add(read_timer, d->cfg.read_period_ms, d);
    devices.push_back(d);
    return d;
}

void indev_delete(indev* d) {
    if (!d) return;
    timer_remove(d->tmr);
    for (size_t i = 0; i < devices.size(); i++)
        if (devices[i] == d) { devices.erase(devices.begin() + (long)i); break; }
    if (active == d) active = nullptr;
    delete d;
}

void* indev_user_data(const indev* d) { return d ? d->user : nullptr; }
indev_type indev_kind(const indev* d) { return d->type; }
indev_config* indev_settings(indev* d) { return d ? &d->cfg : nullptr; }
void indev_set_display(indev* d, display* disp) { if (d) d->disp = disp; }
indev* indev_active() { return active; }
point indev_point(const indev* d) { return d ? d->pos : point{0, 0}; }
point indev_motion(const indev* d) { return d ? d->motion : point{0, 0}; }
obj* indev_pressed_obj(const indev* d) { return d ? d->act : nullptr; }
void indev_stop_press(indev* d) { if (d) d->stopped = true; }
void indev_set_group(indev* d, group* g) { if (d) d->grp = g; }

void indev_release_obj(obj* o) { indev_forget(o); }

void indev_forget(obj* o) {
    for (indev* d : devices)
        if (d->act == o) {
            d->act = nullptr;
            d->act_gone = true;
        }
}

void indev_read_all() {
    for (size_t i = 0; i < devices.size(); i++) indev_read_one(devices[i]);
}

indev* event_indev(const event*) { return active; }

}  // namespace gui
