// This file contains generators of large .x files for the loader benchmark: a height-field grid
// with normals, texture coordinates and one textured material, written in the text or the binary
// encoding. They only build strings in memory; nothing here touches the disk or fails.
#pragma once

#include <cstdint>
#include <string>

namespace bench
{

// A grid of side x side vertices, 2 * (side - 1)^2 triangles, in the given encoding.
std::string GenerateGridText(std::uint32_t side);
std::string GenerateGridBinary(std::uint32_t side);

} // namespace bench
