// This file contains the benchmarks' wavy square: the vertices row by row, then each quad split
// along the same diagonal.
#include "bench/support/grid_surface.h"

#include <cmath>

namespace bench
{

GridSurface MakeGridSurface(std::uint32_t side)
{
    GridSurface g;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
        {
            const float fx = static_cast<float>(x) / static_cast<float>(side - 1);
            const float fy = static_cast<float>(y) / static_cast<float>(side - 1);
            g.positions.insert(g.positions.end(),
                               {fx * 2 - 1, 0.1f * std::sin(fx * 17.0f) * std::cos(fy * 13.0f), fy * 2 - 1});
            g.uvs.insert(g.uvs.end(), {fx, fy});
        }
    for (std::uint32_t y = 0; y + 1 < side; ++y)
        for (std::uint32_t x = 0; x + 1 < side; ++x)
        {
            const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            g.triangles.insert(g.triangles.end(), {a, c, b, b, c, d});
        }
    return g;
}

} // namespace bench
