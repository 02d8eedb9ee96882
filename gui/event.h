// Events: codes, listeners with a filter and user data, sending and bubbling.
#pragma once
#include "gui/obj.h"
#include <cstdint>

namespace gui {

enum : uint16_t {
    ev_all = 0, // filter value: every event
    // input
    ev_pressed,       // pointer went down on the object
    ev_pressing,      // still pressed (sent on every input read)
    ev_press_lost,    // the pointer slid off a pressed object
    ev_short_clicked, // released before the long-press time, not scrolled
    ev_long_pressed,
    ev_long_pressed_repeat,
    ev_clicked,  // released on the object, not scrolled
    ev_released, // released (also after a long press or a lost press)
    ev_scroll_begin,
    ev_scroll_end,
    ev_scroll,
    ev_gesture,
    ev_key, // param: const uint32_t* key
    ev_focused,
    ev_defocused,
    ev_leave,    // leaving edit mode of a group
    ev_hit_test, // param: hit_test_info*
    // drawing; param: draw_ctx*
    ev_cover_check,   // param: cover_check_info*
    ev_ext_draw_size, // param: coord* (raise it to the extra size needed)
    ev_draw_main_begin,
    ev_draw_main,
    ev_draw_main_end,
    ev_draw_post_begin,
    ev_draw_post,
    ev_draw_post_end,
    // other
    ev_value_changed,
    ev_insert,
    ev_refresh,
    ev_ready,
    ev_cancel,
    ev_create,
    ev_delete,
    ev_child_changed, // param: the child (added or removed)
    ev_size_changed,  // param: const area* old coords
    ev_style_changed,
    ev_layout_changed,
    ev_get_self_size, // param: self_size_info* (raise to the content's own size)
    ev_screen_loaded,
    ev_screen_unloaded,
    ev_builtin_count,
    ev_custom_first = 0x100,
};
// A new event id at run time, above every built-in one.
uint16_t event_register_id();

struct indev;

struct event {
    obj *target;  // the object the event was sent to
    obj *current; // the object whose listener runs now (differs while bubbling)
    uint16_t code;
    void *user_data; // of the running listener
    void *param;
    bool stop_bubbling;
    bool stop_processing;
    bool target_deleted; // set when the target was deleted by a listener
    event *prev;         // events being processed, innermost first
};

using event_cb = void (*)(event *e);

// Listener called for events whose code equals filter (ev_all: every event).
void obj_listen(obj *o, event_cb cb, uint16_t filter, void *user_data);
// Removes the first listener with this callback (and user data, unless null); true if found.
bool obj_unlisten(obj *o, event_cb cb, void *user_data = nullptr);

// Sends an event: the class handler chain first, then the listeners, then bubbles to the parent
// if the object has flag_event_bubble. Returns false when the object was deleted meanwhile.
bool obj_send(obj *o, uint16_t code, void *param = nullptr);

// Helpers for listeners.
inline obj *event_target(const event *e) { return e->target; }
inline uint16_t event_code_of(const event *e) { return e->code; }
inline void *event_user_data(const event *e) { return e->user_data; }
draw_ctx *event_draw_ctx(const event *e);
uint32_t event_key(const event *e);
indev *event_indev(const event *e); // the input device behind the event (or null)
void event_raise_ext_draw(event *e, coord size);
void event_raise_self_size(event *e, coord w, coord h);

// For ev_get_self_size: width is the width the object will get (-1 while the width itself is
// being measured); raise w and h with event_raise_self_size.
struct self_size_info {
    coord width;
    coord w, h;
};
struct hit_test_info {
    point p;
    bool hit; // preset to the rectangle test; the class may change it
};
enum class cover : uint8_t { covered, not_covered, masked };
struct cover_check_info {
    area a;
    cover result;
};

} // namespace gui
