// This file contains the writer of cube-map DDS files: uncompressed 32-bit A8R8G8B8 texels, six
// square faces in the order +X, -X, +Y, -Y, +Z, -Z, each followed by its full chain of smaller
// levels. Encoding happens in memory; a failure returns false and writes nothing.
#pragma once

#include "geometry.h"
#include "images.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace samplegen
{

// The file's bytes for six faces of equal, square, power-of-two size; false with a reason otherwise.
bool EncodeDdsCube(const std::array<Image, 6>& faces, std::vector<std::uint8_t>& bytes, std::string& error);

// The direction from the cube's centre through face f (in file order) at u, v in [0, 1], v = 0 at
// the top row, in the left-handed axes of the original platform.
Vec3 CubeDirection(int face, float u, float v);

} // namespace samplegen
