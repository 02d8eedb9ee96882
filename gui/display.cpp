/*
 * Keeps the displays. Each has a frame buffer, screens, three roots (the active screen plus the
 * top and sys layers), a theme and a list of dirty areas. display_invalidate collects dirty areas
 * clipped to the screen and keeps at most 32 by growing the cheapest one. display_refresh, run by
 * each display's 16 ms timer, updates layouts, merges the areas, and for each area redraws from
 * the topmost covering object of the active screen, then the top and sys layers, then hands the
 * pixels to the backend flush. Object creation goes to default_disp, so helpers swap it briefly.
 */
#include "gui/display.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/draw.h"
#include "gui/event.h"
#include "gui/internal.h"
#include "gui/layout.h"
#include "gui/theme.h"
#include "gui/timer.h"

namespace gui {

render_counters counters;

namespace {

constexpr int max_areas = 32;

uint64_t now_us()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

} // namespace

// inv holds inv_count dirty areas in screen coordinates. refreshing stops a nested
// display_refresh.
struct display {
    coord w, h;
    display_backend be;
    color *buf;
    std::vector<obj *> screens;
    // Null after the active screen is removed; refresh then fills dirty areas with black.
    obj *act;
    obj *top;
    obj *sys;
    theme *th;
    area inv[max_areas];
    int inv_count;
    timer *refr_timer;
    display_stats stats;
    bool refreshing;
    void (*release)(display *d);
};

namespace {
std::vector<display *> displays;
display *default_disp = nullptr;

void refr_timer_cb(timer *t) { display_refresh((display *)timer_user_data(t)); }

obj *make_layer(display *d)
{
    // obj_create(nullptr) builds a screen on the default display, so the default points at d just
    // for this call.
    display *keep = default_disp;
    default_disp = d;
    obj *l = obj_create(nullptr);
    default_disp = keep;
    obj_remove_all_styles(l);
    set_bg_opa(l, 0);
    obj_set_flag(l, flag_clickable | flag_scrollable, false);
    return l;
}
} // namespace

display *display_new(coord w, coord h, const display_backend *backend)
{
    display *d = new display {};
    d->w = w;
    d->h = h;
    if (backend)
        d->be = *backend;
    // w*h RGB565 pixels row by row, with stride w, zeroed so the screen starts black.
    d->buf = (color *)calloc((size_t)w * h, sizeof(color));
    d->th = theme_default();
    displays.push_back(d);
    display *keep = default_disp;
    default_disp = d;
    d->act = obj_create(nullptr);
    d->top = make_layer(d);
    d->sys = make_layer(d);
    // When no default existed before, d stays the default.
    if (keep)
        default_disp = keep;
    d->refr_timer = timer_add(refr_timer_cb, 16, d);
    display_invalidate(d, nullptr);
    return d;
}

void display_delete(display *d)
{
    if (!d)
        return;
    // The loop ends only if each obj_delete takes its screen out of screens, as
    // display_remove_screen does.
    while (!d->screens.empty())
        obj_delete(d->screens.back());
    timer_remove(d->refr_timer);
    if (d->release)
        d->release(d);
    free(d->buf);
    displays.erase(std::find(displays.begin(), displays.end(), d));
    // The default falls back to the first remaining display, or null.
    if (default_disp == d)
        default_disp = displays.empty() ? nullptr : displays[0];
    delete d;
}

void display_set_release(display *d, void (*release)(display *d))
{
    if (d)
        d->release = release;
}

display *display_default() { return default_disp; }
void display_set_default(display *d) { default_disp = d; }
coord display_width(const display *d)
{
    if (!d)
        d = default_disp;
    return d ? d->w : 0;
}
coord display_height(const display *d)
{
    if (!d)
        d = default_disp;
    return d ? d->h : 0;
}
void *display_backend_user(const display *d) { return d ? d->be.user : nullptr; }

// No duplicate check is made.
void display_add_screen(display *d, obj *scr) { d->screens.push_back(scr); }

void display_remove_screen(display *d, obj *scr)
{
    if (!d)
        return;
    auto it = std::find(d->screens.begin(), d->screens.end(), scr);
    if (it != d->screens.end())
        d->screens.erase(it);
    // Clearing the roots makes refresh and display_for_each_root skip a removed screen.
    if (d->act == scr)
        d->act = nullptr;
    if (d->top == scr)
        d->top = nullptr;
    if (d->sys == scr)
        d->sys = nullptr;
}

display *display_of_screen(const obj *scr)
{
    for (display *d : displays)
        for (obj *s : d->screens)
            if (s == scr)
                return d;
    return nullptr;
}

void display_for_each_root(display *d, void (*fn)(obj *))
{
    if (d->act)
        fn(d->act);
    if (d->top)
        fn(d->top);
    if (d->sys)
        fn(d->sys);
}

void for_each_subtree(obj *o, void (*fn)(obj *, void *), void *user)
{
    // Depth-first and pre-order, with o itself excluded.
    for (uint32_t i = 0; i < o->child_count; i++) {
        fn(o->children[i], user);
        for_each_subtree(o->children[i], fn, user);
    }
}

void for_each_obj(void (*fn)(obj *, void *), void *user)
{
    for (display *d : displays) {
        // Iterates a copy so fn may create or delete screens without breaking the loop.
        std::vector<obj *> scrs = d->screens;
        for (obj *s : scrs) {
            fn(s, user);
            for_each_subtree(s, fn, user);
        }
    }
}

obj *screen_create(display *d)
{
    display *keep = default_disp;
    if (d)
        default_disp = d;
    obj *s = obj_create(nullptr);
    default_disp = keep;
    return s;
}

obj *screen_active(display *d)
{
    if (!d)
        d = default_disp;
    return d ? d->act : nullptr;
}
obj *layer_top(display *d)
{
    if (!d)
        d = default_disp;
    return d ? d->top : nullptr;
}
obj *layer_sys(display *d)
{
    if (!d)
        d = default_disp;
    return d ? d->sys : nullptr;
}

void screen_load(obj *scr)
{
    display *d = display_of_screen(scr);
    // Does nothing for an unknown screen or the one already active. The old screen gets unloaded
    // before the new one gets loaded, then the whole display is redrawn.
    if (!d || d->act == scr)
        return;
    obj *old = d->act;
    d->act = scr;
    if (old)
        obj_send(old, ev_screen_unloaded, nullptr);
    obj_send(scr, ev_screen_loaded, nullptr);
    display_invalidate(d, nullptr);
}

theme *display_theme(display *d)
{
    if (!d)
        d = default_disp;
    return d ? d->th : nullptr;
}
void display_set_theme(display *d, theme *t)
{
    if (!d)
        d = default_disp;
    if (d)
        d->th = t;
}

void display_invalidate(display *d, const area *a)
{
    if (!d)
        return;
    area screen {0, 0, d->w - 1, d->h - 1};
    area c;
    // A null area means the whole screen. An area fully off screen adds nothing.
    if (!a)
        c = screen;
    else if (!area_intersect(&c, *a, screen))
        return;
    // Already inside a held area, so nothing is added.
    for (int i = 0; i < d->inv_count; i++) {
        if (area_inside(c, d->inv[i]))
            return;
    }
    // Drop areas the new one covers.
    int w = 0;
    for (int i = 0; i < d->inv_count; i++)
        if (!area_inside(d->inv[i], c))
            d->inv[w++] = d->inv[i];
    d->inv_count = w;
    if (d->inv_count == max_areas) {
        // The list is full: grow the area whose join with the new one adds the fewest
        // pixels, rather than redrawing the whole screen (many small meters change at once).
        int best = 0;
        int64_t best_cost = INT64_MAX;
        // Example: growing {0,0,9,9} to also hold {10,0,19,9} costs 100 new pixels.
        for (int i = 0; i < d->inv_count; i++) {
            int64_t cost = area_size(area_join(d->inv[i], c)) - area_size(d->inv[i]);
            if (cost < best_cost) {
                best_cost = cost;
                best = i;
            }
        }
        d->inv[best] = area_join(d->inv[best], c);
        return;
    }
    d->inv[d->inv_count++] = c;
}

bool display_has_invalid(const display *d) { return d && d->inv_count > 0; }

namespace {

// Joins areas while the join costs no more pixels than drawing both.
void merge_areas(display *d)
{
    // Example: {0,0,9,9} and {10,0,19,9} join to 200 pixels, the same as 100+100, so they merge.
    // {0,0,9,9} and {20,20,29,29} join to 900 > 200, so they stay apart. The scan restarts after
    // each merge because the last area moved into slot j.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < d->inv_count && !changed; i++)
            for (int j = i + 1; j < d->inv_count; j++) {
                area u = area_join(d->inv[i], d->inv[j]);
                if (area_size(u) <= area_size(d->inv[i]) + area_size(d->inv[j])) {
                    d->inv[i] = u;
                    d->inv[j] = d->inv[--d->inv_count];
                    changed = true;
                    break;
                }
            }
    }
}

// The topmost object that fully covers a (drawing can start there).
obj *find_cover(obj *o, const area &a)
{
    // A hidden object, or one that does not hold all of a, cannot be the start.
    if ((o->flags & flag_hidden) || !area_inside(a, o->coords))
        return nullptr;
    // Children of a rounded clip-corner object are not tried as start, since corners_restore needs
    // the parent's own pixels under its corners.
    if (!(get_clip_corner(o) && get_radius(o) > 0)) {
        for (int32_t i = (int32_t)o->child_count - 1; i >= 0; i--) {
            obj *r = find_cover(o->children[i], a);
            if (r)
                return r;
        }
    }
    // A translucent object lets what lies below show through, so drawing must start lower.
    if (get_opa(o) < opa_cover)
        return nullptr;
    cover_check_info info {a, cover::not_covered};
    obj_send(o, ev_cover_check, &info);
    return info.result == cover::covered ? o : nullptr;
}

void draw_post_of(obj *o, draw_ctx *ctx)
{
    // Post drawing is clipped to the object grown by ext_draw, and the caller's clip is restored
    // afterwards.
    area old = ctx->clip;
    area oa = o->coords;
    oa.x1 -= o->ext_draw;
    oa.y1 -= o->ext_draw;
    oa.x2 += o->ext_draw;
    oa.y2 += o->ext_draw;
    if (area_intersect(&ctx->clip, old, oa)) {
        obj_send(o, ev_draw_post_begin, ctx);
        obj_send(o, ev_draw_post, ctx);
        obj_send(o, ev_draw_post_end, ctx);
        if (hooks.draw_scrollbars && (o->flags & flag_scrollable))
            hooks.draw_scrollbars(o, ctx);
    }
    ctx->clip = old;
}

// Corners of a clip-corner object are saved before its children draw and blended back after.
struct corner_save {
    area a[4];
    bool used[4];
    std::vector<color> px[4];
};

// Saves the four r×r corner squares, each clipped to the current clip, pixel by pixel row by row.
void corners_save(obj *o, draw_ctx *ctx, coord r, corner_save *cs)
{
    const area &c = o->coords;
    area corners[4] = {{c.x1, c.y1, c.x1 + r - 1, c.y1 + r - 1},
                       {c.x2 - r + 1, c.y1, c.x2, c.y1 + r - 1},
                       {c.x1, c.y2 - r + 1, c.x1 + r - 1, c.y2},
                       {c.x2 - r + 1, c.y2 - r + 1, c.x2, c.y2}};
    for (int k = 0; k < 4; k++) {
        cs->used[k] = area_intersect(&cs->a[k], corners[k], ctx->clip);
        if (!cs->used[k])
            continue;
        const area &s = cs->a[k];
        cs->px[k].resize((size_t)area_size(s));
        size_t n = 0;
        for (coord y = s.y1; y <= s.y2; y++)
            for (coord x = s.x1; x <= s.x2; x++)
                cs->px[k][n++] = *draw_pixel(ctx, x, y);
    }
}

} // namespace

