// This file contains the wavy square the loader benchmarks' grids are made of, whatever format
// they are written in: positions on a gentle wave so that no two rows are alike, texture
// coordinates across the square, two triangles a quad. Making it is pure and cannot fail.
#pragma once

#include <cstdint>
#include <vector>

namespace bench
{

// The side of the grids every loader benchmark compares on: 2 * 708^2 = 1,002,528 triangles.
constexpr std::uint32_t kGridSide = 709;

struct GridSurface
{
    std::vector<float> positions;         // x, height, z of each vertex, row by row over [-1, 1]^2
    std::vector<float> uvs;               // u, v of each vertex, 0 to 1 across the square
    std::vector<std::uint32_t> triangles; // counter-clockwise seen from above, as glTF's fronts run
};

// A square of `side` x `side` vertices (side at least 2): 2 (side - 1)^2 triangles.
GridSurface MakeGridSurface(std::uint32_t side);

} // namespace bench
