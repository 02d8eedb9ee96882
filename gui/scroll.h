// Scrolling: offsets, scroll to a position or to an object, momentum and elastic ends,
// scroll chains, scrollbars and the scroll events.
//
// An object scrolls its children: scroll_x / scroll_y say how far the content is moved left / up
// (0 = not scrolled). The content can never be scrolled before its origin, so the room to the
// left and top is the offset itself; the room to the right and bottom comes from the children.
// Dragging with the pointer, momentum (flag_scroll_momentum), elastic ends (flag_scroll_elastic)
// and chaining to the parent (flag_scroll_chain_hor / _ver) are per-object switches.
//
// Events on the scrolled object: ev_scroll_begin when a drag or an animation starts, ev_scroll
// after every change of the offsets, ev_scroll_end when the content has come to rest. The object
// carries state_scrolled between begin and end.
#pragma once
#include "gui/area.h"
#include "gui/obj.h"
#include <cstdint>

namespace gui {

enum class scrollbar_mode : uint8_t {
    off,       // never shown
    on,        // always shown along the axis that can scroll
    active,    // shown only while scrolling
    automatic, // shown when the content is larger than the object (the default)
};

enum : uint8_t {
    dir_none = 0,
    dir_left = 1,
    dir_right = 2,
    dir_top = 4,
    dir_bottom = 8,
    dir_hor = dir_left | dir_right,
    dir_ver = dir_top | dir_bottom,
    dir_all = dir_hor | dir_ver,
};

void obj_set_scrollbar_mode(obj *o, scrollbar_mode m);
scrollbar_mode obj_scrollbar_mode(const obj *o);
// The directions the pointer may scroll the object in (default dir_all).
void obj_set_scroll_dir(obj *o, uint8_t dir);
uint8_t obj_scroll_dir(const obj *o);

inline coord obj_scroll_x(const obj *o) { return o->scroll_x; }
inline coord obj_scroll_y(const obj *o) { return o->scroll_y; }
// How far the content can still be scrolled to reveal more on that side (0 at the end; negative
// while an elastic end is pulled past it). Lays the object out first.
coord obj_scroll_left(obj *o);
coord obj_scroll_right(obj *o);
coord obj_scroll_top(obj *o);
coord obj_scroll_bottom(obj *o);
// "Is there more to see on that side" (> 0 pixels left to scroll).
inline bool obj_can_scroll_left(obj *o) { return obj_scroll_left(o) > 0; }
inline bool obj_can_scroll_right(obj *o) { return obj_scroll_right(o) > 0; }
inline bool obj_can_scroll_up(obj *o) { return obj_scroll_top(o) > 0; }
inline bool obj_can_scroll_down(obj *o) { return obj_scroll_bottom(o) > 0; }

// Moves the content by (dx, dy): positive dx moves it right (the offset shrinks). Not clamped.
void obj_scroll_by(obj *o, coord dx, coord dy, bool animate);
// As obj_scroll_by, but never beyond the ends.
void obj_scroll_by_bounded(obj *o, coord dx, coord dy, bool animate);
// Sets the offsets (clamped to the ends).
void obj_scroll_to(obj *o, coord x, coord y, bool animate);
void obj_scroll_to_x(obj *o, coord x, bool animate);
void obj_scroll_to_y(obj *o, coord y, bool animate);
// Scrolls the nearest scrollable ancestor so that the child is fully in view (its start edge
// first when it is larger than the view) ...
void obj_scroll_to_view(obj *child, bool animate);
// ... and every scrollable ancestor up to the screen.
void obj_scroll_to_view_recursive(obj *child, bool animate);
// A scroll animation, a drag or a momentum glide is under way.
bool obj_is_scrolling(const obj *o);
// Stops animations and the glide where they are (ends with ev_scroll_end).
void obj_scroll_stop(obj *o);

// Scrollbar rectangles (absolute) in the object's current state; false when not shown.
bool obj_scrollbar_areas(obj *o, area *hor, bool *hor_on, area *ver, bool *ver_on);

// ---- used by the input devices ----

// The object a drag of `sum` pixels from the pressed object scrolls (null: none), following
// the scroll chain; *dir receives dir_hor or dir_ver.
obj *scroll_find_target(obj *pressed, point sum, uint8_t *dir);
// The drag began: ev_scroll_begin and state_scrolled.
void scroll_drag_begin(obj *o);
// Moves by the pointer's motion along dir (elastic ends give way slowly; others stop at the end).
void scroll_drag_move(obj *o, point motion, uint8_t dir);
// The pointer was released: glide on with the velocity (1/256 px per 16 ms) when the object
// has momentum, slowing down to a stop, else settle at once (elastic ends spring back).
void scroll_drag_release(obj *o, point velocity, uint8_t dir);

} // namespace gui
