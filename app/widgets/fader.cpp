/*
 * Draws a vertical dB fader and turns pointer drags on its knob into value changes. A value maps
 * to a position in permille of the travel through a piecewise-linear table whose entries sit at
 * even steps of position (fader_value_to_pos and fader_pos_to_value). compute_layout places the
 * track and travel and runs on size changes and tick setters; compute_ticks caches the ticks'
 * positions, and draw and knob_rect read both. The event handler starts a drag on a press inside
 * the knob, follows the pointer or moves relatively while fader_fine_hook returns true, and resets
 * to 0 dB on a double click. Every public accessor goes through as_fader, so an object of another
 * class is left untouched.
 */
#include "app/widgets/fader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/palette.h"
#include "app/widgets/widget_base.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/image.h"
#include "gui/indev.h"
#include "gui/style.h"
#include "gui/timer.h"

using gui::obj;

// The default value table, rising from the lowest value to the highest. Each entry takes an equal
// share of the travel, so closely spaced dB values near 0 get more travel per dB than the wide
// steps at the bottom.
const float fader_standard_scale[FADER_SCALE_POINTS] = {
    -120.0f, -110.0f, -100.0f, -90.0f, -80.0f, -70.0f, -60.0f, -50.0f, -48.3f, -46.7f, -45.0f,
    -43.3f,  -41.7f,  -40.0f,  -38.6f, -37.1f, -35.7f, -34.3f, -32.9f, -31.4f, -30.0f, -28.3f,
    -26.7f,  -25.0f,  -23.3f,  -21.7f, -20.0f, -18.3f, -16.7f, -15.0f, -13.3f, -11.7f, -10.0f,
    -9.3f,   -8.6f,   -7.9f,   -7.1f,  -6.4f,  -5.7f,  -5.0f,  -4.4f,  -3.9f,  -3.3f,  -2.8f,
    -2.2f,   -1.7f,   -1.1f,   -0.6f,  0.0f,   0.7f,   1.4f,   2.1f,   2.9f,   3.6f,   4.3f,
    5.0f,    6.0f,    7.0f,    8.0f,   9.0f,   10.0f,
};

// Null unless set. While it is set and returns true during a drag, the drag switches to relative
// movement from the knob's position.
bool (*fader_fine_hook)() = nullptr;

// The values that get a tick and label. The lowest, -120, gets its own label text in draw instead
// of a number.
const float fader_tick_values[FADER_TICK_COUNT] = {-120, -50, -40, -30, -20, -10, -5, 0, 5, 10};

