/*
 * Computes sizes and positions of objects in two phases. Measuring runs flex_run or grid_run with
 * place false and unknown sizes to find how much room children need; placing, in place_children,
 * runs the layout, then positions objects outside it by alignment, then settles each child. Dirty
 * bits drive the work: obj_mark_layout sets self_dirty on one child or layout_dirty on
 * content-sized ancestors, plus children_dirty toward the root, so update_tree visits only marked
 * branches. Because settle sends size-change events whose handlers may delete objects, loops copy
 * child lists and watch the deletions counter. layout_screen repeats update_tree for up to eight
 * rounds while the screen stays dirty.
 */
#include "gui/layout.h"

#include <algorithm>
#include <vector>

#include "gui/display.h"
#include "gui/event.h"
#include "gui/internal.h"

namespace gui {

namespace {

// Marks an available size that is not known yet while measuring; percentages of it resolve to 0.
constexpr coord unknown = -1;

// Hidden, ignore-layout and floating children are left out of flex and grid; the extent functions
// below skip only hidden and floating ones.
bool in_layout(const obj *c)
{
    return !(c->flags & (flag_hidden | flag_ignore_layout | flag_floating));
}
bool width_is_content(const obj *o) { return get_width(o) == size_content; }
bool height_is_content(const obj *o) { return get_height(o) == size_content; }

coord resolve_pct(coord v, coord avail)
{
    if (!coord_is_pct(v))
        return v;
    if (avail == unknown)
        return 0;
    // 64-bit product avoids overflow; 50% of 300 gives 150.
    return (coord)((int64_t)avail * coord_pct_value(v) / 100);
}

coord content_w(obj *o);
coord content_h(obj *o, coord w);

coord clamp_size(coord v, coord mn, coord mx)
{
    // max is applied before min, so min wins when they conflict: v 70, min 100, max 50 gives 100.
    // Negative results become 0.
    if (v > mx)
        v = mx;
    if (v < mn)
        v = mn;
    return v < 0 ? 0 : v;
}

// Width of child c in a parent whose content width is avail (unknown while measuring it).
coord resolve_w(obj *c, coord avail)
{
    // Content-sized children measure themselves; other sizes and the min and max resolve
    // percentages against avail.
    coord spec = get_width(c);
    coord w = spec == size_content ? content_w(c) : resolve_pct(spec, avail);
    return clamp_size(w, resolve_pct(get_min_width(c), avail),
                      get_max_width(c) == coord_max ? coord_max
                                                    : resolve_pct(get_max_width(c), avail));
}

coord resolve_h(obj *c, coord avail, coord w)
{
    coord spec = get_height(c);
    // A content height is measured at the width w, since wrapped content gets taller when
    // narrower.
    coord h = spec == size_content ? content_h(c, w) : resolve_pct(spec, avail);
    return clamp_size(h, resolve_pct(get_min_height(c), avail),
                      get_max_height(c) == coord_max ? coord_max
                                                     : resolve_pct(get_max_height(c), avail));
}

// ---- flex ----

struct flex_item {
    // main and cross are the item's sizes along and across the flow direction.
    obj *c;
    coord main, cross; // sizes along the axes
    uint8_t grow;
};

struct flex_result {
    coord main_extent, cross_extent; // space the items need
};

// Lays out (or only measures, when place is false) the flex items of o in a content box of
// cw x ch; either may be unknown while measuring.
flex_result flex_run(obj *o, coord cw, coord ch, bool place, const area &origin)
{
    // Flow bits: bit 0 set means column, 4 means wrap, 8 means reverse. When place is false only
    // the extents are returned and no coords change.
    flex_flow flow = get_flex_flow(o);
    bool row = !((int)flow & 1);
    bool wrap = ((int)flow & 4) != 0;
    bool reverse = ((int)flow & 8) != 0;
    coord main_avail = row ? cw : ch;
    coord cross_avail = row ? ch : cw;
    coord main_gap = row ? get_pad_column(o) : get_pad_row(o);
    coord cross_gap = row ? get_pad_row(o) : get_pad_column(o);
    flex_align main_place = get_flex_main_place(o);
    flex_align cross_place = get_flex_cross_place(o);
    flex_align track_place = get_flex_track_place(o);

    std::vector<flex_item> items;
    for (uint32_t i = 0; i < o->child_count; i++) {
        obj *c = o->children[i];
        if (!in_layout(c))
            continue;
        flex_item it {c, 0, 0, get_flex_grow(c)};
        coord w = resolve_w(c, cw);
        coord h;
        if (row) {
            h = resolve_h(c, ch, w);
            it.main = w;
            it.cross = h;
        } else {
            // Width is resolved first in both directions, and height is measured at that width.
            h = resolve_h(c, ch, w);
            it.main = h;
            it.cross = w;
        }
        // With a known main size, growing items start at 0 and get their whole length from the
        // free space; while measuring they keep their natural size.
        if (it.grow && main_avail != unknown)
            it.main = 0;
        items.push_back(it);
    }
    // Reversing before the tracks are built means wrapping also fills from the last child.
    if (reverse)
        std::reverse(items.begin(), items.end());

    // Tracks: runs of items that fit the main size.
    struct track {
        size_t first, count;
        coord main, cross;
        int grow;
    };
    std::vector<track> tracks;
    size_t i = 0;
    while (i < items.size()) {
        track t {i, 0, 0, 0, 0};
        while (i < items.size()) {
            coord add = items[i].main + (t.count ? main_gap : 0);
            // A track breaks only after it holds an item, so an oversized item still gets a track
            // of its own. With 100 available, gap 10 and items of 40: 40, then 90, then 140
            // breaks, leaving the third in a second track.
            if (wrap && t.count && main_avail != unknown && t.main + add > main_avail)
                break;
            t.main += add;
            t.cross = std::max(t.cross, items[i].cross);
            t.grow += items[i].grow;
            t.count++;
            i++;
        }
        tracks.push_back(t);
    }

    flex_result res {0, 0};
    for (size_t k = 0; k < tracks.size(); k++) {
        res.main_extent = std::max(res.main_extent, tracks[k].main);
        res.cross_extent += tracks[k].cross + (k ? cross_gap : 0);
    }
    if (!place)
        return res;

    // A single track without wrapping spans the whole cross size so that items can be centred.
    if (!wrap && tracks.size() == 1 && cross_avail != unknown)
        tracks[0].cross = std::max(tracks[0].cross, cross_avail);
    coord total_cross = 0;
    for (size_t k = 0; k < tracks.size(); k++)
        total_cross += tracks[k].cross + (k ? cross_gap : 0);

    // Gives the offset of the first of n items and the extra space after each one. With free 90
    // and two items, space_evenly gives start 30 and extra 30. Negative free centres the overflow
    // for evenly and around; space_between with one item stays at the start.
    auto spread = [](flex_align how, coord free, size_t n, coord *start, coord *extra) {
        *start = 0;
        *extra = 0;
        switch (how) {
        case flex_align::start: break;
        case flex_align::end: *start = free; break;
        case flex_align::center: *start = free / 2; break;
        case flex_align::space_evenly:
            if (free > 0) {
                *extra = free / (coord)(n + 1);
                *start = *extra;
            } else
                *start = free / 2;
            break;
        case flex_align::space_around:
            if (free > 0) {
                *extra = free / (coord)n;
                *start = *extra / 2;
            } else
                *start = free / 2;
            break;
        case flex_align::space_between:
            if (n > 1 && free > 0)
                *extra = free / (coord)(n - 1);
            break;
        }
    };

    // An unknown cross size leaves no free space, so tracks start at 0.
    coord cross_free = (cross_avail == unknown ? total_cross : cross_avail) - total_cross;
    coord cross_pos, cross_extra;
    spread(track_place, cross_free, tracks.size(), &cross_pos, &cross_extra);

    for (track &t : tracks) {
        coord main_len = main_avail == unknown ? t.main : main_avail;
        // Free space is 0 when the main size is unknown, because the track length is its content.
        coord free = main_len - t.main;
        if (t.grow > 0 && free > 0) {
            // Grow items share the free space by their factors; the last one takes the rest.
            coord left = free;
            int grow_left = t.grow;
            for (size_t k = t.first; k < t.first + t.count; k++) {
                flex_item &it = items[k];
                if (!it.grow)
                    continue;
                // The last growing item takes what is left so rounding loses nothing: free 100
                // with factors 1, 1, 1 gives 33, 33 and 34.
                coord share =
                    grow_left == it.grow ? left : (coord)((int64_t)free * it.grow / t.grow);
                it.main += share;
                left -= share;
                grow_left -= it.grow;
                // Respect the item's min and max along the main axis.
                if (row)
                    it.main = clamp_size(it.main, resolve_pct(get_min_width(it.c), cw),
                                         get_max_width(it.c) == coord_max
                                             ? coord_max
                                             : resolve_pct(get_max_width(it.c), cw));
                else
                    it.main = clamp_size(it.main, resolve_pct(get_min_height(it.c), ch),
                                         get_max_height(it.c) == coord_max
                                             ? coord_max
                                             : resolve_pct(get_max_height(it.c), ch));
                // In a row the width changed, so the height is measured again at the new width.
                if (row)
                    it.cross = resolve_h(it.c, ch, it.main);
            }
            // All free space counts as used after growing, so main_place gets none, even when
            // clamping left some over.
            free = 0;
        }
        coord pos, extra;
        spread(main_place, free, t.count, &pos, &extra);
        for (size_t k = t.first; k < t.first + t.count; k++) {
            flex_item &it = items[k];
            coord cp = cross_pos;
            if (cross_place == flex_align::center)
                cp += (t.cross - it.cross) / 2;
            else if (cross_place == flex_align::end)
                cp += t.cross - it.cross;
            area a;
            if (row)
                a = area_of(origin.x1 + pos, origin.y1 + cp, it.main, it.cross);
            else
                a = area_of(origin.x1 + cp, origin.y1 + pos, it.cross, it.main);
            // The coords written here are compared with the remembered old ones in settle.
            it.c->coords = a; // provisional: set_coords below compares against the old value
            pos += it.main + main_gap + extra;
        }
        // The next track starts after this one, the gap and the spacing from track_place.
        cross_pos += t.cross + cross_gap + cross_extra;
    }
    return res;
}

// ---- grid ----

int track_count(const coord *dsc)
{
    // A descriptor is a list ended by grid_end; a null one means no tracks.
    int n = 0;
    if (dsc)
        while (dsc[n] != grid_end)
            n++;
    return n;
}

// Sizes of the tracks along one axis; avail unknown while measuring (fr tracks get 0).
void grid_tracks(obj *o, bool columns, coord avail, coord cw, std::vector<coord> *sizes)
{
    // Fixed tracks take their value, content tracks their largest child, and fr tracks share what
    // is left; while avail is unknown fr tracks stay 0.
    const coord *dsc = columns ? get_grid_column_dsc(o) : get_grid_row_dsc(o);
    int n = track_count(dsc);
    sizes->assign((size_t)n, 0);
    coord gap = columns ? get_pad_column(o) : get_pad_row(o);
    int fr_total = 0;
    coord fixed = 0;
    for (int k = 0; k < n; k++) {
        coord d = dsc[k];
        if (grid_is_fr(d)) {
            fr_total += grid_fr_value(d);
            continue;
        }
        // Only in-layout children that start in this track and span exactly one count toward a
        // content track; spanning children are ignored.
        if (d == grid_content) {
            coord m = 0;
            for (uint32_t i = 0; i < o->child_count; i++) {
                obj *c = o->children[i];
                if (!in_layout(c))
                    continue;
                int pos = columns ? get_grid_cell_column_pos(c) : get_grid_cell_row_pos(c);
                int span = columns ? get_grid_cell_column_span(c) : get_grid_cell_row_span(c);
                if (pos != k || span != 1)
                    continue;
                coord w = resolve_w(c, columns ? unknown : cw);
                m = std::max(m, columns ? w : resolve_h(c, unknown, w));
            }
            (*sizes)[(size_t)k] = m;
        } else {
            (*sizes)[(size_t)k] = d;
        }
        fixed += (*sizes)[(size_t)k];
    }
    if (fr_total > 0 && avail != unknown) {
        // avail 300, fixed 100, gap 10 and three tracks leave 180; fr 1 and 2 then get 60 and 120,
        // the last fr track taking the rest.
        coord free = avail - fixed - gap * (n > 0 ? n - 1 : 0);
        if (free < 0)
            free = 0;
        coord left = free;
        int fr_left = fr_total;
        for (int k = 0; k < n; k++) {
            if (!grid_is_fr(dsc[k]))
                continue;
            int f = grid_fr_value(dsc[k]);
            coord s = fr_left == f ? left : (coord)((int64_t)free * f / fr_total);
            (*sizes)[(size_t)k] = s;
            left -= s;
            fr_left -= f;
        }
    }
}

coord tracks_total(const std::vector<coord> &s, coord gap)
{
    coord t = 0;
    for (size_t k = 0; k < s.size(); k++)
        t += s[k] + (k ? gap : 0);
    return t;
}

// Start offsets of the tracks for the alignment.
std::vector<coord> track_starts(const std::vector<coord> &s, coord gap, coord avail, grid_align how)
{
    // Returns n+1 offsets: the start of each track and the end of the last. Sizes 50 and 50, gap
    // 10, avail 200, centred: total 110, free 90, offsets 45, 105 and end 155. stretch places
    // tracks like start.
    std::vector<coord> st(s.size() + 1, 0);
    coord total = tracks_total(s, gap);
    coord free = avail == unknown ? 0 : avail - total;
    coord pos = 0, extra = 0;
    size_t n = s.size();
    switch (how) {
    case grid_align::start:
    case grid_align::stretch: break;
    case grid_align::center: pos = free / 2; break;
    case grid_align::end: pos = free; break;
    case grid_align::space_evenly:
        if (free > 0) {
            extra = free / (coord)(n + 1);
            pos = extra;
        }
        break;
    case grid_align::space_around:
        if (free > 0 && n) {
            extra = free / (coord)n;
            pos = extra / 2;
        }
        break;
    case grid_align::space_between:
        if (free > 0 && n > 1)
            extra = free / (coord)(n - 1);
        break;
    }
    for (size_t k = 0; k < n; k++) {
        st[k] = pos;
        pos += s[k] + gap + extra;
    }
    st[n] = pos - gap - extra;
    return st;
}

void grid_run(obj *o, coord cw, coord ch, bool place, const area &origin, coord *out_w,
              coord *out_h)
{
    std::vector<coord> cols, rows;
    // Rows get the content width too, so content rows measure children at a resolved width.
    grid_tracks(o, true, cw, cw, &cols);
    grid_tracks(o, false, ch, cw, &rows);
    coord cgap = get_pad_column(o), rgap = get_pad_row(o);
    // Totals are reported before placing; the measuring calls need only these.
    if (out_w)
        *out_w = tracks_total(cols, cgap);
    if (out_h)
        *out_h = tracks_total(rows, rgap);
    // With no column or no row, nothing is placed and children keep their coords.
    if (!place || cols.empty() || rows.empty())
        return;
    std::vector<coord> cx = track_starts(cols, cgap, cw, get_grid_column_align(o));
    std::vector<coord> ry = track_starts(rows, rgap, ch, get_grid_row_align(o));
    for (uint32_t i = 0; i < o->child_count; i++) {
        obj *c = o->children[i];
        if (!in_layout(c))
            continue;
        // Cell positions and spans are clamped into the grid: column 5 in a three-column grid
        // becomes 2 with span 1.
        int col = std::clamp<int>(get_grid_cell_column_pos(c), 0, (int)cols.size() - 1);
        int row = std::clamp<int>(get_grid_cell_row_pos(c), 0, (int)rows.size() - 1);
        int cspan = std::clamp<int>(get_grid_cell_column_span(c), 1, (int)cols.size() - col);
        int rspan = std::clamp<int>(get_grid_cell_row_span(c), 1, (int)rows.size() - row);
        coord x0 = cx[(size_t)col], y0 = ry[(size_t)row];
        // A cell spans from the start of its first track to the end of its last, including the
        // gaps between them.
        coord cell_w = cx[(size_t)(col + cspan - 1)] + cols[(size_t)(col + cspan - 1)] - x0;
        coord cell_h = ry[(size_t)(row + rspan - 1)] + rows[(size_t)(row + rspan - 1)] - y0;
        grid_align xa = get_grid_cell_x_align(c), ya = get_grid_cell_y_align(c);
        // stretch fills the cell; other alignments size the child against the cell and then offset
        // it.
        coord w = xa == grid_align::stretch ? cell_w : resolve_w(c, cell_w);
        coord h = ya == grid_align::stretch ? cell_h : resolve_h(c, cell_h, w);
        coord x = x0, y = y0;
        if (xa == grid_align::center)
            x += (cell_w - w) / 2;
        else if (xa == grid_align::end)
            x += cell_w - w;
        if (ya == grid_align::center)
            y += (cell_h - h) / 2;
        else if (ya == grid_align::end)
            y += cell_h - h;
        c->coords = area_of(origin.x1 + x, origin.y1 + y, w, h);
    }
}

// ---- content sizes ----

coord children_extent_w(obj *o)
{
    // Width the children need: from a measuring layout run, or else the furthest extent of freely
    // placed children. Children aligned to another object are skipped.
    coord m = 0;
    layout_kind lk = get_layout(o);
    if (lk == layout_kind::flex) {
        area none {0, 0, -1, -1};
        flex_result r = flex_run(o, unknown, unknown, false, none);
        bool row = !((int)get_flex_flow(o) & 1);
        return row ? r.main_extent : r.cross_extent;
    }
    if (lk == layout_kind::grid) {
        area none {0, 0, -1, -1};
        coord w = 0;
        grid_run(o, unknown, unknown, false, none, &w, nullptr);
        return w;
    }
    for (uint32_t i = 0; i < o->child_count; i++) {
        obj *c = o->children[i];
        if (c->flags & (flag_hidden | flag_floating))
            continue;
        coord w = resolve_w(c, unknown);
        coord x = resolve_pct(get_x(c), unknown);
        align a = get_align(c);
        if (c->align_base)
            continue;
        // Left-anchored alignments need x plus w; others are anchored to the centre or right edge,
        // so the offset adds in either direction: w 40 with x -10 centred needs 50.
        coord ext = (a == align::none || a == align::top_left || a == align::left_mid ||
                     a == align::bottom_left)
                        ? x + w
                        : w + (x < 0 ? -x : x);
        m = std::max(m, ext);
    }
    return m;
}

coord children_extent_h(obj *o, coord cw)
{
    coord m = 0;
    layout_kind lk = get_layout(o);
    if (lk == layout_kind::flex) {
        area none {0, 0, -1, -1};
        bool row = !((int)get_flex_flow(o) & 1);
        // The content width is known here, so wrapping flex rows and content-sized children
        // measure at it.
        flex_result r = flex_run(o, cw, unknown, false, none);
        return row ? r.cross_extent : r.main_extent;
    }
    if (lk == layout_kind::grid) {
        area none {0, 0, -1, -1};
        coord h = 0;
        grid_run(o, cw, unknown, false, none, nullptr, &h);
        return h;
    }
    for (uint32_t i = 0; i < o->child_count; i++) {
        obj *c = o->children[i];
        if (c->flags & (flag_hidden | flag_floating))
            continue;
        if (c->align_base)
            continue;
        coord w = resolve_w(c, cw);
        coord h = resolve_h(c, unknown, w);
        coord y = resolve_pct(get_y(c), unknown);
        align a = get_align(c);
        coord ext = (a == align::none || a == align::top_left || a == align::top_mid ||
                     a == align::top_right)
                        ? y + h
                        : h + (y < 0 ? -y : y);
        m = std::max(m, ext);
    }
    return m;
}

coord content_w(obj *o)
{
    // The larger of the object's own content and its children's extent, plus the left and right
    // insets; the width is passed as unknown.
    self_size_info si {unknown, 0, 0};
    obj_send(o, ev_get_self_size, &si);
    return std::max(si.w, children_extent_w(o)) + obj_inset_left(o) + obj_inset_right(o);
}

coord content_h(obj *o, coord w)
{
    // The full width goes to the size query, which subtracts the insets itself; the children get
    // the content width, at least 0.
    coord cw = w - obj_inset_left(o) - obj_inset_right(o);
    if (cw < 0)
        cw = 0;
    self_size_info si {w, 0, 0};
    obj_send(o, ev_get_self_size, &si);
    return std::max(si.h, children_extent_h(o, cw)) + obj_inset_top(o) + obj_inset_bottom(o);
}

// ---- placing ----

void place_children(obj *o);

// Position of a child of size w x h by its alignment, in parent p whose content area is ca
// (already moved by the scroll offset).
point align_pos(obj *c, obj *p, const area &ca, coord w, coord h)
{
    // The reference box is the content area, or the coords of align_base while that object is not
    // being deleted, or the parent's full coords for the outside alignments. Centred, a box 200
    // wide and a child 50 wide with x 10 gives x1 + 75 + 10.
    coord cw = area_width(ca), ch = area_height(ca);
    coord dx = resolve_pct(get_x(c), cw), dy = resolve_pct(get_y(c), ch);
    align a = get_align(c);
    area b = ca;
    if (c->align_base && !c->align_base->deleting)
        b = c->align_base->coords;
    else if (a >= align::out_top_left)
        b = p->coords;
    coord bw = area_width(b), bh = area_height(b);
    coord x = b.x1, y = b.y1;
    switch (a) {
    case align::none:
    case align::top_left: break;
    case align::top_mid: x += (bw - w) / 2; break;
    case align::top_right: x += bw - w; break;
    case align::bottom_left: y += bh - h; break;
    case align::bottom_mid:
        x += (bw - w) / 2;
        y += bh - h;
        break;
    case align::bottom_right:
        x += bw - w;
        y += bh - h;
        break;
    case align::left_mid: y += (bh - h) / 2; break;
    case align::right_mid:
        x += bw - w;
        y += (bh - h) / 2;
        break;
    case align::center:
        x += (bw - w) / 2;
        y += (bh - h) / 2;
        break;
    case align::out_top_left: y -= h; break;
    case align::out_top_mid:
        x += (bw - w) / 2;
        y -= h;
        break;
    case align::out_top_right:
        x += bw - w;
        y -= h;
        break;
    case align::out_bottom_left: y += bh; break;
    case align::out_bottom_mid:
        x += (bw - w) / 2;
        y += bh;
        break;
    case align::out_bottom_right:
        x += bw - w;
        y += bh;
        break;
    case align::out_left_top: x -= w; break;
    case align::out_left_mid:
        x -= w;
        y += (bh - h) / 2;
        break;
    case align::out_left_bottom:
        x -= w;
        y += bh - h;
        break;
    case align::out_right_top: x += bw; break;
    case align::out_right_mid:
        x += bw;
        y += (bh - h) / 2;
        break;
    case align::out_right_bottom:
        x += bw;
        y += bh - h;
        break;
    }
    return point {x + dx, y + dy};
}

void update_tree(obj *o);

bool still_child(const obj *o, const obj *c)
{
    for (uint32_t k = 0; k < o->child_count; k++)
        if (o->children[k] == c)
            return true;
    return false;
}

// Applies the new coords of c (old ones in old): redraws, tells the object, and places its children.
// Returns false when a handler deleted c.
bool settle(obj *c, const area &old)
{
    // The old area is repainted by restoring the old coords for a moment. ev_size_changed goes out
    // only when the size changed, with the old area; a false result means c was deleted. A move or
    // a dirty layout places all children again, otherwise only marked branches are visited.
    bool moved = old.x1 != c->coords.x1 || old.y1 != c->coords.y1 || old.x2 != c->coords.x2 ||
                 old.y2 != c->coords.y2;
    if (moved) {
        area nw = c->coords;
        c->coords = old;
        obj_invalidate(c);
        c->coords = nw;
        obj_invalidate(c);
        if (area_width(old) != area_width(nw) || area_height(old) != area_height(nw)) {
            if (!obj_send(c, ev_size_changed, (void *)&old))
                return false;
        }
    }
    if (moved || c->layout_dirty) {
        c->layout_dirty = 0;
        c->children_dirty = 0;
        place_children(c);
    } else if (c->children_dirty) {
        update_tree(c);
    }
    return true;
}

// Size and position of one child outside any layout.
void place_one(obj *o, obj *c)
{
    // Places a single child the same way as the alignment passes of place_children; the origin is
    // shifted by the scroll offset so children scroll with the parent.
    area ca = obj_content_area(o);
    coord cw = std::max<coord>(area_width(ca), 0), ch = std::max<coord>(area_height(ca), 0);
    area origin = ca;
    area_move(&origin, -o->scroll_x, -o->scroll_y);
    coord w = resolve_w(c, cw);
    coord h = resolve_h(c, ch, w);
    point p = align_pos(c, o, origin, w, h);
    c->coords = area_of(p.x, p.y, w, h);
}

void place_children(obj *o)
{
    // A full placement covers every child, so their self_dirty marks are spent.
    for (uint32_t i = 0; i < o->child_count; i++)
        o->children[i]->self_dirty = 0;
    if (o->child_count == 0)
        return;
    area ca = obj_content_area(o);
    coord cw = std::max<coord>(area_width(ca), 0), ch = std::max<coord>(area_height(ca), 0);
    area origin = ca;
    area_move(&origin, -o->scroll_x, -o->scroll_y);
    layout_kind lk = get_layout(o);

    // Remember old coords; layouts write the new ones directly.
    std::vector<area> old(o->child_count);
    // Child list and old coords are copied first, since handlers run in settle can change or
    // delete children.
    std::vector<obj *> kids(o->children, o->children + o->child_count);
    for (size_t i = 0; i < kids.size(); i++)
        old[i] = kids[i]->coords;

    if (lk == layout_kind::flex)
        flex_run(o, cw, ch, true, origin);
    else if (lk == layout_kind::grid)
        grid_run(o, cw, ch, true, origin, nullptr, nullptr);

    // Objects outside the layout, and those aligned to another object, last.
    for (int pass = 0; pass < 2; pass++) {
        for (obj *c : kids) {
            if (c->flags & flag_hidden)
                continue;
            if (lk != layout_kind::none && in_layout(c))
                continue;
            if ((pass == 1) != (c->align_base != nullptr))
                continue;
            coord w = resolve_w(c, cw);
            coord h = resolve_h(c, ch, w);
            point p = align_pos(c, o, origin, w, h);
            c->coords = area_of(p.x, p.y, w, h);
        }
    }

    // The counter changes only when something was deleted, so the linear search runs only then.
    uint32_t deletions_before = deletions;
    for (size_t i = 0; i < kids.size(); i++) {
        obj *c = kids[i];
        // A size-changed handler may have deleted objects: only go on with live children.
        if (deletions != deletions_before && !still_child(o, c))
            continue;
        // Hidden children are not placed; their layout mark is dropped.
        if (c->flags & flag_hidden) {
            c->layout_dirty = 0;
            continue;
        }
        settle(c, old[i]);
        // When o itself is being deleted, the rest is skipped, including the layout_done hook.
        if (o->deleting)
            return;
    }
    if (hooks.layout_done)
        hooks.layout_done(o);
}

void update_tree(obj *o)
{
    // A dirty layout places all children; otherwise only self_dirty children are placed on their
    // own and other dirty branches are walked.
    if (o->layout_dirty) {
        o->layout_dirty = 0;
        o->children_dirty = 0;
        place_children(o);
        return;
    }
    if (!o->children_dirty)
        return;
    o->children_dirty = 0;
    std::vector<obj *> kids(o->children, o->children + o->child_count);
    uint32_t deletions_before = deletions;
    bool placed = false;
    for (obj *c : kids) {
        if (deletions != deletions_before && !still_child(o, c))
            continue;
        if (c->self_dirty) {
            c->self_dirty = 0;
            placed = true;
            if (!(c->flags & flag_hidden)) {
                area old = c->coords;
                place_one(o, c);
                settle(c, old);
                continue;
            }
        }
        if (c->layout_dirty || c->children_dirty)
            update_tree(c);
    }
    // A child moved or changed size on its own: the content extent of o may have changed.
    if (placed && !o->deleting && hooks.layout_done)
        hooks.layout_done(o);
}

// Marks p and its content-sized ancestors layout_dirty up to the first ancestor of fixed size or
// the root, which is marked too; all ancestors above get children_dirty. A label in a
// content-sized box in a fixed panel marks box and panel.
void mark_replace(obj *p)
{
    // A content-sized object changes size with its children: its parent must place it again.
    // Its own children are placed again too, even when its size comes out unchanged.
    while (p->parent && (width_is_content(p) || height_is_content(p))) {
        p->layout_dirty = 1;
        p = p->parent;
    }
    p->layout_dirty = 1;
    for (obj *a = p->parent; a; a = a->parent)
        a->children_dirty = 1;
}

} // namespace

void layout_mark_children(obj *o)
{
    if (!o || o->deleting)
        return;
    mark_replace(o);
}

void obj_mark_layout(obj *o)
{
    if (!o || o->deleting)
        return;
    obj *p = o->parent;
    if (!p) {
        mark_replace(o);
        return;
    }
    // Outside a layout, and in a parent whose size does not follow its children, an object
    // is placed on its own: the siblings stay where they are.
    if ((get_layout(p) == layout_kind::none || !in_layout(o)) && !width_is_content(p) &&
        !height_is_content(p)) {
        o->self_dirty = 1;
        for (obj *a = p; a && !a->children_dirty; a = a->parent)
            a->children_dirty = 1;
        return;
    }
    // Otherwise the parent places all its children, and content-sized ancestors follow through
    // mark_replace.
    mark_replace(p);
}

void flex_set(obj *o, flex_flow flow)
{
    set_flex_flow(o, flow);
    set_layout(o, layout_kind::flex);
}

void flex_align_set(obj *o, flex_align main_place, flex_align cross_place, flex_align track_place)
{
    set_flex_main_place(o, main_place);
    set_flex_cross_place(o, cross_place);
    set_flex_track_place(o, track_place);
}

void grid_set(obj *o, const coord *columns, const coord *rows)
{
    set_grid_column_dsc(o, columns);
    set_grid_row_dsc(o, rows);
    set_layout(o, layout_kind::grid);
}

void grid_align_set(obj *o, grid_align column_place, grid_align row_place)
{
    set_grid_column_align(o, column_place);
    set_grid_row_align(o, row_place);
}

void grid_cell_set(obj *c, grid_align x_align, int32_t col, int32_t col_span, grid_align y_align,
                   int32_t row, int32_t row_span)
{
    set_grid_cell_column_pos(c, col);
    set_grid_cell_column_span(c, col_span);
    set_grid_cell_x_align(c, x_align);
    set_grid_cell_row_pos(c, row);
    set_grid_cell_row_span(c, row_span);
    set_grid_cell_y_align(c, y_align);
}

void layout_screen(obj *scr)
{
    // Handlers of size changes may dirty the tree again; a few rounds settle it.
    for (int round = 0; round < 8 && (scr->layout_dirty || scr->children_dirty); round++)
        update_tree(scr);
}

void layout_update(display *d)
{
    // A null display means the default one; without any display nothing happens.
    if (!d)
        d = display_default();
    if (!d)
        return;
    display_for_each_root(d, layout_screen);
}

void obj_update_layout(obj *o)
{
    if (!o)
        return;
    // The whole screen of o is updated, not only its subtree.
    layout_screen(obj_screen(o));
}

} // namespace gui
