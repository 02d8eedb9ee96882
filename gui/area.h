// Coordinates, points and rectangles (inclusive corners) used everywhere in the toolkit.
#pragma once
#include <cstdint>

namespace gui {

using coord = int32_t;

struct point {
    coord x, y;
};

// Both corners are inside the area: a 10 x 10 area at the origin is {0, 0, 9, 9}.
struct area {
    coord x1, y1, x2, y2;
};

inline coord area_width(const area &a) { return a.x2 - a.x1 + 1; }
inline coord area_height(const area &a) { return a.y2 - a.y1 + 1; }
inline int64_t area_size(const area &a) { return (int64_t)area_width(a) * area_height(a); }
inline bool area_valid(const area &a) { return a.x1 <= a.x2 && a.y1 <= a.y2; }
inline void area_move(area *a, coord dx, coord dy)
{
    a->x1 += dx;
    a->x2 += dx;
    a->y1 += dy;
    a->y2 += dy;
}
inline area area_of(coord x, coord y, coord w, coord h)
{
    return area {x, y, x + w - 1, y + h - 1};
}

// Common part of a and b; false (and out untouched in size) when they do not meet.
bool area_intersect(area *out, const area &a, const area &b);
// Smallest area holding both.
area area_join(const area &a, const area &b);
// Point inside the area; with radius > 0 the corners are rounded by that radius.
bool area_has_point(const area &a, point p, coord radius = 0);
bool area_inside(const area &inner, const area &outer);
bool area_overlap(const area &a, const area &b);

// Special coordinate values (percentages, "size to content", grid tracks) are positive numbers
// from 2^29 up, far above any real coordinate; negative coordinates stay plain.
constexpr coord coord_special = 1 << 29;
constexpr coord coord_max = (1 << 29) - 1;
constexpr bool coord_is_special(coord c) { return (c >> 29) == 1; }
constexpr coord pct(int v) { return coord_special | (coord)((v < 0 ? (1000 - v) : v) & 0xFFFF); }
constexpr bool coord_is_pct(coord c) { return coord_is_special(c) && (c & ~coord_special) <= 2000; }
constexpr int coord_pct_value(coord c)
{
    return ((c & ~coord_special) > 1000) ? 1000 - (c & ~coord_special) : (c & ~coord_special);
}
constexpr coord size_content = coord_special | 3000;
// A radius this large draws a circle (or a pill for non-square areas).
constexpr coord radius_circle = 0x7FFF;

} // namespace gui