namespace {

// Widget state. Layout fields are relative to the object and are valid only after compute_layout.
// value is the exact dB value and rounded its integer form, and the two are set together.
struct fader {
    gui::obj base;
    gui::style style;
    const float *scale;
    int scale_points;
    char *knob_src;
    int16_t knob_w, knob_h;
    int16_t track_x1, track_y1, track_x2, track_y2;
    gui::color track_colour;
    gui::color fill_colour;
    int16_t track_width;
    int16_t tick_length;
    int16_t tick_gap;
    int16_t eff_tick_gap;
    int16_t label_gap;
    gui::color tick_colour;
    // One cached permille position per tick value, tick_count entries; it is empty when the
    // allocation in the constructor failed.
    int *tick_pos;
    uint8_t tick_count;
    // The knob centre's y range. travel_bottom is position 0, travel_top is position 1000.
    int16_t travel_top, travel_bottom;
    uint8_t dragging;
    float value;
    int rounded;
    // The pointer's last point relative to the object. A pressing event at the same point is
    // skipped, and the fine mode works from the difference to it.
    gui::point last;
    uint32_t scroll_flags;  // the scroll flags a drag switched off, restored after it
    uint32_t knob_click_ms; // the last click (press and release, no move) on the knob, 0 none
    bool moved;             // this drag changed the value
    bool fine;              // this drag went relative (Shift was held)
    float fine_pos;         // permille of the travel while relative
};

// The knob size used when no knob image is set or readable.
constexpr int16_t drawn_knob_w = 30, drawn_knob_h = 18;

// Null for a null object or another class, which the public functions use to do nothing.
fader *as_fader(const obj *o) { return o && o->cls == &fader_class ? (fader *)o : nullptr; }

int round_half_away(float v) { return widget_round_clamp(v, -1000000, 1000000); }

// It has to run again after the scale table changes, since the positions depend on it.
void compute_ticks(fader *f)
{
    for (int i = 0; i < f->tick_count; i++)
        f->tick_pos[i] = fader_value_to_pos(f->scale, f->scale_points, fader_tick_values[i]);
}

void compute_layout(fader *f)
{
    obj *o = &f->base;
    const gui::font *fnt = gui::get_text_font(o, gui::part_main);
    if (!fnt)
        fnt = gui::font_default();
    gui::coord label_w = fnt ? gui::text_width("-00", 3, fnt, 0) : 0;
    gui::coord w = gui::area_width(o->coords), h = gui::area_height(o->coords);
    // The track sits right of the midpoint by half of the label column ("-00" wide plus
    // label_gap), leaving room for the labels on the left.
    gui::coord centre = (w + label_w + f->label_gap) / 2;
    if (f->tick_gap >= 0) {
        f->eff_tick_gap = f->tick_gap;
    } else {
        // An automatic gap centres the ticks under the knob's overhang. With knob 30, ticks 10 and
        // track 4: (30 - 10 - 4) / 2 = 8. Anything below 5, including negative results, becomes 4.
        int g = (f->knob_w - f->tick_length - f->track_width) / 2;
        f->eff_tick_gap = int16_t(g < 5 ? 4 : g);
    }
    gui::coord pt = gui::get_pad_top(o), pb = gui::get_pad_bottom(o);
    f->track_x1 = int16_t(centre - f->track_width / 2);
    f->track_x2 = int16_t(f->track_x1 + f->track_width - 1);
    f->track_y1 = int16_t(pt);
    f->track_y2 = int16_t(h - pb - 1);
    // The knob centre stays half a knob inside the padding, so the knob never leaves the object at
    // either end.
    f->travel_top = int16_t(f->knob_h / 2 + pt);
    f->travel_bottom = int16_t(h - f->knob_h / 2 - pb);
}

// Relative y of a position on the travel.
gui::coord pos_y(const fader *f, int pos)
{
    // It spans travel + 1 pixels and is computed in 64 bits. With travel_top 9 and travel_bottom
    // 91, position 500 gives 91 - 83 * 500 / 1000 = 91 - 41 = 50.
    return f->travel_bottom -
           gui::coord(int64_t(f->travel_bottom - f->travel_top + 1) * pos / 1000);
}

gui::area knob_rect(const fader *f)
{
    int pos = fader_value_to_pos(f->scale, f->scale_points, f->value);
    gui::coord yc = pos_y(f, pos);
    // The knob is centred horizontally on the track's centre and vertically on the value's
    // position.
    gui::coord x1 = (f->track_x1 + f->track_x2 + 1) / 2 - f->knob_w / 2;
    gui::coord y1 = yc - f->knob_h / 2;
    return gui::area {x1, y1, x1 + f->knob_w - 1, y1 + f->knob_h - 1};
}

void draw_drawn_knob(gui::draw_ctx *ctx, const fader *f, const gui::area &k)
{
    gui::rect_paint r;
    gui::rect_paint_init(&r);
    r.radius = 3;
    r.opacity = 178;
    r.bg_color = pal_bevel;
    r.bg_grad_color = pal_panel_dark;
    r.bg_grad = gui::grad_dir::ver;
    r.bg_opa = gui::opa_cover;
    r.border_width = 1;
    r.border_color = 0xFFFF;
    r.border_opa = 127;
    gui::draw_rect(ctx, &r, k);
    // The grip line is 60 % of the knob width and centred, drawn as two rows: dark, then light
    // below it.
    gui::coord len = gui::coord(0.6f * float(f->knob_w));
    gui::coord x1 = k.x1 + (f->knob_w - len) / 2;
    gui::coord cy = (k.y1 + k.y2) / 2;
    gui::line_paint l;
    gui::line_paint_init(&l);
    l.width = 1;
    l.col = pal_panel_darkest;
    l.opacity = 178;
    gui::draw_line(ctx, &l, {x1, cy}, {x1 + len - 1, cy});
    l.col = 0x7BCF;
    l.opacity = 204;
    gui::draw_line(ctx, &l, {x1, cy + 1}, {x1 + len - 1, cy + 1});
}

// Order matters: track, ticks and labels, the fill over the track, then the knob on top so it
// covers the fill's upper end.
void draw(fader *f, gui::draw_ctx *ctx)
{
    obj *o = &f->base;
    const gui::coord ox = o->coords.x1, oy = o->coords.y1;
    gui::rect_paint r;
    gui::rect_paint_init(&r);
    r.radius = gui::radius_circle;
    r.bg_opa = gui::opa_cover;
    r.bg_color = f->track_colour;
    gui::area track {ox + f->track_x1, oy + f->track_y1, ox + f->track_x2, oy + f->track_y2};
    // A track narrower or shorter than one pixel after layout yields an invalid area, which is
    // skipped.
    if (gui::area_valid(track))
        gui::draw_rect(ctx, &r, track);

    gui::text_paint tp;
    gui::obj_text_paint(o, gui::part_custom_first, &tp);
    tp.col = f->tick_colour;
    tp.align = gui::text_align::right;
    tp.flags = gui::text_flag_expand;
    const gui::font *fnt = tp.fnt ? tp.fnt : gui::font_default();
    gui::coord line_h = fnt ? gui::font_line_height(fnt) : 16;
    gui::line_paint lp;
    gui::line_paint_init(&lp);
    lp.col = f->tick_colour;
    lp.width = 1;
    gui::coord gap = f->eff_tick_gap, len = f->tick_length;
    for (int i = 0; i < f->tick_count; i++) {
        gui::coord y = oy + pos_y(f, f->tick_pos[i]);
        gui::coord lx2 = ox + f->track_x1 - gap;
        gui::draw_line(ctx, &lp, {lx2 - len, y}, {lx2, y});
        char text[8];
        if (fader_tick_values[i] <= -120.0f)
            snprintf(text, sizeof text, "-\xE2\x88\x9E");
        else
            snprintf(text, sizeof text, "%d", int(fader_tick_values[i]));
        // The label box runs from the object's left edge to the left tick's start minus label_gap
        // and is right-aligned there. When no width is left, the label is skipped.
        gui::area box {ox, y - line_h / 2, lx2 - len - f->label_gap, y - line_h / 2 + line_h - 1};
        if (box.x2 >= box.x1)
            gui::draw_text(ctx, &tp, box, text);
        // The right tick mirrors the left one across the track, at the same gap.
        gui::coord rx1 = ox + f->track_x2 + gap + 1;
        gui::draw_line(ctx, &lp, {rx1, y}, {rx1 + len, y});
    }

    gui::area knob = knob_rect(f);
    gui::area_move(&knob, ox, oy);
    gui::coord kc = knob.y1 + f->knob_h / 2;
    r.bg_color = f->fill_colour;
    // The fill runs from the knob's centre down to the bottom of the track.
    gui::area fill {track.x1, kc, track.x2, track.y2};
    if (gui::area_valid(fill))
        gui::draw_rect(ctx, &r, fill);

    bool ok = false;
    // The knob is clipped to its own area. When the clip is empty (ok false), nothing is drawn,
    // but the saved clip is still restored.
    gui::area keep = gui::draw_clip_push(ctx, knob, &ok);
    if (ok) {
        // A knob path whose image is not in the cache falls back to the drawn knob of the set
        // size.
        const gui::image *img = f->knob_src ? gui::image_cached(f->knob_src) : nullptr;
        if (img) {
            gui::image_paint ip;
            gui::image_paint_init(&ip);
            gui::draw_image(ctx, &ip, knob, img);
        } else {
            draw_drawn_knob(ctx, f, knob);
        }
    }
    gui::draw_clip_pop(ctx, keep);
}

gui::point relative_point(const obj *o)
{
    // The active input device's point, made relative to the fader like the layout fields.
    gui::point p = gui::indev_point(gui::indev_active());
    return gui::point {p.x - o->coords.x1, p.y - o->coords.y1};
}

// It gives back exactly the scroll flags that the press switched off, so flags that were already
// off stay off.
void end_drag(fader *f)
{
    if (!f->dragging)
        return;
    f->dragging = 0;
    gui::obj_set_flag(&f->base, f->scroll_flags, true);
    f->scroll_flags = 0;
    gui::obj_invalidate(&f->base);
}

void fader_ctor(const gui::obj_class *, obj *o)
{
    fader *f = (fader *)o;
    f->scale = fader_standard_scale;
    f->scale_points = FADER_SCALE_POINTS;
    f->knob_w = drawn_knob_w;
    f->knob_h = drawn_knob_h;
    f->track_colour = 0x0000;
    f->fill_colour = 0x57EF;
    f->track_width = 4;
    f->tick_length = 10;
    f->tick_gap = -1;
    f->label_gap = 4;
    f->tick_colour = 0xB5B6;
    f->tick_count = FADER_TICK_COUNT;
    // On allocation failure the fader works with no ticks instead of failing to construct.
    f->tick_pos = (int *)calloc(FADER_TICK_COUNT, sizeof(int));
    if (!f->tick_pos)
        f->tick_count = 0;
    f->value = 0.0f;
    f->rounded = 0;
    gui::style_init(&f->style);
}

void fader_dtor(const gui::obj_class *, obj *o)
{
    fader *f = (fader *)o;
    free(f->knob_src);
    f->knob_src = nullptr;
    free(f->tick_pos);
    f->tick_pos = nullptr;
    gui::style_reset(&f->style);
}

void fader_event(const gui::obj_class *cls, gui::event *e)
{
    // The base class handles the event first. Events arriving from children (target other than
    // current) or for a deleted target are not handled here.
    gui::class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    fader *f = (fader *)e->target;
    obj *o = &f->base;
    switch (e->code) {
    case gui::ev_size_changed: compute_layout(f); break;
    case gui::ev_draw_main: draw(f, gui::event_draw_ctx(e)); break;
    case gui::ev_pressed: {
        gui::point p = relative_point(o);
        f->last = p;
        gui::area k = knob_rect(f);
        if (!gui::area_has_point(k, p))
            break;
        uint32_t now = gui::tick_now();
        // A second press within FADER_DOUBLE_CLICK_MS of a click on the knob resets to 0 dB
        // without starting a drag. A value already at 0 sends no change.
        if (f->knob_click_ms && now - f->knob_click_ms <= FADER_DOUBLE_CLICK_MS) {
            // A double click on the knob: 0 dB, as desktop faders do.
            f->knob_click_ms = 0;
            if (f->value != 0.0f) {
                f->value = 0.0f;
                f->rounded = 0;
                gui::obj_invalidate(o);
                gui::obj_send(o, gui::ev_value_changed);
            }
            break;
        }
        f->knob_click_ms = 0;
        f->dragging = 1;
        f->moved = false;
        f->fine = false;
        // The page must not scroll while the knob moves.
        f->scroll_flags = o->flags & (gui::flag_scrollable | gui::flag_scroll_chain);
        // Cleared here and restored by end_drag on release or press loss.
        gui::obj_set_flag(o, gui::flag_scrollable | gui::flag_scroll_chain, false);
        gui::obj_invalidate(o);
        break;
    }
    case gui::ev_pressing: {
        if (!f->dragging)
            break;
        gui::point p = relative_point(o);
        // Checked before any mapping, so last only changes when the pointer has moved.
        if (p.x == f->last.x && p.y == f->last.y)
            break;
        // An empty travel has no positions to map the finger to.
        int travel = f->travel_bottom - f->travel_top;
        if (travel <= 0)
            break;
        // Absolute mode: the position is the pointer's height above travel_bottom in permille. A
        // point outside the travel gives a value below 0 or above 1000, which fader_pos_to_value
        // clamps.
        int pos = int(int64_t(f->travel_bottom - p.y) * 1000 / travel);
        // Once the hook reports true, the drag stays relative until it ends. It starts from the
        // knob's current position, so the knob does not jump to the pointer.
        if (!f->fine && fader_fine_hook && fader_fine_hook()) {
            f->fine = true;
            f->fine_pos = float(fader_value_to_pos(f->scale, f->scale_points, f->value));
        }
        if (f->fine) {
            // Relative from the knob, slower than the pointer.
            f->fine_pos +=
                float(f->last.y - p.y) * 1000.0f / float(travel) *
                (fader_fine_hook && fader_fine_hook() ? 1.0f / FADER_FINE_DIVISOR : 1.0f);
            // While the hook keeps returning true, each pixel moves 1000 / travel permille divided
            // by FADER_FINE_DIVISOR, otherwise undivided. The result is kept in 0 .. 1000.
            f->fine_pos = f->fine_pos < 0 ? 0 : f->fine_pos > 1000 ? 1000 : f->fine_pos;
            pos = int(std::lround(f->fine_pos));
        }
        f->last = p;
        float v = fader_pos_to_value(f->scale, f->scale_points, pos);
        // Movement that maps to the same value sends no change and does not count as moved, so it
        // still allows a click.
        if (v == f->value)
            break;
        f->value = v;
        f->rounded = round_half_away(v);
        f->moved = true;
        gui::obj_invalidate(o);
        gui::obj_send(o, gui::ev_value_changed);
        break;
    }
    case gui::ev_released: {
        // A press on the knob released without moving it is a click.
        uint32_t now = gui::tick_now();
        // Only a knob press that changed nothing is a click. The time is stored as at least 1
        // because 0 means no click.
        if (f->dragging && !f->moved)
            f->knob_click_ms = now ? now : 1;
        end_drag(f);
        break;
    }
    case gui::ev_press_lost:
        // A lost press cancels any pending double click as well as the drag.
        f->knob_click_ms = 0;
        end_drag(f);
        break;
    default: break;
    }
}

} // namespace

