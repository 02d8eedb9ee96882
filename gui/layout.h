// Layout: flex and grid placement of children, alignment, content sizes.
//
// Positions are computed lazily: any change that affects geometry marks the object dirty and
// layout_update() (called before every refresh) places everything again. Call layout_update
// yourself when you need coordinates right after a change.
#pragma once
#include "gui/obj.h"
#include "gui/style.h"

namespace gui {

// Flex: sets layout = flex and the flow; alignment of items on the main axis, across it,
// and of the tracks (lines) when wrapping. Item grow factors: set_flex_grow(child, n).
void flex_set(obj *o, flex_flow flow);
void flex_align_set(obj *o, flex_align main_place, flex_align cross_place, flex_align track_place);

// Grid tracks: arrays of sizes ending with grid_end; a size is pixels, grid_fr(n) or grid_content.
constexpr coord grid_end = coord_special | 4000;
constexpr coord grid_content = coord_special | 3999;
constexpr coord grid_fr(int n) { return coord_special | (3000 + n); }
constexpr bool grid_is_fr(coord c)
{
    return coord_is_special(c) && (c & ~coord_special) > 3000 && (c & ~coord_special) < 3999;
}
constexpr int grid_fr_value(coord c) { return (c & ~coord_special) - 3000; }
// The arrays must stay alive while the object uses them.
void grid_set(obj *o, const coord *columns, const coord *rows);
void grid_align_set(obj *o, grid_align column_place, grid_align row_place);
void grid_cell_set(obj *child, grid_align x_align, int32_t col, int32_t col_span,
                   grid_align y_align, int32_t row, int32_t row_span);

// Marks the object's geometry for recomputation (done automatically by the setters).
void obj_mark_layout(obj *o);
// Places every dirty object of the display's screens and layers (null: default display).
void layout_update(display *d = nullptr);
// Places the object's screen now.
void obj_update_layout(obj *o);

} // namespace gui
