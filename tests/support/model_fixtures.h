// This file contains the glTF and OBJ models the tests write: a textured box as .gltf with .bin and
// PNG, as .glb (its PNG beside it or inside it) and with its buffer in a data URI; a node hierarchy of boxes
// with transforms; an OBJ with two materials and a concave polygon; an OBJ whose material library lies in
// another folder. It also holds what the tests ask of a loaded mesh: its bounding box and whether every
// triangle turns its front outwards in the program's convention.
#pragma once

#include "platform/mesh/xmesh.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test
{

// The box of the box fixtures, in the file's right-handed space: x 0..2, y 0..1, z 0..3.
constexpr float kBoxSize[3] = {2, 1, 3};

// The .gltf file text of the textured box, its buffer named `bufferUri` (a file or a data URI);
// without `normals` the box gives none, so that its user makes them from the windings.
std::string BoxGltf(const std::string& bufferUri, const std::string& imageUri = "box.png",
                    bool normals = true);
// The binary buffer of the textured box: positions, normals, texture coordinates, indices.
std::string BoxBuffer();
// The textured box as one .glb, its buffer inside and its texture "box.png" beside it, or, given
// `embeddedPng`, that image inside the binary chunk after the box's data (a buffer view of
// "image/png"). Without `normals` the box gives none.
std::string BoxGlb(const std::string& embeddedPng = {}, bool normals = true);
// A data URI holding `bytes`, of media type `mimeType`.
std::string DataUri(const std::string& bytes, const std::string& mimeType = "application/octet-stream");
// A 2 x 2 PNG image.
std::string SmallPng();
// A 2 x 2 PNG image of one opaque colour.
std::string OneColourPng(unsigned char r, unsigned char g, unsigned char b);
// Boxes of edge 1 placed by nodes: in the default scene (the second) one under a translated parent
// and scaled, one mirrored, one rotated; the first scene holds one box alone.
std::string NodeHierarchyGltf();

// An OBJ with a red concave hexagon (material "red") and a textured square ("wood", map_Kd
// wood.png), its library named `mtllib`.
std::string TwoMaterialObj(const std::string& mtllib);
std::string TwoMaterialMtl();

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

struct Bounds
{
    std::array<float, 3> lo{}, hi{};
};
Bounds BoundsOf(const platform::XMesh& mesh);

// Triangles of `mesh` from `first` to `first + count` whose front (corners clockwise, seen from
// the front, in the left-handed space) is turned away from the centre of their vertices.
std::uint32_t OutwardTriangles(const platform::XMesh& mesh, std::uint32_t first, std::uint32_t count);

// A folder of its own under the test's temporary folder, emptied.
std::filesystem::path FreshFolder(const std::string& name);

} // namespace test