const gui::obj_class fader_class = {
    &gui::base_class, fader_ctor, fader_dtor, fader_event, sizeof(fader), 130, 130, 0, 0, "fader"};

float fader_clamp_db(float db)
{
    // The limits are the standard table's first and last entries. NaN fails the comparison and
    // becomes the lowest.
    const float lo = fader_standard_scale[0], hi = fader_standard_scale[FADER_SCALE_POINTS - 1];
    if (!(db > lo)) // also NaN
        return lo;
    return db < hi ? db : hi;
}

int fader_value_to_pos(const float *t, int n, float v)
{
    // An unusable table or NaN gives position 0, and values at or beyond either end give 0 or
    // 1000.
    if (!t || n < 2 || std::isnan(v) || v <= t[0])
        return 0;
    if (v >= t[n - 1])
        return 1000;
    for (int k = 0; k + 1 < n; k++) {
        // It finds the first segment containing the value and maps it linearly into that segment's
        // share. With table {-10, 0, 10}, the value 5 lies in segment 1 (500 .. 1000) and gives (5
        // / 10 * 0.5 + 0.5) * 1000 = 750.
        if (!(t[k] <= v && v <= t[k + 1]))
            continue;
        if (v == t[k])
            return k * 1000 / (n - 1);
        float span = t[k + 1] - t[k];
        // A flat or falling segment has no slope to use, so its start position is returned.
        if (span <= 0.0f)
            return k * 1000 / (n - 1);
        float lo = float(k) / float(n - 1), hi = float(k + 1) / float(n - 1);
        float p = ((v - t[k]) / span * (hi - lo) + lo) * 1000.0f;
        return widget_trunc_clamp(p, 0, 1000);
    }
    return 0;
}

