/*
 * Stores style properties in small heap arrays and resolves them into the values in effect. Shared
 * styles hold property-value entries, while each object holds references to styles plus its own
 * local entries, every one tagged with a selector of part and states. obj_style_value_in walks
 * from the object up through its parents, picks the best matching value on each level, and falls
 * back to style_prop_default. Changes made through an object end in restyle or obj_style_changed,
 * which mark layout, refresh the extra draw size and invalidate as the property needs. Edits to a
 * shared style reach its users only through style_report_change.
 */
#include "gui/style.h"

#include <cstdlib>
#include <cstring>

#include "gui/display.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/internal.h"
#include "gui/layout.h"

namespace gui {

namespace {

// Counter for style_register_prop: the first call returns 0x1100, the next 0x1101, and so on.
uint16_t next_custom_prop = 0x1100;

// Fits the color_filter signature; the filter and its user_data are ignored, and only the level
// sets how much to darken.
color darken_fn(const color_filter *, color c, opa level) { return color_darken(c, level); }

} // namespace

const color_filter darken_filter = {darken_fn, nullptr};

uint16_t style_register_prop() { return next_custom_prop++; }

// These six text properties are the only ones obj_style_value_in goes on to look up on ancestors.
bool prop_is_inherited(uint16_t p)
{
    switch (p) {
    case prop_text_color:
    case prop_text_opa:
    case prop_text_font:
    case prop_text_letter_space:
    case prop_text_line_space:
    case prop_text_align: return true;
    default: return false;
    }
}

// Properties that move the object's children; the range tests rely on the order of style_prop.
bool prop_affects_own_layout(uint16_t p)
{
    return (p >= prop_pad_top && p <= prop_pad_column) || p == prop_border_width ||
           p == prop_layout || (p >= prop_flex_flow && p <= prop_flex_track_place) ||
           p == prop_grid_column_dsc || p == prop_grid_row_dsc || p == prop_grid_column_align ||
           p == prop_grid_row_align || p == prop_text_font || p == prop_text_letter_space ||
           p == prop_text_line_space;
}

// Adds what places the object inside its parent: size, position and align, flex grow and the grid
// cell range.
bool prop_affects_layout(uint16_t p)
{
    return (p >= prop_width && p <= prop_align) || prop_affects_own_layout(p) ||
           p == prop_flex_grow || (p >= prop_grid_cell_column_pos && p <= prop_grid_cell_y_align);
}

// Outline and shadow reach outside the object, so any of them, colours included, refreshes the
// extra draw size.
bool prop_affects_ext_draw(uint16_t p) { return (p >= prop_outline_width && p <= prop_shadow_opa); }

// Zeroes only; a style that already holds entries needs style_reset, or its array leaks.
void style_init(style *s) { *s = style {}; }

void style_reset(style *s)
{
    free(s->entries);
    *s = style {};
}

// Updates in place when the property is present, else grows the array by one entry; on realloc
// failure the style is unchanged and nothing is reported. Objects using the style are not restyled
// here.
void style_set(style *s, uint16_t prop, style_value v)
{
    for (uint16_t i = 0; i < s->count; i++)
        if (s->entries[i].prop == prop) {
            s->entries[i].v = v;
            return;
        }
    style_entry *n = (style_entry *)realloc(s->entries, sizeof(style_entry) * (s->count + 1));
    if (!n)
        return;
    s->entries = n;
    s->entries[s->count++] = style_entry {prop, v};
}

bool style_get(const style *s, uint16_t prop, style_value *out)
{
    for (uint16_t i = 0; i < s->count; i++)
        if (s->entries[i].prop == prop) {
            if (out)
                *out = s->entries[i].v;
            return true;
        }
    return false;
}

// Shifts the tail down, e.g. removing index 0 of 3 moves 2 entries; the array is not shrunk.
bool style_remove(style *s, uint16_t prop)
{
    for (uint16_t i = 0; i < s->count; i++)
        if (s->entries[i].prop == prop) {
            memmove(&s->entries[i], &s->entries[i + 1], sizeof(style_entry) * (s->count - i - 1));
            s->count--;
            return true;
        }
    return false;
}

static void restyle_all(obj *o, void *)
{
    obj_mark_layout(o);
    obj_refresh_ext_draw(o);
    obj_invalidate(o);
}

// The whole subtree is restyled because inherited text values can reach it; the return keeps an
// object that references the style twice from being restyled twice.
static void restyle_users(obj *o, void *user)
{
    for (uint16_t i = 0; i < o->style_count; i++)
        if (o->styles[i].s == (style *)user) {
            restyle_all(o, nullptr);
            for_each_subtree(o, restyle_all, nullptr);
            return;
        }
}

void style_report_change(style *s)
{
    if (s)
        for_each_obj(restyle_users, s);
    else
        for_each_obj(restyle_all, nullptr);
}

static void restyle(obj *o)
{
    // Any property may have changed: geometry, extra draw size and pixels.
    obj_mark_layout(o);
    // Children too, as the added or removed style may have carried padding or layout properties.
    layout_mark_children(o);
    obj_refresh_ext_draw(o);
    obj_invalidate(o);
    // Only this full restyle sends ev_style_changed; obj_style_changed does not.
    obj_send(o, ev_style_changed, nullptr);
}

// Appending makes the new style win ties over earlier ones; duplicates are allowed, and a failed
// realloc changes nothing and skips the restyle.
void obj_add_style(obj *o, style *s, selector sel)
{
    if (!o || !s)
        return;
    style_ref *n = (style_ref *)realloc(o->styles, sizeof(style_ref) * (o->style_count + 1));
    if (!n)
        return;
    o->styles = n;
    o->styles[o->style_count++] = style_ref {s, sel};
    restyle(o);
}

void obj_remove_style(obj *o, style *s, selector sel)
{
    if (!o)
        return;
    // Compacts in place with write index w, keeping only the references that do not match.
    uint16_t w = 0;
    for (uint16_t i = 0; i < o->style_count; i++) {
        bool match = o->styles[i].sel == sel && (s == nullptr || o->styles[i].s == s);
        if (!match)
            o->styles[w++] = o->styles[i];
    }
    if (w == o->style_count)
        return;
    o->style_count = w;
    restyle(o);
}

// Also drops the local properties; o must not be null here.
void obj_remove_all_styles(obj *o)
{
    free(o->styles);
    o->styles = nullptr;
    o->style_count = 0;
    free(o->locals);
    o->locals = nullptr;
    o->local_count = 0;
    restyle(o);
}

void obj_set_local(obj *o, uint16_t prop, style_value v, selector sel)
{
    if (!o)
        return;
    local_prop *lp = nullptr;
    for (uint16_t i = 0; i < o->local_count; i++)
        if (o->locals[i].prop == prop && o->locals[i].sel == sel) {
            lp = &o->locals[i];
            break;
        }
    if (lp) {
        // An unchanged value returns without layout or redraw; both fields must match.
        if (lp->v.num == v.num && lp->v.ptr == v.ptr)
            return;
        lp->v = v;
    } else {
        local_prop *n = (local_prop *)realloc(o->locals, sizeof(local_prop) * (o->local_count + 1));
        if (!n)
            return;
        o->locals = n;
        o->locals[o->local_count++] = local_prop {sel, prop, v};
    }
    obj_style_changed(o, prop);
}

bool obj_get_local(const obj *o, uint16_t prop, selector sel, style_value *out)
{
    if (!o)
        return false;
    for (uint16_t i = 0; i < o->local_count; i++)
        if (o->locals[i].prop == prop && o->locals[i].sel == sel) {
            if (out)
                *out = o->locals[i].v;
            return true;
        }
    return false;
}

bool obj_remove_local(obj *o, uint16_t prop, selector sel)
{
    if (!o)
        return false;
    for (uint16_t i = 0; i < o->local_count; i++)
        if (o->locals[i].prop == prop && o->locals[i].sel == sel) {
            memmove(&o->locals[i], &o->locals[i + 1],
                    sizeof(local_prop) * (o->local_count - i - 1));
            o->local_count--;
            obj_style_changed(o, prop);
            return true;
        }
    return false;
}

// Objects being deleted get no layout marks or redraws.
void obj_style_changed(obj *o, uint16_t prop)
{
    if (o->deleting)
        return;
    if (prop_affects_layout(prop)) {
        if (prop_affects_own_layout(prop))
            layout_mark_children(o);
        obj_mark_layout(o);
    }
    if (prop_affects_ext_draw(prop))
        obj_refresh_ext_draw(o);
    if (prop == prop_text_font || prop == prop_text_letter_space || prop == prop_text_line_space) {
        // Labels below may change size with the text style.
        for_each_subtree(
            o, [](obj *c, void *) { obj_mark_layout(c); }, nullptr);
    }
    obj_invalidate(o);
}

style_value style_prop_default(const obj *o, uint16_t prop)
{
    switch (prop) {
    case prop_width:
    case prop_height: {
        // First nonzero width_def or height_def up the class chain; with no object or all zero,
        // size_content.
        for (const obj_class *c = o ? o->cls : nullptr; c; c = c->base) {
            coord v = prop == prop_width ? c->width_def : c->height_def;
            if (v)
                return sv_num(v);
        }
        return sv_num(size_content);
    }
    case prop_max_width:
    case prop_max_height: return sv_num(coord_max);
    case prop_bg_color: return sv_num(0xFFFF);
    case prop_bg_grad_color: return sv_num(0x0000);
    case prop_bg_grad_stop: return sv_num(255);
    case prop_border_opa:
    case prop_outline_opa:
    case prop_shadow_opa:
    case prop_image_opa:
    case prop_line_opa:
    case prop_arc_opa:
    case prop_text_opa:
    case prop_opa: return sv_num(255);
    case prop_border_side: return sv_num(side_full);
    case prop_line_width:
    case prop_arc_width: return sv_num(1);
    case prop_text_font: return sv_ptr(font_default());
    case prop_text_color: return sv_num(0x0000);
    case prop_grid_cell_column_span:
    case prop_grid_cell_row_span: return sv_num(1);
    case prop_grid_cell_x_align:
    case prop_grid_cell_y_align: return sv_num((int32_t)grid_align::start);
    default: return sv_num(0);
    }
}

// On each level, best holds the state set of the current winner, starting at -1 so that state 0
// can win. Locals are scanned before shared styles, which run from last added to first, and the
// strict > test gives them their precedence at equal states. A selector applies when s & ~st is 0:
// with st = 0b0011, state 0b0010 applies and 0b0100 does not.
style_value obj_style_value_in(const obj *o, uint32_t part, uint16_t state, uint16_t prop)
{
    for (const obj *cur = o; cur; cur = cur->parent) {
        int32_t best = -1;
        style_value val {0, nullptr};
        // Ancestors are matched in their own current state and on their main part only.
        uint16_t st = cur == o ? state : cur->state;
        uint32_t pt = cur == o ? part : part_main;
        for (uint16_t i = 0; i < cur->local_count; i++) {
            const local_prop &lp = cur->locals[i];
            if (lp.prop != prop || selector_part(lp.sel) != pt)
                continue;
            uint16_t s = selector_state(lp.sel);
            if ((s & ~st) != 0 || (int32_t)s <= best)
                continue;
            best = s;
            val = lp.v;
        }
        for (int i = (int)cur->style_count - 1; i >= 0; i--) {
            const style_ref &r = cur->styles[i];
            if (selector_part(r.sel) != pt)
                continue;
            uint16_t s = selector_state(r.sel);
            if ((s & ~st) != 0 || (int32_t)s <= best)
                continue;
            style_value v;
            if (style_get(r.s, prop, &v)) {
                best = s;
                val = v;
            }
        }
        if (best >= 0)
            return val;
        // Non-inherited properties stop at the object; inherited ones go on to the parent.
        if (!prop_is_inherited(prop) || (cur == o && part != part_main && !prop_is_inherited(prop)))
            break;
    }
    // The default is computed for the original object, not for the last ancestor visited.
    return style_prop_default(o, prop);
}

style_value obj_style_value(const obj *o, uint32_t part, uint16_t prop)
{
    return obj_style_value_in(o, part, o->state, prop);
}

// The filter itself comes through the cascade; no filter, no fn or a level of 0 returns the colour
// as it is.
color obj_filter_color(const obj *o, uint32_t part, color c)
{
    const color_filter *f = get_color_filter(o, part);
    if (!f || !f->fn)
        return c;
    opa level = get_color_filter_opa(o, part);
    if (level == 0)
        return c;
    return f->fn(f, c, level);
}

} // namespace gui
