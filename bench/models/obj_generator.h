// This file contains the OBJ files the OBJ benchmark loads: a wavy square grid of about a million
// triangles with a texture coordinate and a normal per vertex, written as triangles or as quads,
// numbers as exporters print them. Generating is pure; it returns the file's text.
#pragma once

#include <cstdint>
#include <string>

namespace bench
{

// A grid of `side` x `side` vertices: 2 (side - 1)^2 triangles, or (side - 1)^2 quads when `quads`.
std::string GenerateObjGrid(std::uint32_t side, bool quads);

} // namespace bench