float fader_pos_to_value(const float *t, int n, int pos)
{
    if (!t || n < 1)
        return 0.0f;
    if (n < 2)
        return t[0];
    if (pos < 0)
        pos = 0;
    if (pos > 1000)
        pos = 1000;
    // The inverse of fader_value_to_pos. With table {-10, 0, 10} and position 750: k = trunc(2 *
    // 0.75) = 1, base = 500, and the value is 0 + 10 * 250 * 2 / 1000 = 5. Position 1000 yields
    // the last entry directly.
    int k = int(std::trunc(double(n - 1) * pos / 1000.0));
    if (k >= n - 1)
        return t[n - 1];
    int base = k * 1000 / (n - 1);
    return t[k] + (t[k + 1] - t[k]) * float(pos - base) * float(n - 1) / 1000.0f;
}

obj *fader_create(obj *parent)
{
    obj *o = gui::class_new_object(&fader_class, parent);
    if (!o)
        return nullptr;
    gui::class_init_object(o);
    fader *f = (fader *)o;
    widget_card_style_init(&f->style, 16);
    gui::obj_add_style(o, &f->style, gui::part_main);
    // The tick positions are filled here once the object exists. The layout waits for the first
    // size change.
    compute_ticks(f);
    return o;
}

void fader_reset_scale(obj *o)
{
    fader *f = as_fader(o);
    if (!f)
        return;
    f->scale = fader_standard_scale;
    f->scale_points = FADER_SCALE_POINTS;
    compute_ticks(f);
    compute_layout(f);
    gui::obj_invalidate(o);
}

