/*
 * Rectangle math on inclusive corners: intersection, join, containment, overlap, and a point test
 * that honours rounded corners.
 */
#include "gui/area.h"

#include <algorithm>

namespace gui {

bool area_intersect(area *out, const area &a, const area &b)
{
    area r {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
    // Corners are inclusive, so areas that share one column still intersect, giving a
    // one-pixel-wide result.
    if (r.x1 > r.x2 || r.y1 > r.y2)
        return false;
    *out = r;
    return true;
}

area area_join(const area &a, const area &b)
{
    return area {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                 std::max(a.y2, b.y2)};
}

bool area_has_point(const area &a, point p, coord radius)
{
    if (p.x < a.x1 || p.x > a.x2 || p.y < a.y1 || p.y > a.y2)
        return false;
    // The radius is limited to half the shorter side, so radius_circle gives a pill.
    coord r = std::min(radius, std::min(area_width(a), area_height(a)) / 2);
    if (r <= 0)
        return true;
    // Only the corner squares need the circle test.
    coord cx = p.x < a.x1 + r ? a.x1 + r : (p.x > a.x2 - r ? a.x2 - r : p.x);
    coord cy = p.y < a.y1 + r ? a.y1 + r : (p.y > a.y2 - r ? a.y2 - r : p.y);
    // Example: area {0,0,99,99}, r 10, point (1,1). The nearest centre is (10,10) and the squared
    // distance is 162 > 100, so the point is outside.
    int64_t dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy <= (int64_t)r * r;
}

bool area_inside(const area &inner, const area &outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
           inner.y2 <= outer.y2;
}

bool area_overlap(const area &a, const area &b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

} // namespace gui
