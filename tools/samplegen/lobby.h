// This file contains the painter of the lobby surroundings that models reflect: the six faces of
// a cube map seen from the middle of a bright hall with windows, a tiled floor with a rug and
// ceiling lights. Painting is pure and deterministic.
#pragma once

#include "images.h"

#include <array>

namespace samplegen
{

// Six faces of size by size texels in cube-map file order.
std::array<Image, 6> PaintLobbyCube(int size);

} // namespace samplegen
