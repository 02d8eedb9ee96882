// Displays: screens and layers, the theme, invalidated areas, rendering and the backend.
//
// Rendering: invalidated areas are collected (overlapping or near ones merged), and on each
// refresh only they are redrawn into the display's RGB565 draw buffer (a full-frame buffer),
// then handed to the backend's flush. When nothing is invalid, nothing is drawn.
#pragma once
#include "gui/area.h"
#include "gui/color.h"
#include "gui/obj.h"
#include <cstdint>

namespace gui {

struct theme;

struct display_backend {
    void *user;
    // Shows px (rows of `stride` pixels) at the area. Called once per redrawn area.
    void (*flush)(display *d, const area &a, const color *px, int32_t stride);
    // After the last flush of a refresh (present the frame). May be null.
    void (*flush_end)(display *d);
};

struct display_stats {
    uint32_t refreshes; // refreshes that drew something
    uint32_t areas;     // areas drawn, total
    uint64_t pixels;    // pixels drawn, total
    uint32_t last_us;   // duration of the last drawing refresh
};

// The first display made becomes the default one.
display *display_new(coord w, coord h, const display_backend *backend);
void display_delete(display *d);
// Called by display_delete after the screens are gone, to free the backend's own data.
void display_set_release(display *d, void (*release)(display *d));
display *display_default();
void display_set_default(display *d);
coord display_width(const display *d = nullptr);
coord display_height(const display *d = nullptr);
void *display_backend_user(const display *d);

// Screens: parentless objects. The active one is drawn, then the top layer, then the system layer.
obj *screen_create(display *d = nullptr);
obj *screen_active(display *d = nullptr);
void screen_load(obj *scr);
obj *layer_top(display *d = nullptr);
obj *layer_sys(display *d = nullptr);

theme *display_theme(display *d = nullptr);
void display_set_theme(display *d, theme *t);

// Marks an absolute area for redrawing (null area: the whole display).
void display_invalidate(display *d, const area *a);
bool display_has_invalid(const display *d);
// Lays out and redraws the invalid areas now; returns the number of areas drawn.
uint32_t display_refresh(display *d = nullptr);
// Refresh period of the display's timer in process() (default 16 ms).
void display_set_refresh_period(display *d, uint32_t ms);
display_stats display_get_stats(const display *d);
// The draw buffer (the whole frame; valid after a refresh).
const color *display_buffer(const display *d);

// Draws one object's subtree into a context (used for rendering and for snapshots).
void obj_draw_tree(obj *o, draw_ctx *ctx);

} // namespace gui
