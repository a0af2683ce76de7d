// This file contains generators of large .x files for the loader benchmark: a height-field grid
// with normals, texture coordinates and one textured material, smooth or flat-shaded, written in
// the text or the binary encoding, and a bare one of positions and faces for the largest models.
// They only build strings in memory; nothing here touches the disk or fails.
#pragma once

#include <cstdint>
#include <string>

namespace bench
{

// A grid of side x side vertices, 2 * (side - 1)^2 triangles, in the given encoding.
std::string GenerateGridText(std::uint32_t side);
std::string GenerateGridBinary(std::uint32_t side);
// The same grid with hard edges, as exporters write a flat-shaded mesh: one normal per triangle, in
// a normal face list of its own, so that the loader splits every inner position into six vertices.
std::string GenerateFlatGridText(std::uint32_t side);
std::string GenerateFlatGridBinary(std::uint32_t side);
// The grid's positions and faces alone, in binary: the smallest file of a model of that many triangles.
std::string GenerateBareGridBinary(std::uint32_t side);

} // namespace bench
