/*
 * Runs a callback once after a delay on a toolkit timer. Each waiting call has a malloc'd record
 * on a singly linked list, so an owner's deletion or shutdown can find and drop it.
 */
#include "app/deferred.h"

#include <cstdlib>

#include "gui/event.h"
#include "gui/timer.h"

namespace {

struct later_rec {
    later_cb cb;
    void *u1, *u2;
    gui::timer *timer;
    gui::obj *owner; // its deletion drops the call; null for none
    later_rec *next; // the calls still waiting
};
later_rec *waiting;

void later_owner_deleted(gui::event *e);

void later_unlink(later_rec *r)
{
    for (later_rec **p = &waiting; *p; p = &(*p)->next)
        if (*p == r) {
            *p = r->next;
            return;
        }
}

// Takes a waiting call out of the list and off its owner; the record stays.
void later_detach(later_rec *r)
{
    later_unlink(r);
    if (r->owner)
        gui::obj_unlisten(r->owner, later_owner_deleted, r);
    r->owner = nullptr;
}

void later_fire(gui::timer *t)
{
    auto *r = static_cast<later_rec *>(gui::timer_user_data(t));
    if (!r)
        return;
    later_detach(r);
    // The record is detached and freed before the callback runs, so a callback that schedules or
    // cancels calls never meets its own record.
    later_rec copy = *r;
    std::free(r);
    if (copy.cb)
        copy.cb(copy.u1, copy.u2);
}

void later_owner_deleted(gui::event *e)
{
    auto *r = static_cast<later_rec *>(gui::event_user_data(e));
    // The owner is gone, so the timer is removed and the record freed without running the
    // callback.
    later_unlink(r); // the owner drops its listeners itself
    gui::timer_remove(r->timer);
    std::free(r);
}

} // namespace

void call_later_for(gui::obj *owner, later_cb cb, void *user_1, void *user_2, uint32_t delay_ms)
{
    auto *r = static_cast<later_rec *>(std::malloc(sizeof(later_rec)));
    if (!r)
        return;
    *r = later_rec {cb, user_1, user_2, nullptr, owner, waiting};
    r->timer = gui::timer_add(later_fire, delay_ms, r);
    if (!r->timer) {
        std::free(r);
        return;
    }
    // A repeat count of 1 makes the timer fire once.
    gui::timer_set_repeat(r->timer, 1);
    if (owner)
        gui::obj_listen(owner, later_owner_deleted, gui::ev_delete, r);
    waiting = r;
}

void call_later(later_cb cb, void *user_1, void *user_2, uint32_t delay_ms)
{
    call_later_for(nullptr, cb, user_1, user_2, delay_ms);
}

void call_later_cancel_all()
{
    while (later_rec *r = waiting) {
        later_detach(r);
        gui::timer_remove(r->timer);
        std::free(r);
    }
}