// Coverage of a rounded rectangle at a pixel (0..255); defined with the rectangle renderer.
uint8_t rounded_coverage(const area &a, coord r, coord x, coord y);

namespace {
void corners_restore(obj *o, draw_ctx *ctx, coord r, corner_save *cs)
{
    for (int k = 0; k < 4; k++) {
        if (!cs->used[k])
            continue;
        const area &s = cs->a[k];
        size_t n = 0;
        for (coord y = s.y1; y <= s.y2; y++)
            for (coord x = s.x1; x <= s.x2; x++) {
                color *p = draw_pixel(ctx, x, y);
                // Each pixel is blended from the saved pixel and the one the children drew,
                // weighted by the object's rounded coverage there.
                uint8_t m = rounded_coverage(o->coords, r, x, y);
                *p = blend(cs->px[k][n++], *p, m);
            }
    }
}
} // namespace

void obj_draw_tree(obj *o, draw_ctx *ctx)
{
    if (o->flags & flag_hidden)
        return;
    area oa = o->coords;
    oa.x1 -= o->ext_draw;
    oa.y1 -= o->ext_draw;
    oa.x2 += o->ext_draw;
    oa.y2 += o->ext_draw;
    area old = ctx->clip;
    // With overflow visible, children are clipped by the parent's clip instead of by this object.
    bool overflow = (o->flags & flag_overflow_visible) != 0;
    area own;
    // When own_ok is false but overflow is set, the main and post parts are skipped, yet children
    // still draw.
    bool own_ok = area_intersect(&own, old, oa);
    if (!own_ok && !overflow)
        return;
    counters.objects_drawn++;
    if (own_ok) {
        ctx->clip = own;
        obj_send(o, ev_draw_main_begin, ctx);
        obj_send(o, ev_draw_main, ctx);
        obj_send(o, ev_draw_main_end, ctx);
    }
    if (o->child_count) {
        area kids;
        // Children are clipped to the object's coords, without ext_draw.
        bool kids_ok = overflow ? (kids = old, true) : area_intersect(&kids, old, o->coords);
        if (kids_ok) {
            coord r = 0;
            corner_save cs;
            bool clip_corner = get_clip_corner(o) && (r = get_radius(o)) > 0;
            if (clip_corner) {
                // Same radius limit as area_has_point: at most half the shorter side.
                r = std::min<coord>(r, std::min(obj_width(o), obj_height(o)) / 2);
                ctx->clip = kids;
                corners_save(o, ctx, r, &cs);
            }
            for (uint32_t i = 0; i < o->child_count; i++) {
                // Reset for each child so every child starts from the same clip.
                ctx->clip = kids;
                obj_draw_tree(o->children[i], ctx);
            }
            if (clip_corner)
                corners_restore(o, ctx, r, &cs);
        }
    }
    // Post parts draw over the children, starting from the caller's clip again.
    ctx->clip = old;
    if (own_ok)
        draw_post_of(o, ctx);
    ctx->clip = old;
}

