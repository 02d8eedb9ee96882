/*
 * Implements the play list as its own object class. Rows live in a growable malloc'd array, and
 * only the rows that fall inside the clip are drawn, so no child objects are created per row. The
 * scroll offset is the one position state. Dragging sets it directly from the press; after a
 * release, after_drag either springs it back into range over SPRING_MS or lets it glide on with
 * the last per-read speed, which decays over GLIDE_MS. One timer, created on first use, drives
 * both. A touch that never moves past the input device's scroll limit counts as a tap: it selects
 * the row under the last point and calls the row callback.
 */
#include "app/widgets/play_list.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/widgets/widget_base.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/indev.h"
#include "gui/style.h"
#include "gui/timer.h"

using gui::obj;

namespace {

constexpr gui::color SELECTED_BG = 0x5C7C;
// A spring back lasts 200 ms and a glide 1000 ms; the motion timer ticks every 16 ms.
constexpr uint32_t SPRING_MS = 200;
constexpr uint32_t GLIDE_MS = 1000;
constexpr uint32_t MOTION_PERIOD_MS = 16;

struct list_obj {
    obj base;
    // rows holds count used entries out of capacity slots; list_add doubles it from 32, and
    // list_clear keeps the buffer.
    list_row *rows;
    int count, capacity;
    int selected;
    // Row i is drawn at content top + offset + i * row_height. clamp_offset keeps the offset
    // within min_offset..0, but a drag can take it outside that range for a while.
    int offset; // 0 or negative
    int row_height;
    // Inner height minus one, refreshed on size changes; min_offset and the page steps use it.
    int view_height;
    list_row_cb cb;
    char *icon;
    // Touch.
    bool pressed, dragging;
    // press_offset is the offset at the press, so a drag sets offset = press_offset + travel;
    // last_y is the latest point, used for the speed and the tap hit test.
    int press_y, press_offset, last_y, velocity; // velocity: pixels per read
    // Motion after a drag.
    gui::timer *motion;
    uint32_t motion_start;
    // springing chooses spring or glide in motion_tick; a spring interpolates from spring_from to
    // spring_to.
    int spring_from, spring_to;
    int glide_velocity;
    bool springing;
};

list_obj *as_list(const obj *o) { return o && o->cls == &list_class ? (list_obj *)o : nullptr; }

// The most negative offset allowed: view height minus content height, or 0 when everything fits.
// For example, 50 rows of 20 px in a 300 px view give 300 - 1000 = -700.
int min_offset(const list_obj *l)
{
    int content = l->count * l->row_height;
    return content <= l->view_height ? 0 : l->view_height - content;
}

int clamp_offset(const list_obj *l, int v)
{
    int lo = min_offset(l);
    return v > 0 ? 0 : v < lo ? lo : v;
}

void stop_motion(list_obj *l)
{
    // The timer is paused, not removed, and the next start_motion reuses it; only the destructor
    // removes it.
    if (l->motion)
        gui::timer_pause(l->motion);
}

void set_offset(list_obj *l, int v)
{
    // An unchanged offset skips the invalidate, so idle ticks do not redraw.
    if (v == l->offset)
        return;
    l->offset = v;
    gui::obj_invalidate(&l->base);
}

void motion_tick(gui::timer *t)
{
    auto *l = static_cast<list_obj *>(gui::timer_user_data(t));
    uint32_t elapsed = gui::tick_since(l->motion_start);
    if (l->springing) {
        if (elapsed >= SPRING_MS) {
            // Once the spring time has passed, the exact target is set, so rounding in the
            // interpolation never leaves the list short of it.
            set_offset(l, l->spring_to);
            stop_motion(l);
            return;
        }
        // Linear interpolation in 64 bits: from -50 to 0, after 100 ms the offset is -50 + 50 *
        // 100 / 200 = -25.
        set_offset(l, l->spring_from +
                          int(int64_t(l->spring_to - l->spring_from) * elapsed / SPRING_MS));
        return;
    }
    if (elapsed >= GLIDE_MS) {
        stop_motion(l);
        return;
    }
    // The speed falls linearly to zero over the glide time.
    int v = int(int64_t(l->glide_velocity) * (GLIDE_MS - elapsed) / GLIDE_MS);
    // Example: a speed of 12 at 250 ms moves 12 * 750 / 1000 = 9 pixels this tick.
    int next = l->offset + v;
    int clamped = clamp_offset(l, next);
    set_offset(l, clamped);
    // The glide stops at an end without springing, or when integer division has brought the step
    // to 0.
    if (clamped != next || v == 0)
        stop_motion(l);
}

void start_motion(list_obj *l)
{
    l->motion_start = gui::tick_now();
    if (!l->motion)
        l->motion = gui::timer_add(motion_tick, MOTION_PERIOD_MS, l);
    gui::timer_resume(l->motion);
}

void after_drag(list_obj *l)
{
    // After a drag past an end, the list springs back to the nearest valid offset; otherwise it
    // glides only if the last move had a speed. The speed is measured per touch read and applied
    // per timer tick.
    int target = clamp_offset(l, l->offset);
    if (target != l->offset) {
        l->springing = true;
        l->spring_from = l->offset;
        l->spring_to = target;
        start_motion(l);
    } else if (l->velocity) {
        l->springing = false;
        l->glide_velocity = l->velocity;
        start_motion(l);
    }
}

int row_at_y(const list_obj *l, int y)
{
    const obj *o = &l->base;
    // rel is the point's y inside the scrolled content. With content top 100, offset -40 and 20 px
    // rows, y = 130 gives rel 70 and row 3; points above the first row or below the last give -1.
    int rel = y - (o->coords.y1 + gui::obj_inset_top(o)) - l->offset;
    if (rel < 0 || l->row_height <= 0)
        return -1;
    int i = rel / l->row_height;
    return i < l->count ? i : -1;
}

void update_view_height(list_obj *l)
{
    obj *o = &l->base;
    l->view_height = gui::obj_height(o) - gui::obj_inset_top(o) - gui::obj_inset_bottom(o) - 1;
    // Lists shorter than their insets get a view height of 0.
    if (l->view_height < 0)
        l->view_height = 0;
}

void draw(list_obj *l, gui::draw_ctx *ctx)
{
    obj *o = &l->base;
    gui::area content = gui::obj_content_area(o);
    bool ok = false;
    // Drawing is clipped to the content area; when the push reports failure nothing is drawn.
    gui::area old = gui::draw_clip_push(ctx, content, &ok);
    if (!ok)
        return;
    gui::text_paint tp;
    gui::obj_text_paint(o, gui::part_main, &tp);
    tp.flags = gui::text_flag_expand | gui::text_flag_dots;
    const gui::font *f = tp.fnt;
    int line = f ? gui::font_line_height(f) : 16;
    gui::line_paint lp;
    gui::line_paint_init(&lp);
    lp.col = gui::palette_main(gui::palette::grey);
    lp.opacity = 102;
    lp.width = 1;
    int h = l->row_height;
    // first is the first row that can be visible: offset -70 with 20 px rows starts at row 3. The
    // loop stops at the first row below the clip.
    int first = h > 0 ? (-l->offset) / h : 0;
    // Room for the longest text and the longest suffix together, since copy_text keeps each within
    // its limit.
    char text[LIST_TEXT_MAX + LIST_SUFFIX_MAX + 2];
    for (int i = first < 0 ? 0 : first; i < l->count; i++) {
        int y = content.y1 + l->offset + i * h;
        if (y > ctx->clip.y2)
            break;
        gui::area row {content.x1, y, content.x2, y + h - 1};
        if (i == l->selected) {
            gui::rect_paint rp;
            gui::rect_paint_init(&rp);
            rp.bg_opa = gui::opa_cover;
            rp.bg_color = SELECTED_BG;
            gui::draw_rect(ctx, &rp, row);
        }
        int x = content.x1 + 4;
        // The icon is 24 by 24 and vertically centred; the text starts 9 px after it.
        if (l->icon) {
            gui::image_paint ip;
            gui::image_paint_init(&ip);
            gui::draw_image_file(
                ctx, &ip, gui::area {x, y + (h - 24) / 2, x + 23, y + (h - 24) / 2 + 23}, l->icon);
            x += 24 + 9;
        }
        std::strcpy(text, l->rows[i].text);
        std::strcat(text, l->rows[i].suffix);
        gui::draw_text(
            ctx, &tp,
            gui::area {x, y + (h - line) / 2, content.x2 - 4, y + (h - line) / 2 + line - 1}, text);
        // A separator on the bottom pixel row of every row except the last.
        if (i + 1 < l->count)
            gui::draw_line(ctx, &lp, gui::point {content.x1, row.y2},
                           gui::point {content.x2, row.y2});
    }
    gui::draw_clip_pop(ctx, old);
}

void list_ctor(const gui::obj_class *, obj *o)
{
    list_obj *l = (list_obj *)o;
    // Starts with no row selected; list_create sets the row height from the font.
    l->selected = -1;
    l->row_height = 0;
}

void list_dtor(const gui::obj_class *, obj *o)
{
    list_obj *l = (list_obj *)o;
    // The timer, whose user data is this list, is removed before the rows and icon are freed.
    if (l->motion)
        gui::timer_remove(l->motion);
    std::free(l->rows);
    std::free(l->icon);
    l->rows = nullptr;
    l->icon = nullptr;
}

void list_event(const gui::obj_class *cls, gui::event *e)
{
    gui::class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    list_obj *l = (list_obj *)e->target;
    gui::indev *dev = gui::event_indev(e);
    switch (e->code) {
    case gui::ev_size_changed:
        // A new size changes view_height and so min_offset, so the offset is clamped again.
        update_view_height(l);
        set_offset(l, clamp_offset(l, l->offset));
        break;
    case gui::ev_draw_main: draw(l, gui::event_draw_ctx(e)); break;
    case gui::ev_pressed:
        if (!dev)
            break;
        // A press stops any spring or glide and records where a possible drag starts; the speed
        // resets so that a tap does not glide.
        stop_motion(l);
        l->pressed = true;
        l->dragging = false;
        l->press_y = l->last_y = gui::indev_point(dev).y;
        l->press_offset = l->offset;
        l->velocity = 0;
        break;
    case gui::ev_pressing: {
        if (!dev || !l->pressed)
            break;
        int y = gui::indev_point(dev).y;
        int limit = gui::indev_settings(dev)->scroll_limit;
        // A drag starts only after the touch moves more than the device's scroll limit from the
        // press; until then the touch can still be a tap.
        if (!l->dragging && std::abs(y - l->press_y) > limit)
            l->dragging = true;
        if (l->dragging) {
            // The speed is the last step between reads. The offset follows the finger unclamped,
            // so the list can be pulled past its ends.
            l->velocity = y - l->last_y;
            set_offset(l, l->press_offset + (y - l->press_y));
        }
        l->last_y = y;
        break;
    }
    case gui::ev_released:
        if (!l->pressed)
            break;
        l->pressed = false;
        if (l->dragging) {
            l->dragging = false;
            after_drag(l);
        } else if (dev) {
            // A tap hit-tests the last point; a point outside the rows selects nothing and calls
            // nothing.
            int i = row_at_y(l, l->last_y);
            if (i >= 0) {
                // list_select sends ev_value_changed before the callback runs.
                list_select(&l->base, i);
                if (l->cb)
                    l->cb(&l->base, i, &l->rows[i]);
            }
        }
        break;
    // Losing the press never counts as a tap, but a drag in progress still springs or glides.
    case gui::ev_press_lost:
        l->pressed = false;
        if (l->dragging) {
            l->dragging = false;
            after_drag(l);
        }
        break;
    default: break;
    }
}

// Copies at most max bytes of text, or nothing for a null text, and always terminates, so out
// needs max + 1 bytes.
void copy_text(char *out, const char *text, int max)
{
    int n = 0;
    if (text)
        while (text[n] && n < max)
            n++;
    // Never end inside a UTF-8 character.
    while (n > 0 && text[n] && (uint8_t(text[n]) & 0xC0) == 0x80)
        n--;
    // When the cut lands on a continuation byte (top bits 10), n backs up to the start of that
    // character, which is left out. With max 63 and a two-byte character at bytes 62..63, 62 bytes
    // are kept.
    if (n)
        std::memcpy(out, text, size_t(n));
    out[n] = 0;
}

} // namespace