void fader_set_value(obj *o, float db)
{
    fader *f = as_fader(o);
    if (!f)
        return;
    // Stored as given, with no clamping and no ev_value_changed, unlike a drag.
    f->value = db;
    f->rounded = round_half_away(db);
    gui::obj_invalidate(o);
}

float fader_get_value(const obj *o)
{
    fader *f = as_fader(o);
    return f ? f->value : 0.0f;
}

int fader_get_rounded(const obj *o)
{
    fader *f = as_fader(o);
    return f ? f->rounded : 0;
}

void fader_set_knob_src(obj *o, const char *path)
{
    fader *f = as_fader(o);
    if (!f)
        return;
    free(f->knob_src);
    f->knob_src = nullptr;
    f->knob_w = drawn_knob_w;
    f->knob_h = drawn_knob_h;
    // The drawn knob's size is restored first, so a failed image read or a failed strdup leaves
    // the drawn knob.
    gui::image_header h {};
    // An image that cannot be read keeps the drawn knob rather than a knob of no size.
    if (path && path[0] && gui::image_info(path, &h) && h.w > 0 && h.h > 0) {
        f->knob_src = strdup(path);
        if (f->knob_src) {
            f->knob_w = int16_t(h.w);
            f->knob_h = int16_t(h.h);
        }
    }
    gui::obj_invalidate(o);
}

