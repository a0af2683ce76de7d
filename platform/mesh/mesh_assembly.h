// This file contains the assembly both interchange readers build the merged mesh with: materials,
// vertices with or without normals and texture coordinates, and triangles per material, turned at
// the end into the mesh the .x path makes (triangles ordered by material, normals computed for the
// vertices a file gives none where others have them, or gives one that is not finite). Positions,
// normals and windings arrive already in the program's left-handed space. A failed Finish leaves the
// mesh empty.
#pragma once

#include "platform/core/failure.h"
#include "platform/mesh/xmesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

class MeshAssembly
{
public:
    explicit MeshAssembly(XMesh& out) : out_(out) { out_ = XMesh{}; }

    // Adds a material; its index names it in AddTriangle and it becomes that subset.
    std::uint32_t AddMaterial(const XMaterial& material);
    // Adds the white material of faces the file gives none; a mesh of nothing else is marked as one
    // without a material list, as the .x path marks it.
    std::uint32_t AddDefaultMaterial();
    std::uint32_t MaterialCount() const { return static_cast<std::uint32_t>(out_.materials.size()); }

    // Makes room for this many more vertices and triangles; false with a TooLarge failure when the
    // mesh would grow beyond the limits, before any memory is taken for it.
    bool Reserve(std::uint64_t vertices, std::uint64_t triangles, Failure& failure);

    // A vertex; `normal` and `texCoord` may be null. A normal that is not finite counts as missing, a
    // texture coordinate's value that is not finite as 0; both are counted as mended. Returns its index.
    std::uint32_t AddVertex(const float position[3], const float* normal, const float* texCoord);
    std::uint32_t VertexCount() const { return out_.VertexCount(); }

    // `count` more vertices a reader writes in place, as AddVertex would take them: 3 positions each,
    // and 3 normals and 2 texture coordinates each where asked for (null otherwise). The pointers
    // hold until the next vertex is added; every value must be written before SettleVertices.
    struct VertexBlock
    {
        std::uint32_t first = 0, count = 0;
        float* positions = nullptr;
        float* normals = nullptr;
        float* texCoords = nullptr;
        bool hadNormals = false; // whether the mesh kept normals before the block
    };
    VertexBlock AppendVertices(std::uint32_t count, bool withNormals, bool withTexCoords);
    // Mends the written block as AddVertex mends a vertex (normals that are not finite become
    // missing, texture coordinate values that are not finite 0, both counted).
    void SettleVertices(const VertexBlock& block);

    // A triangle of material `material` whose front is turned to the viewer when its corners run
    // clockwise (the program's convention).
    void AddTriangle(std::uint32_t material, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    std::uint64_t TriangleCount() const { return triangleCount_; }
    // `count` more triangles of `material` a reader writes in place: 3 corners each, as AddTriangle
    // takes them. The pointer holds until the next triangle of that material is added.
    std::uint32_t* AppendTriangles(std::uint32_t material, std::uint32_t count);

    // Writes the mesh. False with a Damaged failure for a mesh without triangles or with a position
    // that is not finite.
    bool Finish(Failure& failure);

    // The normals and texture coordinate values given that were not finite, for the debug output.
    std::uint64_t MendedNormals() const { return mendedNormals_; }
    std::uint64_t MendedTexCoords() const { return mendedTexCoords_; }

private:
    void ComputeMissingNormals();

    XMesh& out_;
    std::vector<bool> hasNormal_;
    bool anyNormal_ = false;
    bool onlyDefaultMaterial_ = false;
    bool anyMissingNormal_ = false;
    std::vector<std::vector<std::uint32_t>> trianglesByMaterial_;
    std::uint64_t triangleCount_ = 0;
    std::uint64_t mendedNormals_ = 0;
    std::uint64_t mendedTexCoords_ = 0;
};

} // namespace platform