namespace {
void refresh_area(display *d, obj *root, const area &a, draw_ctx *ctx)
{
    if (!root)
        return;
    ctx->clip = a;
    // Without a covering object the whole root is redrawn.
    obj *start = find_cover(root, a);
    if (!start) {
        obj_draw_tree(root, ctx);
        return;
    }
    obj_draw_tree(start, ctx);
    // Then everything drawn above the start object: later siblings and the ancestors' post parts.
    for (obj *o = start; o != root && o->parent; o = o->parent) {
        obj *p = o->parent;
        // Only siblings after o are drawn above it.
        int32_t idx = obj_index(o);
        for (uint32_t i = (uint32_t)idx + 1; i < p->child_count; i++) {
            ctx->clip = a;
            obj_draw_tree(p->children[i], ctx);
        }
        ctx->clip = a;
        draw_post_of(p, ctx);
    }
    (void)d;
}
} // namespace

uint32_t display_refresh(display *d)
{
    if (!d)
        d = default_disp;
    // A nested call returns 0 while a refresh runs.
    if (!d || d->refreshing)
        return 0;
    d->refreshing = true;
    // Layout runs first because it can add dirty areas of its own.
    layout_update(d);
    if (d->inv_count == 0) {
        d->refreshing = false;
        return 0;
    }
    uint64_t t0 = now_us();
    merge_areas(d);
    area areas[max_areas];
    int n = d->inv_count;
    // The list is copied and cleared, so areas invalidated while drawing wait for the next refresh
    // instead of changing this loop.
    memcpy(areas, d->inv, sizeof(area) * (size_t)n);
    d->inv_count = 0;
    draw_ctx ctx;
    ctx.buf = d->buf;
    ctx.buf_area = area {0, 0, d->w - 1, d->h - 1};
    ctx.stride = d->w;
    for (int i = 0; i < n; i++) {
        const area &a = areas[i];
        if (d->act)
            refresh_area(d, d->act, a, &ctx);
        else {
            // With no active screen the area is filled with black.
            for (coord y = a.y1; y <= a.y2; y++)
                std::fill_n(d->buf + (size_t)y * d->w + a.x1, area_width(a), (color)0);
        }
        if (d->top && d->top->child_count) {
            ctx.clip = a;
            obj_draw_tree(d->top, &ctx);
        }
        if (d->sys && d->sys->child_count) {
            ctx.clip = a;
            obj_draw_tree(d->sys, &ctx);
        }
        if (d->be.flush)
            d->be.flush(d, a, d->buf + (size_t)a.y1 * d->w + a.x1, d->w);
        d->stats.pixels += (uint64_t)area_size(a);
    }
    if (d->be.flush_end)
        d->be.flush_end(d);
    d->stats.refreshes++;
    d->stats.areas += (uint32_t)n;
    // Time this refresh took, in microseconds.
    d->stats.last_us = (uint32_t)(now_us() - t0);
    d->refreshing = false;
    return (uint32_t)n;
}

void display_set_refresh_period(display *d, uint32_t ms)
{
    if (!d)
        d = default_disp;
    if (d)
        timer_set_period(d->refr_timer, ms);
}

display_stats display_get_stats(const display *d) { return d ? d->stats : display_stats {}; }
const color *display_buffer(const display *d) { return d ? d->buf : nullptr; }

// ---- the base object look ----

void draw_obj_main(obj *o, draw_ctx *ctx)
{
    rect_paint p;
    obj_rect_paint(o, part_main, &p);
    // With border_post the border is left to draw_obj_post, so it lands over the children.
    if (get_border_post(o))
        p.border_width = 0;
    draw_rect(ctx, &p, o->coords);
}

void draw_obj_post(obj *o, draw_ctx *ctx)
{
    if (!get_border_post(o))
        return;
    rect_paint p;
    obj_rect_paint(o, part_main, &p);
    // Only the border is drawn here: the background, shadow and outline are off.
    p.bg_opa = 0;
    p.shadow_width = 0;
    p.outline_width = 0;
    draw_rect(ctx, &p, o->coords);
}

} // namespace gui
