// Objects: the tree, classes, flags, states, parts, geometry and invalidation.
#pragma once
#include "gui/area.h"
#include "gui/color.h"
#include <cstdint>

namespace gui {

struct obj;
struct event;
struct style;
struct display;
struct group; // focus groups (input devices)
struct draw_ctx;

// Flags: behaviour switches of an object.
enum : uint32_t {
    flag_hidden = 1u << 0, // not drawn, not clickable, skipped by layouts
    flag_clickable = 1u << 1,
    flag_click_focusable = 1u << 2, // a click adds the focused state
    flag_checkable = 1u << 3,       // a click toggles the checked state
    flag_scrollable = 1u << 4,
    flag_scroll_elastic = 1u << 5,
    flag_scroll_momentum = 1u << 6,
    flag_scroll_one = 1u << 7,
    flag_scroll_chain_hor = 1u << 8,
    flag_scroll_chain_ver = 1u << 9,
    flag_scroll_chain = flag_scroll_chain_hor | flag_scroll_chain_ver,
    flag_scroll_on_focus = 1u << 10,
    flag_scroll_with_arrow = 1u << 11,
    flag_snappable = 1u << 12,
    flag_press_lock = 1u << 13,   // keeps the press while the pointer slides off
    flag_event_bubble = 1u << 14, // events go on to the parent
    flag_gesture_bubble = 1u << 15,
    flag_adv_hittest = 1u << 16, // ask the object with a hit_test event
    flag_ignore_layout = 1u << 17,
    flag_floating = 1u << 18,         // ignored by layouts and by the parent's scroll extent
    flag_overflow_visible = 1u << 19, // children are not clipped to the object
    flag_user_1 = 1u << 27,
    flag_user_2 = 1u << 28,
    flag_user_3 = 1u << 29,
    flag_user_4 = 1u << 30,
};

// States. The numeric order is the precedence when styles of several states match.
constexpr uint16_t state_default = 0;
constexpr uint16_t state_checked = 1u << 0;
constexpr uint16_t state_focused = 1u << 1;
constexpr uint16_t state_focus_key = 1u << 2;
constexpr uint16_t state_edited = 1u << 3;
constexpr uint16_t state_hovered = 1u << 4;
constexpr uint16_t state_pressed = 1u << 5;
constexpr uint16_t state_scrolled = 1u << 6;
constexpr uint16_t state_disabled = 1u << 7;
constexpr uint16_t state_user_1 = 1u << 12;
constexpr uint16_t state_user_2 = 1u << 13;
constexpr uint16_t state_user_3 = 1u << 14;
constexpr uint16_t state_user_4 = 1u << 15;
constexpr uint16_t state_any = 0xFFFF;

// Parts, combined with states into a selector: part | state.
constexpr uint32_t part_main = 0x000000;
constexpr uint32_t part_scrollbar = 0x010000;
constexpr uint32_t part_indicator = 0x020000;
constexpr uint32_t part_knob = 0x030000;
constexpr uint32_t part_selected = 0x040000;
constexpr uint32_t part_items = 0x050000;
constexpr uint32_t part_ticks = 0x060000;
constexpr uint32_t part_cursor = 0x070000;
constexpr uint32_t part_custom_first = 0x080000;
constexpr uint32_t part_any = 0xFF0000;
using selector = uint32_t;
inline uint32_t selector_part(selector s) { return s & 0xFF0000; }
inline uint16_t selector_state(selector s) { return (uint16_t)(s & 0xFFFF); }

// A class: objects of it are instance_size bytes whose first member is the base class's struct.
// Constructors run base first, destructors derived first. The event handler must call
// class_event_base(its own class, e) to let the base class handle the event too.
struct obj_class {
    const obj_class *base;
    void (*constructor)(const obj_class *cls, obj *o);
    void (*destructor)(const obj_class *cls, obj *o);
    void (*event_cb)(const obj_class *cls, event *e);
    uint32_t instance_size;
    coord width_def, height_def; // default size (pixels or size_content); 0 = the base class's
    uint8_t editable;            // encoder: 1 = needs editing mode
    uint8_t group_def;           // 1 = added to the default focus group on creation
    const char *name;
};

extern const obj_class base_class;

struct local_prop;
struct style_ref;
struct event_listener;

// Every object starts with this struct. Fields are public for the toolkit's own modules;
// application code uses the functions below.
struct obj {
    const obj_class *cls;
    obj *parent;
    obj **children;
    uint32_t child_count;
    void *user_data;

    area coords;              // absolute screen coordinates, set by the layout
    coord scroll_x, scroll_y; // how far the content is scrolled (positive: content moved left/up)
    coord ext_draw;           // extra pixels around coords that drawing may touch (shadows)

    uint32_t flags;
    uint16_t state;
    uint16_t prev_state;

    style_ref *styles;  // shared styles, in the order added
    local_prop *locals; // local properties
    event_listener *listeners;
    uint16_t style_count, local_count, listener_count;

    obj *align_base;    // object this one is aligned to, null for the parent
    group *focus_group; // owned by the input-device module
    void *scroll_state; // owned by the scroll module (momentum, animations, scrollbar)
    void *spec_data;    // free for a class that needs one more pointer

