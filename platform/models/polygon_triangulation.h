// This file contains the triangulation of OBJ polygons: ear clipping in the polygon's own plane,
// so that concave polygons are split into triangles that stay inside them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform
{

// Splits the polygon whose corners are `points` (3 floats each, in order, either winding, convex or
// concave) into triangles appended to `triangles` as corner numbers, each running the same way as the
// polygon. A polygon with no area is split as a fan. Every corner looked at spends one unit of
// `budget`; false when it runs out (the triangles appended so far are left).
bool TriangulatePolygon(std::span<const float> points, std::vector<std::uint32_t>& triangles,
                        std::uint64_t& budget);

} // namespace platform