const gui::obj_class list_class = {
    &gui::base_class, list_ctor, list_dtor, list_event, sizeof(list_obj), 200, 200, 0, 0,
    "play_list"};

obj *list_create(obj *parent)
{
    obj *o = widget_create_themed(&list_class, parent);
    if (!o)
        return nullptr;
    // The library's own scrolling is off because the list moves by its offset; being clickable
    // gives it press events.
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    gui::obj_set_flag(o, gui::flag_clickable, true);
    list_obj *l = (list_obj *)o;
    const gui::font *f = gui::get_text_font(o);
    // The row height defaults to the font's line height, or 20 without a font.
    l->row_height = f ? gui::font_line_height(f) : 20;
    return o;
}

void list_set_row_height(obj *o, int height)
{
    // A zero or negative height is ignored.
    if (list_obj *l = as_list(o); l && height > 0) {
        l->row_height = height;
        gui::obj_invalidate(o);
    }
}

void list_set_row_cb(obj *o, list_row_cb cb)
{
    if (list_obj *l = as_list(o))
        l->cb = cb;
}

void list_set_icon(obj *o, const char *path)
{
    if (list_obj *l = as_list(o)) {
        std::free(l->icon);
        // The path is duplicated; a null path or a failed strdup leaves no icon.
        l->icon = path ? strdup(path) : nullptr;
        gui::obj_invalidate(o);
    }
}

