// Toolkit-private helpers shared between its modules (not for application code).
#pragma once
#include "gui/display.h"
#include "gui/obj.h"
#include "gui/style.h"

namespace gui {

struct local_prop {
    uint32_t sel;
    uint16_t prop;
    style_value v;
};

struct style_ref {
    style *s;
    uint32_t sel;
};

struct event_listener {
    void (*cb)(event *e);
    uint16_t filter;
    void *user_data;
};

// Property traits.
bool prop_is_inherited(uint16_t prop);
bool prop_affects_layout(uint16_t prop);
bool prop_affects_own_layout(uint16_t prop); // padding, layout, border: the children move
bool prop_affects_ext_draw(uint16_t prop);

// Calls fn for every object of every display (screens, layers, all descendants).
void for_each_obj(void (*fn)(obj *o, void *user), void *user);
void for_each_subtree(obj *o, void (*fn)(obj *o, void *user), void *user);

// Display bookkeeping of screens.
void display_add_screen(display *d, obj *scr);
void display_remove_screen(display *d, obj *scr);
display *display_of_screen(const obj *scr);

// Counts object deletions, so that loops over children notice when a callback deleted some.
extern uint32_t deletions;

// Events being processed, for marking deleted targets.
void event_mark_deleted(obj *o);

// Called by the indev module when an object is deleted.
void indev_forget(obj *o);

// Keys on a checkable widget: right/up check it, left/down uncheck it; a change is
// reported with ev_value_changed.
void toggle_by_key(obj *o, uint32_t key);

// Draws the base object look of a part (used by the base class and by widgets).
void draw_obj_main(obj *o, draw_ctx *ctx);
void draw_obj_post(obj *o, draw_ctx *ctx);

// Rendering counters.
struct render_counters {
    uint64_t objects_drawn;
};
extern render_counters counters;

} // namespace gui

namespace gui {
// The children of o must be placed again (o's padding, layout or content changed).
void layout_mark_children(obj *o);
} // namespace gui

namespace gui {
// Calls fn for the active screen, the top layer and the system layer of the display.
void display_for_each_root(display *d, void (*fn)(obj *root));
void layout_screen(obj *scr);
} // namespace gui