    uint8_t layout_dirty : 1;   // the children must be placed again
    uint8_t children_dirty : 1; // something below must be placed again
    uint8_t self_dirty : 1;     // only this object's own size and position (outside a layout)
    uint8_t deleting : 1;
    uint8_t style_cache_ok : 1;
    uint8_t is_screen : 1;
    uint8_t text_inherit_cached : 1;
};

// Creation: new_object allocates and links into the parent (parent null = a screen);
// init_object runs the constructors and the theme. obj_create does both for a plain object.
obj *class_new_object(const obj_class *cls, obj *parent);
void class_init_object(obj *o);
obj *obj_create(obj *parent);
bool obj_is_kind(const obj *o, const obj_class *cls); // cls or a class derived from it
// Runs the base classes' handlers of cls for the event.
void class_event_base(const obj_class *cls, event *e);

// Deletion: children first, then the object; each gets a delete event before its destructor.
void obj_delete(obj *o);
void obj_delete_later(obj *o); // at the next process() pass
void obj_delete_children(obj *o);
bool obj_alive(const obj *o); // still in the tree (slow: walks the screens); tests only

// Tree.
void obj_set_parent(obj *o, obj *parent);
obj *obj_child(const obj *o, int32_t index); // negative counts from the end
uint32_t obj_child_count(const obj *o);
int32_t obj_index(const obj *o);
void obj_move_to_index(obj *o, int32_t index);
void obj_bring_to_front(obj *o); // drawn last among its siblings
void obj_send_to_back(obj *o);   // drawn first
obj *obj_screen(const obj *o);
display *obj_display(const obj *o);

// Flags and states (a state change restyles and redraws as needed).
void obj_set_flag(obj *o, uint32_t flags, bool on);
inline bool obj_has_flag(const obj *o, uint32_t f) { return (o->flags & f) == f; }
inline bool obj_has_any_flag(const obj *o, uint32_t f) { return (o->flags & f) != 0; }
void obj_set_state(obj *o, uint16_t states, bool on);
inline bool obj_has_state(const obj *o, uint16_t s) { return (o->state & s) == s; }
inline void obj_show(obj *o, bool visible) { obj_set_flag(o, flag_hidden, !visible); }
inline void obj_set_user_data(obj *o, void *p) { o->user_data = p; }
inline void *obj_user_data(const obj *o) { return o->user_data; }

// Geometry. Positions are relative to the parent's content area (or to the alignment point);
// sizes are pixels, pct(n) of the parent's content, or size_content. These set local styles.
void obj_move_to(obj *o, coord x, coord y);
void obj_set_x(obj *o, coord x);
void obj_set_y(obj *o, coord y);
void obj_resize(obj *o, coord w, coord h);
void obj_set_w(obj *o, coord w);
void obj_set_h(obj *o, coord h);

enum class align : uint8_t {
    none,
    top_left,
    top_mid,
    top_right,
    bottom_left,
    bottom_mid,
    bottom_right,
    left_mid,
    right_mid,
    center,
    out_top_left,
    out_top_mid,
    out_top_right,
    out_bottom_left,
    out_bottom_mid,
    out_bottom_right,
    out_left_top,
    out_left_mid,
    out_left_bottom,
    out_right_top,
    out_right_mid,
    out_right_bottom,
};
// Place relative to the parent (inner alignments) ...
void obj_place(obj *o, align a, coord dx = 0, coord dy = 0);
inline void obj_center(obj *o) { obj_place(o, align::center); }
// ... or relative to another object (inner and outer alignments); kept up to date by the layout.
void obj_place_by(obj *o, obj *base, align a, coord dx = 0, coord dy = 0);

// Results of the layout (run layout_update first when asking right after a change).
coord obj_x(const obj *o); // relative to the parent's content origin, scroll excluded
coord obj_y(const obj *o);
coord obj_width(const obj *o);
coord obj_height(const obj *o);
coord obj_content_width(const obj *o);
coord obj_content_height(const obj *o);
area obj_content_area(const obj *o); // absolute: coords less border and padding
// Border width + padding of a side, as used for the content origin.
coord obj_inset_left(const obj *o);
coord obj_inset_top(const obj *o);
coord obj_inset_right(const obj *o);
coord obj_inset_bottom(const obj *o);
// Bounding box of the visible, non-floating children (absolute), for scroll extents.
bool obj_children_bounds(const obj *o, area *out);
// Moves the coords of every descendant by (dx, dy) without a new layout (scrolling).
void obj_shift_children(obj *o, coord dx, coord dy);
// Hit test: the object itself (clickable or not) contains the point, honouring adv_hittest.
bool obj_hit(obj *o, point p);
// The topmost visible object under p in the subtree that is clickable (null if none).
obj *obj_find_at(obj *root, point p);

// Invalidation: the area is redrawn at the next refresh.
void obj_invalidate(const obj *o);
void obj_invalidate_area(const obj *o, const area &a); // absolute, clipped to the object
bool obj_visible_area(const obj *o, area *out);        // part on screen (clipped by ancestors)
// Re-asks the class for its extra draw size (after shadow or outline changes).
void obj_refresh_ext_draw(obj *o);

// Hooks for the modules built on top of the core (scrolling, input devices); any may be null.
struct obj_hooks {
    void (*draw_scrollbars)(obj *o, draw_ctx *ctx); // after draw_post of a scrollable object
    void (*object_deleting)(obj *o);                // before its memory is freed
    void (*layout_done)(obj *o);                    // after the object's children were placed
};
extern obj_hooks hooks;

} // namespace gui