int list_add(obj *o, int index, const char *text, void *user)
{
    list_obj *l = as_list(o);
    if (!l)
        return -1;
    // A full array doubles, starting at 32 slots; if realloc fails, the list is unchanged and -1
    // is returned.
    if (l->count == l->capacity) {
        int cap = l->capacity ? l->capacity * 2 : 32;
        auto *rows = static_cast<list_row *>(std::realloc(l->rows, size_t(cap) * sizeof(list_row)));
        if (!rows)
            return -1;
        l->rows = rows;
        l->capacity = cap;
    }
    if (index < 0 || index > l->count)
        index = l->count;
    // Shifts the rows from index onwards up one slot; with index == count nothing moves.
    std::memmove(l->rows + index + 1, l->rows + index, size_t(l->count - index) * sizeof(list_row));
    list_row &r = l->rows[index];
    copy_text(r.text, text, LIST_TEXT_MAX);
    r.suffix[0] = 0;
    r.user = user;
    l->count++;
    // A selection at or after the insert point moves with its row; no event is sent.
    if (l->selected >= index)
        l->selected++;
    gui::obj_invalidate(o);
    return index;
}

list_row *list_row_at(obj *o, int index)
{
    list_obj *l = as_list(o);
    return l && index >= 0 && index < l->count ? &l->rows[index] : nullptr;
}

