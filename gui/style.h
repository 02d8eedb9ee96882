// Style properties: shared style lists, local properties per part and state, and the cascade.
//
// A value for a selector (part | states) applies when the object's current state contains all
// of the selector's states. Among the values that apply, the one with the numerically highest
// state set wins (state_pressed beats state_checked, and checked|pressed beats both); at equal
// states a local value beats a shared style, and a style added later beats an earlier one.
// Text properties are inherited from the parent when no value applies.
#pragma once
#include "gui/obj.h"
#include <cstdint>

namespace gui {

struct font;
struct image;

// Value of prop_bg_grad_dir. Enums here without an explicit case in style_prop_default resolve to
// their 0 member, so the default is none.
enum class grad_dir : uint8_t { none, ver, hor };
// Value of prop_text_align, inherited from ancestors like the other text properties; the default
// is automatic (0).
enum class text_align : uint8_t { automatic, left, center, right };
// Bit flags for prop_border_side, combined with |, e.g. side_top | side_bottom = 3; side_full is 1
// | 2 | 4 | 8 = 15 and is the default.
enum : uint8_t {
    side_none = 0,
    side_bottom = 1,
    side_top = 2,
    side_left = 4,
    side_right = 8,
    side_full = 15
};
// Value of prop_layout; changing it re-lays out the object and marks its children.
enum class layout_kind : uint8_t { none, flex, grid };

// Bit-coded: 1 selects column, 4 wrap and 8 reverse, so column_wrap_reverse = 1 | 4 | 8 = 13 and
// row_reverse = 8. The 0 default is row.
enum class flex_flow : uint8_t {
    row = 0,
    column = 1,
    row_wrap = 4,
    column_wrap = 5,
    row_reverse = 8,
    column_reverse = 9,
    row_wrap_reverse = 12,
    column_wrap_reverse = 13,
};
// Shared by main, cross and track placement; all three default to start (0).
enum class flex_align : uint8_t { start, end, center, space_evenly, space_around, space_between };
// The grid cell x and y aligns default to start explicitly; the grid column and row aligns reach
// start through the 0 default.
enum class grid_align : uint8_t {
    start,
    center,
    end,
    stretch,
    space_evenly,
    space_around,
    space_between
};

// A colour filter maps a colour (e.g. darken when pressed); opacity is color_filter_opa.
struct color_filter {
    // Receives the filter itself, so one function can serve several filters that differ in
    // user_data. When called through obj_filter_color, level is the part's color_filter_opa and is
    // never 0, since that case returns early.
    color (*fn)(const color_filter *f, color c, opa level);
    // Free for the filter function; darken_filter leaves it null.
    void *user_data;
};
// Its fn is darken_fn and its user_data is null; set it with set_color_filter and tune it with
// set_color_filter_opa, as a level of 0 leaves colours untouched.
extern const color_filter darken_filter; // darkens by the given level

// The numeric order is part of the contract: prop_affects_layout, prop_affects_own_layout and
// prop_affects_ext_draw test ranges such as prop_pad_top..prop_pad_column. A property inserted
// inside a range joins that group, and one inserted between groups joins none. prop_invalid is 0
// and resolves to the default 0.
enum style_prop : uint16_t {
    prop_invalid = 0,
    // Default: the first nonzero width_def up the class chain, else size_content; prop_width
    // through prop_align all affect layout.
    prop_width,
    prop_min_width,
    // Defaults to coord_max, as does prop_max_height.
    prop_max_width,
    prop_height,
    prop_min_height,
    prop_max_height,
    prop_x,
    prop_y,
    prop_align,
    prop_radius,
    prop_clip_corner,
    // prop_pad_top through prop_pad_column also re-lay out the object's children.
    prop_pad_top,
    prop_pad_bottom,
    prop_pad_left,
    prop_pad_right,
    prop_pad_row,
    prop_pad_column,
    prop_bg_color,
    prop_bg_opa,
    prop_bg_grad_color,
    prop_bg_grad_dir,
    prop_bg_main_stop,
    prop_bg_grad_stop,
    prop_border_color,
    prop_border_opa,
    // The only border property that affects layout; prop_border_opa defaults to 255 and
    // prop_border_side to side_full.
    prop_border_width,
    prop_border_side,
    prop_border_post,
    // prop_outline_width through prop_shadow_opa form the range that refreshes the extra draw
    // size, colours and opacities included.
    prop_outline_width,
    prop_outline_color,
    prop_outline_opa,
    prop_outline_pad,
    prop_shadow_width,
    prop_shadow_ofs_x,
    prop_shadow_ofs_y,
    prop_shadow_spread,
    prop_shadow_color,
    prop_shadow_opa,
    prop_image_opa,
    prop_image_recolor,
    prop_image_recolor_opa,
    // prop_line_width and prop_arc_width default to 1; the line and arc opacities default to 255.
    prop_line_width,
    prop_line_dash_width,
    prop_line_dash_gap,
    prop_line_rounded,
    prop_line_color,
    prop_line_opa,
    prop_arc_width,
    prop_arc_rounded,
    prop_arc_color,
    prop_arc_opa,
    // prop_text_color through prop_text_align are the inherited properties; font, letter space and
    // line space also re-lay out the whole subtree when changed through obj_style_changed.
    prop_text_color,
    prop_text_opa,
    prop_text_font,
    prop_text_letter_space,
    prop_text_line_space,
    prop_text_align,
    // Defaults to 255 and is not inherited.
    prop_opa,
    // Pointer property; prop_color_filter_opa is its level, and a level of 0 disables the filter.
    prop_color_filter,
    prop_color_filter_opa,
    prop_anim_time,
    prop_layout,
    // prop_flex_flow through prop_flex_track_place re-lay out the children; prop_flex_grow affects
    // only the object's own placement.
    prop_flex_flow,
    prop_flex_main_place,
    prop_flex_cross_place,
    prop_flex_track_place,
    prop_flex_grow,
    // Pointer properties holding track arrays; both re-lay out the object's children.
    prop_grid_column_dsc,
    prop_grid_row_dsc,
    prop_grid_column_align,
    prop_grid_row_align,
    // prop_grid_cell_column_pos through prop_grid_cell_y_align affect layout; both spans default
    // to 1 and both aligns to start.
    prop_grid_cell_column_pos,
    prop_grid_cell_column_span,
    prop_grid_cell_x_align,
    prop_grid_cell_row_pos,
    prop_grid_cell_row_span,
    prop_grid_cell_y_align,
    // One past the last built-in id, so it counts the built-ins including prop_invalid.
    prop_builtin_count,
    // Ids from here up are free for the application (e.g. a tag in 4094); see style_register_prop.
    prop_custom_first = 0x100,
};
// A fresh custom id; the registered ones start at 0x1000 + 0x100 so that fixed ids below stay free.
uint16_t style_register_prop();

// A value holds a number (also colours and enums) or a pointer (fonts, filters, grid tracks).
struct style_value {
    // Numbers, colours, opacities and enum values, cast to int32_t by the typed setters and back
    // by the getters.
    int32_t num;
    // Fonts, colour filters and grid track arrays; only the pointer is stored, so the pointee must
    // outlive every use.
    const void *ptr;
};
// Each builder zeroes the other field. obj_set_local compares both fields to spot an unchanged
// value, so a value built by hand with a stray second field counts as changed.
inline style_value sv_num(int32_t n) { return style_value {n, nullptr}; }
inline style_value sv_ptr(const void *p) { return style_value {0, p}; }

// A shared style: a list of properties that many objects can reference (keep it alive as long
// as they do). Change it through style_set; call style_report_change afterwards for objects
// already using it.
struct style_entry {
    // Unique within a style; style_set updates an existing entry instead of adding a second one.
    uint16_t prop;
    style_value v;
};
// Zero-initialised means empty. entries is a realloc-grown array of exactly count entries,
// searched linearly and freed only by style_reset; copying the struct shares the array.
struct style {
    style_entry *entries;
    uint16_t count;
};
void style_init(style *s);
void style_reset(style *s); // frees the entries
// Changes only the style; objects already using it read the new value on lookup but are not
// re-laid out or redrawn.
void style_set(style *s, uint16_t prop, style_value v);
// Reads this style alone, not the cascade; out may be null.
bool style_get(const style *s, uint16_t prop, style_value *out);
// Returns false when the property is absent; like style_set, it restyles no objects.
bool style_remove(style *s, uint16_t prop);
void style_report_change(style *s); // restyle every object (null: all styles)

// Adding the same style twice keeps two references; the one added later wins ties in the cascade.
void obj_add_style(obj *o, style *s, selector sel = 0);
// Only references with exactly this selector are removed; the same style under another selector
// stays.
void obj_remove_style(obj *o, style *s, selector sel = 0); // s null: all shared styles of sel
// Also clears every local property, then restyles the object fully.
void obj_remove_all_styles(obj *o);

// Local properties (one per object, property and selector).
void obj_set_local(obj *o, uint16_t prop, style_value v, selector sel = 0);
// Exact selector match, without the state matching of obj_style_value; out may be null.
bool obj_get_local(const obj *o, uint16_t prop, selector sel, style_value *out);
// Returns false, with no restyle, when no entry matches.
bool obj_remove_local(obj *o, uint16_t prop, selector sel);

// The value in effect for the object's current state (cascade, inheritance, default).
style_value obj_style_value(const obj *o, uint32_t part, uint16_t prop);
// As above for a given state instead of the current one.
style_value obj_style_value_in(const obj *o, uint32_t part, uint16_t state, uint16_t prop);
// The default when nothing applies.
style_value style_prop_default(const obj *o, uint16_t prop);
// Called after a style change: re-lays out / redraws as the property needs.
void obj_style_changed(obj *o, uint16_t prop);

// Colour after the part's colour filter (unchanged when the part has none).
color obj_filter_color(const obj *o, uint32_t part, color c);

// Typed setters and getters: set_<name>(obj, value, selector), set_<name>(style, value),
// get_<name>(obj, part).
#define GUI_STYLE_PROPS(X)                                                                                            \
    X(width, prop_width, coord)                                                                                       \
    X(min_width, prop_min_width, coord) X(max_width, prop_max_width, coord) X(                                        \
        height, prop_height, coord) X(min_height, prop_min_height,                                                    \
                                      coord) X(max_height, prop_max_height, coord)                                    \
        X(x, prop_x, coord) X(y, prop_y, coord) X(align, prop_align, gui::align) X(                                   \
            radius, prop_radius, coord) X(clip_corner, prop_clip_corner,                                              \
                                          bool) X(pad_top, prop_pad_top,                                              \
                                                  coord) X(pad_bottom, prop_pad_bottom, coord)                        \
            X(pad_left, prop_pad_left, coord) X(pad_right, prop_pad_right, coord) X(                                  \
                pad_row, prop_pad_row,                                                                                \
                coord) X(pad_column, prop_pad_column, coord)                                                          \
                X(bg_color, prop_bg_color, color) X(bg_opa, prop_bg_opa, opa) X(                                      \
                    bg_grad_color,                                                                                    \
                    prop_bg_grad_color,                                                                               \
                    color) X(bg_grad_dir, prop_bg_grad_dir,                                                           \
                             grad_dir) X(bg_main_stop, prop_bg_main_stop, uint8_t)                                    \
                    X(bg_grad_stop, prop_bg_grad_stop,                                                                \
                      uint8_t) X(border_color, prop_border_color,                                                     \
                                 color) X(border_opa, prop_border_opa, opa)                                           \
                        X(border_width, prop_border_width, coord) X(                                                  \
                            border_side,                                                                              \
                            prop_border_side,                                                                         \
                            uint8_t) X(border_post, prop_border_post,                                                 \
                                       bool) X(outline_width, prop_outline_width,                                     \
                                               coord) X(outline_color, prop_outline_color, color)                     \
                            X(outline_opa, prop_outline_opa, opa) X(                                                  \
                                outline_pad,                                                                          \
                                prop_outline_pad,                                                                     \
                                coord) X(shadow_width, prop_shadow_width,                                             \
                                         coord) X(shadow_ofs_x, prop_shadow_ofs_x, coord)                             \
                                X(shadow_ofs_y, prop_shadow_ofs_y, coord) X(                                          \
                                    shadow_spread,                                                                    \
                                    prop_shadow_spread,                                                               \
                                    coord) X(shadow_color, prop_shadow_color,                                         \
                                             color) X(shadow_opa, prop_shadow_opa, opa)                               \
                                    X(image_opa, prop_image_opa, opa) X(                                              \
                                        image_recolor,                                                                \
                                        prop_image_recolor,                                                           \
                                        color) X(image_recolor_opa, prop_image_recolor_opa,                           \
                                                 opa) X(line_width, prop_line_width, coord)                           \
                                        X(line_dash_width, prop_line_dash_width, coord) X(                            \
                                            line_dash_gap,                                                            \
                                            prop_line_dash_gap,                                                       \
                                            coord) X(line_rounded, prop_line_rounded,                                 \
                                                     bool) X(line_color, prop_line_color,                             \
                                                             color) X(line_opa, prop_line_opa, opa)                   \
                                            X(arc_width, prop_arc_width,                                              \
                                              coord) X(arc_rounded, prop_arc_rounded,                                 \
                                                       bool) X(arc_color, prop_arc_color,                             \
                                                               color) X(arc_opa, prop_arc_opa, opa)                   \
                                                X(text_color, prop_text_color, color) X(                              \
                                                    text_opa,                                                         \
                                                    prop_text_opa,                                                    \
                                                    opa) X(text_letter_space,                                         \
                                                           prop_text_letter_space, coord)                             \
                                                    X(text_line_space, prop_text_line_space, coord) X(                \
                                                        text_align,                                                   \
                                                        prop_text_align,                                              \
                                                        gui::text_align) X(opa, prop_opa, opa)                        \
                                                        X(color_filter_opa, prop_color_filter_opa,                    \
                                                          opa) X(anim_time, prop_anim_time,                           \
                                                                 uint32_t) X(layout, prop_layout,                     \
                                                                             layout_kind)                             \
                                                            X(flex_flow, prop_flex_flow,                              \
                                                              gui::                                                   \
                                                                  flex_flow) X(flex_main_place,                       \
                                                                               prop_flex_main_place,                  \
                                                                               flex_align)                            \
                                                                X(flex_cross_place,                                   \
                                                                  prop_flex_cross_place,                              \
                                                                  flex_align)                                         \
                                                                    X(                                                \
                                                                        flex_track_place,                             \
                                                                        prop_flex_track_place,                        \
                                                                        flex_align) X(flex_grow,                      \
                                                                                      prop_flex_grow,                 \
                                                                                      uint8_t)                        \
                                                                        X(grid_column_align,                          \
                                                                          prop_grid_column_align,                     \
                                                                          grid_align) X(grid_row_align,               \
                                                                                        prop_grid_row_align,          \
                                                                                        grid_align)                   \
                                                                            X(grid_cell_column_pos,                   \
                                                                              prop_grid_cell_column_pos,              \
                                                                              int32_t) X(grid_cell_column_span,       \
                                                                                         prop_grid_cell_column_span,  \
                                                                                         int32_t)                     \
                                                                                X(grid_cell_x_align,                  \
                                                                                  prop_grid_cell_x_align,             \
                                                                                  grid_align)                         \
                                                                                    X(grid_cell_row_pos,              \
                                                                                      prop_grid_cell_row_pos,         \
                                                                                      int32_t)                        \
                                                                                        X(grid_cell_row_span,         \
                                                                                          prop_grid_cell_row_span,    \
                                                                                          int32_t)                    \
                                                                                            X(grid_cell_y_align,      \
                                                                                              prop_grid_cell_y_align, \
                                                                                              grid_align)

// Properties stored in the ptr field; every other typed property goes through GUI_STYLE_PROPS and
// num. text_font defaults to font_default() when nothing applies.
#define GUI_STYLE_PTR_PROPS(X)                                                                     \
    X(text_font, prop_text_font, const font *)                                                     \
    X(color_filter, prop_color_filter, const color_filter *)                                       \
        X(grid_column_dsc, prop_grid_column_dsc, const coord *)                                    \
            X(grid_row_dsc, prop_grid_row_dsc, const coord *)

// The object setter writes a local property through obj_set_local, which restyles the object at
// once. The style setter only calls style_set and leaves the style's users for
// style_report_change. The getter resolves the object's current state through the cascade and
// casts num back, e.g. get_width(o) on an object with nothing set returns the class chain's
// width_def or size_content.
#define GUI_DECLARE_NUM_PROP(name, id, type)                                                       \
    inline void set_##name(obj *o, type v, selector sel = 0)                                       \
    {                                                                                              \
        obj_set_local(o, id, sv_num((int32_t)v), sel);                                             \
    }                                                                                              \
    inline void set_##name(style *s, type v) { style_set(s, id, sv_num((int32_t)v)); }             \
    inline type get_##name(const obj *o, uint32_t part = part_main)                                \
    {                                                                                              \
        return (type)obj_style_value(o, part, id).num;                                             \
    }
// The same three functions for pointer values, storing and reading ptr; num stays 0.
#define GUI_DECLARE_PTR_PROP(name, id, type)                                                       \
    inline void set_##name(obj *o, type v, selector sel = 0)                                       \
    {                                                                                              \
        obj_set_local(o, id, sv_ptr(v), sel);                                                      \
    }                                                                                              \
    inline void set_##name(style *s, type v) { style_set(s, id, sv_ptr(v)); }                      \
    inline type get_##name(const obj *o, uint32_t part = part_main)                                \
    {                                                                                              \
        return (type)obj_style_value(o, part, id).ptr;                                             \
    }
// Each list entry yields two set_<name> overloads and one get_<name>, e.g. set_bg_color(o, c,
// sel), set_bg_color(s, c) and get_bg_color(o, part).
GUI_STYLE_PROPS(GUI_DECLARE_NUM_PROP)
GUI_STYLE_PTR_PROPS(GUI_DECLARE_PTR_PROP)
#undef GUI_DECLARE_NUM_PROP
#undef GUI_DECLARE_PTR_PROP

// Shorthands.
inline void set_pad_all(obj *o, coord p, selector sel = 0)
{
    // Four separate local properties; each call runs obj_style_changed and invalidates on its own.
    set_pad_top(o, p, sel);
    set_pad_bottom(o, p, sel);
    set_pad_left(o, p, sel);
    set_pad_right(o, p, sel);
}
// Users of the style need style_report_change afterwards.
inline void set_pad_all(style *s, coord p)
{
    set_pad_top(s, p);
    set_pad_bottom(s, p);
    set_pad_left(s, p);
    set_pad_right(s, p);
}
// Left and right only; top and bottom stay as they are.
inline void set_pad_hor(obj *o, coord p, selector sel = 0)
{
    set_pad_left(o, p, sel);
    set_pad_right(o, p, sel);
}
// Top and bottom only.
inline void set_pad_ver(obj *o, coord p, selector sel = 0)
{
    set_pad_top(o, p, sel);
    set_pad_bottom(o, p, sel);
}
// Both properties lie in the own-layout range, so the children are re-laid out.
inline void set_pad_gap(obj *o, coord p, selector sel = 0)
{
    set_pad_row(o, p, sel);
    set_pad_column(o, p, sel);
}
// Style version of set_pad_gap.
inline void set_pad_gap(style *s, coord p)
{
    set_pad_row(s, p);
    set_pad_column(s, p);
}
// Two independent local properties; special values such as size_content pass through unchanged.
inline void set_size(obj *o, coord w, coord h, selector sel = 0)
{
    set_width(o, w, sel);
    set_height(o, h, sel);
}
// As set_size, but for a shared style; its users are not restyled.
inline void set_size(style *s, coord w, coord h)
{
    set_width(s, w);
    set_height(s, h);
}

} // namespace gui
