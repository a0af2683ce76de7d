// This file contains the generator of the glTF files the model benchmark loads: a height-field grid
// with normals and texture coordinates, laid out as a .glb, a .gltf with its .bin, a .gltf with a
// data URI, and as another exporter lays it out (one interleaved vertex view, a node transform and
// a material). It writes into a folder and fails only when a file cannot be written.
#pragma once

#include <cstdint>
#include <string>

namespace bench
{

enum class GltfLayout
{
    Binary,          // .glb, one view per attribute and one for the indices
    TextWithBin,     // .gltf naming a .bin beside it, views as Binary
    TextWithDataUri, // .gltf holding its buffer as a base64 data URI
    Interleaved,     // .glb as exporters write it: positions, normals and texture coordinates in one
                     // strided view, the model under a translated and scaled node, with a material
};

// Writes a grid of side x side vertices (2 * (side - 1)^2 triangles) to `path` in `layout` (a .bin
// beside it for TextWithBin, named after it). False when a file cannot be written.
bool WriteGltfGrid(const std::string& path, GltfLayout layout, std::uint32_t side);

} // namespace bench
