#include "app/deferred.h"

#include <cstdlib>

#include "gui/timer.h"

// ---- call_later

namespace {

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
    if (!r)
        return;
    *r = later_rec{cb, user_1, user_2, nullptr, waiting};
    r->timer = gui::timer_add(later_fire, delay_ms, r);
    if (!r->timer) {
        std::free(r);
        return;
    }
    gui::timer_set_repeat(r->timer, 1);
    waiting = r;
}

void call_later_cancel_all()
{
    while (later_rec *r = waiting) {
        waiting = r->next;
        gui::timer_remove(r->timer);
        std::free(r);
    }
}