list_row *list_next(obj *o, const list_row *row)
{
    list_obj *l = as_list(o);
    if (!l || !row)
        return nullptr;
    // The index comes from the row's position in this list's array, so row must point into it; the
    // last row gives null.
    int i = int(row - l->rows) + 1;
    return i > 0 && i < l->count ? &l->rows[i] : nullptr;
}

void list_set_suffix(obj *o, int index, const char *suffix)
{
    if (list_row *r = list_row_at(o, index)) {
        copy_text(r->suffix, suffix, LIST_SUFFIX_MAX);
        gui::obj_invalidate(o);
    }
}

void list_clear(obj *o)
{
    list_obj *l = as_list(o);
    if (!l)
        return;
    stop_motion(l);
    // Rows are dropped by count only; the buffer and capacity stay for later adds.
    l->count = 0;
    l->selected = -1;
    l->offset = 0;
    gui::obj_invalidate(o);
    gui::obj_send(o, gui::ev_value_changed);
}

void list_select(obj *o, int index)
{
    list_obj *l = as_list(o);
    if (!l)
        return;
    // Any index outside -1..count-1 clears the selection. The event is sent even when the
    // selection is unchanged.
    if (index < -1 || index >= l->count)
        index = -1;
    l->selected = index;
    gui::obj_invalidate(o);
    gui::obj_send(o, gui::ev_value_changed);
}

void list_scroll_to(obj *o, int index)
{
    list_obj *l = as_list(o);
    if (!l || index < 0 || index >= l->count)
        return;
    stop_motion(l);
    // Puts the row at the top of the view, as far as min_offset allows: row 45 of 50, with 20 px
    // rows in a 300 px view, asks for -900 but gets -700.
    set_offset(l, clamp_offset(l, -index * l->row_height));
}

void list_page_up(obj *o)
{
    if (list_obj *l = as_list(o)) {
        stop_motion(l);
        // Moves one view height towards the top, and never past 0.
        set_offset(l, clamp_offset(l, l->offset + l->view_height));
    }
}

void list_page_down(obj *o)
{
    if (list_obj *l = as_list(o)) {
        stop_motion(l);
        set_offset(l, clamp_offset(l, l->offset - l->view_height));
    }
}

int list_count(const obj *o)
{
    list_obj *l = as_list(o);
    return l ? l->count : 0;
}

int list_selected(const obj *o)
{
    list_obj *l = as_list(o);
    return l ? l->selected : -1;
}

int list_offset(const obj *o)
{
    list_obj *l = as_list(o);
    return l ? l->offset : 0;
}

int list_view_height(const obj *o)
{
    list_obj *l = as_list(o);
    return l ? l->view_height : 0;
}

void list_swap(obj *a, obj *b)
{
    list_obj *x = as_list(a), *y = as_list(b);
    if (!x || !y)
        return;
    // Motion stops on both lists before their arrays trade places; callbacks, icons and row
    // heights stay with their objects.
    stop_motion(x);
    stop_motion(y);
    std::swap(x->rows, y->rows);
    std::swap(x->count, y->count);
    std::swap(x->capacity, y->capacity);
    std::swap(x->selected, y->selected);
    x->offset = clamp_offset(x, 0);
    y->offset = clamp_offset(y, 0);
    gui::obj_invalidate(a);
    gui::obj_invalidate(b);
}
