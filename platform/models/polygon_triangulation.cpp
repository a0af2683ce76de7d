// This file contains the ear clipping of polygons.
#include "platform/models/polygon_triangulation.h"

#include <cmath>

namespace platform
{
namespace
{

struct Point2
{
    double x, y;
};

double Cross(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside the counter-clockwise triangle abc or on its edges.
bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

void Fan(std::uint32_t corners, std::vector<std::uint32_t>& triangles)
{
    for (std::uint32_t i = 1; i + 1 < corners; ++i)
        triangles.insert(triangles.end(), {0, i, i + 1});
}

} // namespace

bool TriangulatePolygon(std::span<const float> points, std::vector<std::uint32_t>& triangles,
                        std::uint64_t& budget)
{
    const auto corners = static_cast<std::uint32_t>(points.size() / 3);
    if (corners < 3)
        return true;
    if (corners == 3)
    {
        triangles.insert(triangles.end(), {0, 1, 2});
        return true;
    }
    // Newell's normal tells the plane and which way round the polygon runs in it.
    double normal[3] = {0, 0, 0};
    for (std::uint32_t i = 0; i < corners; ++i)
    {
        const float* p = &points[std::size_t{i} * 3];
        const float* q = &points[std::size_t{i + 1 == corners ? 0 : i + 1} * 3];
        normal[0] += (double{p[1]} - q[1]) * (double{p[2]} + q[2]);
        normal[1] += (double{p[2]} - q[2]) * (double{p[0]} + q[0]);
        normal[2] += (double{p[0]} - q[0]) * (double{p[1]} + q[1]);
    }
    int drop = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (std::fabs(normal[axis]) > std::fabs(normal[drop]))
            drop = axis;
    if (!(std::fabs(normal[drop]) > 0))
    {
        Fan(corners, triangles);
        return true;
    }
    // Projected on the plane of the other two axes, in their cyclic order and mirrored when the
    // polygon runs clockwise there, so that it always runs counter-clockwise.
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    const double turn = normal[drop] > 0 ? 1.0 : -1.0;
    if (corners == 4)
    {
        // Most polygons are convex quads: with no reflex corner the clipping below takes the ear at
        // the first corner and leaves the other triangle, which is found here without its lists.
        Point2 quad[4];
        for (std::uint32_t i = 0; i < 4; ++i)
            quad[i] = {points[std::size_t{i} * 3 + u], turn * points[std::size_t{i} * 3 + v]};
        bool convex = true;
        for (std::uint32_t i = 0; i < 4; ++i)
            convex = convex && !(Cross(quad[(i + 3) % 4], quad[i], quad[(i + 1) % 4]) < 0);
        if (convex)
        {
            if (budget == 0)
                return false;
            --budget;
            triangles.insert(triangles.end(), {3, 0, 1, 3, 1, 2});
            return true;
        }
    }
    std::vector<Point2> flat(corners);
    for (std::uint32_t i = 0; i < corners; ++i)
        flat[i] = {points[std::size_t{i} * 3 + u], turn * points[std::size_t{i} * 3 + v]};

    std::vector<std::uint32_t> prev(corners), next(corners);
    for (std::uint32_t i = 0; i < corners; ++i)
    {
        prev[i] = (i + corners - 1) % corners;
        next[i] = (i + 1) % corners;
    }
    // Only a reflex corner can lie inside an ear of a simple polygon, so only they are tested: a
    // convex polygon of any size splits in linear time. A corner on the line of its neighbours,
    // common where coordinates are rounded, is clipped as a triangle without area, which keeps the
    // corner in the mesh for the faces beside it.
    std::vector<bool> alive(corners, true), reflex(corners, false), listed(corners, false);
    std::vector<std::uint32_t> reflexes;
    const auto classify = [&](std::uint32_t corner)
    {
        const double bend = Cross(flat[prev[corner]], flat[corner], flat[next[corner]]);
        reflex[corner] = bend < 0;
        if (reflex[corner] && !listed[corner])
        {
            listed[corner] = true;
            reflexes.push_back(corner);
        }
    };
    for (std::uint32_t i = 0; i < corners; ++i)
        classify(i);

    std::uint32_t left = corners;
    std::uint32_t at = 0;
    std::uint32_t sinceEar = 0;
    while (left > 3)
    {
        if (budget == 0)
            return false;
        --budget;
        const std::uint32_t a = prev[at], b = at, c = next[at];
        bool ear = !reflex[b];
        for (std::size_t r = 0; ear && r < reflexes.size(); ++r)
        {
            const std::uint32_t p = reflexes[r];
            if (!alive[p] || !reflex[p] || p == a || p == c)
                continue;
            if (budget == 0)
                return false;
            --budget;
            ear = !InTriangle(flat[p], flat[a], flat[b], flat[c]);
        }
        // Once every corner has been tried, a polygon that crosses itself or folds onto a line
        // gets its next corner clipped regardless, so that the split always ends.
        if (ear || sinceEar > left)
        {
            triangles.insert(triangles.end(), {a, b, c});
            alive[b] = false;
            next[a] = c;
            prev[c] = a;
            --left;
            sinceEar = 0;
            classify(a);
            classify(c);
            at = c;
            // Corners clipped or turned convex are dropped from the list once they are most of it.
            if (reflexes.size() > 64 && reflexes.size() > 2 * std::size_t{left})
            {
                std::erase_if(reflexes, [&](std::uint32_t r) { return !alive[r] || !reflex[r]; });
                std::fill(listed.begin(), listed.end(), false);
                for (std::uint32_t r : reflexes)
                    listed[r] = true;
            }
        }
        else
        {
            at = c;
            ++sinceEar;
        }
    }
    triangles.insert(triangles.end(), {prev[at], at, next[at]});
    return true;
}

} // namespace platform