const char *fader_get_knob_src(const obj *o)
{
    fader *f = as_fader(o);
    return f ? f->knob_src : nullptr;
}

int16_t fader_get_travel_top(const obj *o)
{
    fader *f = as_fader(o);
    return f ? f->travel_top : 0;
}

int16_t fader_get_travel_bottom(const obj *o)
{
    fader *f = as_fader(o);
    return f ? f->travel_bottom : 0;
}

void fader_set_fill_colour(obj *o, gui::color c)
{
    if (fader *f = as_fader(o)) {
        f->fill_colour = c;
        gui::obj_invalidate(o);
    }
}

void fader_set_tick_length(obj *o, int16_t length)
{
    if (fader *f = as_fader(o)) {
        f->tick_length = length;
        compute_layout(f);
        gui::obj_invalidate(o);
    }
}

void fader_set_tick_gap(obj *o, int16_t gap)
{
    if (fader *f = as_fader(o)) {
        f->tick_gap = gap;
        compute_layout(f);
        gui::obj_invalidate(o);
    }
}

void fader_set_tick_colour(obj *o, gui::color c)
{
    if (fader *f = as_fader(o)) {
        f->tick_colour = c;
        gui::obj_invalidate(o);
    }
}

int16_t fader_get_tick_gap(const obj *o)
{
    fader *f = as_fader(o);
    // This returns the gap in use, which is the automatic one when tick_gap is negative.
    return f ? f->eff_tick_gap : 0;
}

gui::area fader_knob_area(const obj *o)
{
    fader *f = as_fader(o);
    // The area is relative to the object. A non-fader object gets an empty area, with x2 and y2
    // below x1 and y1.
    return f ? knob_rect(f) : gui::area {0, 0, -1, -1};
}

gui::area fader_track_area(const obj *o)
{
    fader *f = as_fader(o);
    return f ? gui::area {f->track_x1, f->track_y1, f->track_x2, f->track_y2}
             : gui::area {0, 0, -1, -1};
}

bool fader_is_dragging(const obj *o)
{
    fader *f = as_fader(o);
    return f && f->dragging;
}
