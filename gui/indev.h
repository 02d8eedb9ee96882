// Input devices: pointer (touch, mouse), keypad and encoder, read by a timer in process().
//
// Pointer: ev_pressed on the topmost clickable object, ev_pressing on every read, ev_long_pressed
// after long_press_ms and ev_long_pressed_repeat every long_press_repeat_ms, ev_released, then
// ev_short_clicked (no long press) and ev_clicked when released on the object. Sliding off an
// object loses the press (ev_press_lost, nothing more) unless it has flag_press_lock: then it
// stays pressed and keeps getting ev_pressing and ev_released (no click when released outside).
// A drag longer than scroll_limit scrolls the nearest object that can scroll that way (following
// scroll chains); the pressed object then gets ev_press_lost and no click.
#pragma once
#include "gui/area.h"
#include "gui/obj.h"
#include <cstdint>

namespace gui {

enum class indev_type : uint8_t { pointer, keypad, encoder };

// Key codes above the Unicode range; text characters are sent as their code points.
enum : uint32_t {
    key_up = 0x110001,
    key_down,
    key_left,
    key_right,
    key_esc,
    key_delete,
    key_backspace,
    key_enter,
    key_next,
    key_prev,
    key_home,
    key_end,
};

// What a read callback reports. Pointer: pos and pressed. Keypad: the key and whether it is
// down (one key at a time). Encoder: enc_diff (negative = left) and pressed for its button.
struct indev_data {
    point pos;        // pointer
    uint32_t key;     // keypad / encoder button (key_enter)
    int32_t enc_diff; // encoder steps since the last read
    bool pressed;
    bool more; // the read callback has more data queued: read again at once
};

struct indev;
using indev_read_cb = void (*)(indev *dev, indev_data *data);

struct indev_config {
    uint32_t long_press_ms;        // default 400
    uint32_t long_press_repeat_ms; // default 100
    coord scroll_limit;            // drag distance that turns a press into a scroll, default 10
    uint32_t read_period_ms;       // default 16
};

indev *indev_new(indev_type type, indev_read_cb read, void *user_data);
void indev_delete(indev *dev);
void *indev_user_data(const indev *dev);
indev_type indev_kind(const indev *dev);
indev_config *indev_settings(indev *dev);
void indev_set_display(indev *dev, display *d);

// The device whose input is being processed (null outside input processing).
indev *indev_active();
point indev_point(const indev *dev);  // last read position
point indev_motion(const indev *dev); // movement since the previous read
obj *indev_pressed_obj(const indev *dev);
// The object the current press scrolls (null before the drag threshold or when none).
obj *indev_scroll_obj(const indev *dev);
// Forgets the object (pressed or scrolled); the press continues on nothing.
void indev_release_obj(obj *o);
// Reads every device now (process() does it on the read timer).
void indev_read_all();
void indev_read(indev *dev);
// The first device of that type (e.g. the encoder the mouse wheel feeds), or null.
indev *indev_first(indev_type type);
// Stops the current press from producing clicks, long presses and scrolling (e.g. a widget
// started its own drag).
void indev_stop_press(indev *dev);
// The focus group fed by a keypad or encoder.
void indev_set_group(indev *dev, group *g);
group *indev_group(const indev *dev);

} // namespace gui
