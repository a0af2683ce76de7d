// This file contains the generated OBJ grids: positions on a gentle wave so that no two rows are
// alike, normals of that wave, texture coordinates across the square, corners as v/vt/vn.
#include "bench/models/obj_generator.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace bench
{
namespace
{

// Takes three numbers whatever the format uses: printf ignores surplus arguments, so the
// two-number vt lines pass 0.0 as the third.
void Append(std::string& text, const char* format, double a, double b, double c)
{
    // snprintf returns the length the whole line needs, even when it cuts it, so a format must
    // stay under 96 characters for the append to be right.
    char line[96];
    const int length = std::snprintf(line, sizeof line, format, a, b, c);
    text.append(line, static_cast<std::size_t>(length));
}

// OBJ counts from 1, so vertex 0 becomes " 1/1/1". One index serves all three parts because
// positions, texture coordinates and normals are written in the same row order.
void AppendCorner(std::string& text, std::uint32_t vertex)
{
    char corner[40];
    const int length = std::snprintf(corner, sizeof corner, " %u/%u/%u", vertex + 1, vertex + 1, vertex + 1);
    text.append(corner, static_cast<std::size_t>(length));
}

} // namespace

// `side` must be at least 2, since the spacing divides by side - 1.
std::string GenerateObjGrid(std::uint32_t side, bool quads)
{
    std::string text = "# generated grid\no grid\n";
    const double step = 2.0 / (side - 1);
    const auto height = [](double x, double y) { return 0.05 * std::sin(3.1 * x) * std::cos(2.3 * y); };
    for (std::uint32_t j = 0; j < side; ++j)
        for (std::uint32_t i = 0; i < side; ++i)
        {
            const double x = -1 + i * step, y = -1 + j * step;
            Append(text, "v %.6f %.6f %.6f\n", x, y, height(x, y));
        }
    for (std::uint32_t j = 0; j < side; ++j)
        for (std::uint32_t i = 0; i < side; ++i)
            Append(text, "vt %.6f %.6f\n", double(i) / (side - 1), double(j) / (side - 1), 0.0);
    // The normal of z = height(x, y) is (-dx, -dy, 1) scaled to unit length; dx and dy are the
    // derivatives of `height`, so its constants must change in both places.
    for (std::uint32_t j = 0; j < side; ++j)
        for (std::uint32_t i = 0; i < side; ++i)
        {
            const double x = -1 + i * step, y = -1 + j * step;
            const double dx = 0.05 * 3.1 * std::cos(3.1 * x) * std::cos(2.3 * y);
            const double dy = -0.05 * 2.3 * std::sin(3.1 * x) * std::sin(2.3 * y);
            const double length = std::sqrt(dx * dx + dy * dy + 1);
            Append(text, "vn %.6f %.6f %.6f\n", -dx / length, -dy / length, 1 / length);
        }
    for (std::uint32_t j = 0; j + 1 < side; ++j)
        for (std::uint32_t i = 0; i + 1 < side; ++i)
        {
            // With side 3 the first cell is 0, 1, 4, 3: counter-clockwise seen from +z, the side
            // the normals point to.
            const std::uint32_t a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            if (quads)
            {
                text += 'f';
                for (std::uint32_t v : {a, b, c, d})
                    AppendCorner(text, v);
                text += '\n';
                continue;
            }
            // Both triangles share the diagonal a-c and keep the quad's winding.
            for (const auto& triangle :
                 {std::array<std::uint32_t, 3>{a, b, c}, std::array<std::uint32_t, 3>{a, c, d}})
            {
                text += 'f';
                for (std::uint32_t v : triangle)
                    AppendCorner(text, v);
                text += '\n';
            }
        }
    return text;
}

} // namespace bench
