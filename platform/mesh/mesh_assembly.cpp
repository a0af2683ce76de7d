// This file contains the mesh assembly of the interchange readers.
#include "platform/mesh/mesh_assembly.h"

#include "platform/core/large_pages.h"
#include "platform/mesh/model_bounds.h"
#include "platform/mesh/xmesh_geometry.h"

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{

// Makes room for `size` values, in memory the system may back with large pages
// (core/large_pages.h): a mesh array is written whole right after. Nothing is touched here.
template <class T> void ReserveForWriting(std::vector<T>& values, std::size_t size)
{
    if (size <= values.capacity())
        return;
    values.reserve(std::max(size, values.capacity() * 2));
    AdviseLargePages(values.data(), values.capacity() * sizeof(T));
}

} // namespace

std::uint32_t MeshAssembly::AddMaterial(const XMaterial& material)
{
    out_.materials.push_back(material);
    trianglesByMaterial_.emplace_back();
    return static_cast<std::uint32_t>(out_.materials.size() - 1);
}

std::uint32_t MeshAssembly::AddDefaultMaterial()
{
    onlyDefaultMaterial_ = out_.materials.empty();
    return AddMaterial(XMaterial{});
}

bool MeshAssembly::Reserve(std::uint64_t vertices, std::uint64_t triangles, Failure& failure)
{
    const std::uint64_t totalVertices = std::uint64_t{VertexCount()} + vertices;
    const std::uint64_t totalTriangles = triangleCount_ + triangles;
    if (!CheckModelSize(totalVertices, totalTriangles, failure))
        return false;
    ReserveForWriting(out_.positions, static_cast<std::size_t>(totalVertices * 3));
    hasNormal_.reserve(static_cast<std::size_t>(totalVertices));
    return true;
}

std::uint32_t MeshAssembly::AddVertex(const float position[3], const float* normal, const float* texCoord)
{
    const std::uint32_t index = VertexCount();
    out_.positions.insert(out_.positions.end(), position, position + 3);
    // A normal that is not finite is one the exporter could not make: it is made as a missing one is.
    if (normal && !(std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2])))
    {
        normal = nullptr;
        ++mendedNormals_;
    }
    // Normals and texture coordinates are kept for every vertex once any has them.
    if (normal && !out_.hasNormals)
    {
        out_.hasNormals = true;
        out_.normals.assign(std::size_t{index} * 3, 0.0f);
    }
    if (out_.hasNormals)
    {
        const float none[3] = {0, 0, 0};
        const float* n = normal ? normal : none;
        out_.normals.insert(out_.normals.end(), n, n + 3);
    }
    if (texCoord && !out_.hasTexCoords)
    {
        out_.hasTexCoords = true;
        out_.texCoords.assign(std::size_t{index} * 2, 0.0f);
    }
    if (out_.hasTexCoords)
    {
        float t[2] = {0, 0};
        for (int i = 0; texCoord && i < 2; ++i)
        {
            if (std::isfinite(texCoord[i]))
                t[i] = texCoord[i];
            else
                ++mendedTexCoords_;
        }
        out_.texCoords.insert(out_.texCoords.end(), t, t + 2);
    }
    hasNormal_.push_back(normal != nullptr);
    anyNormal_ = anyNormal_ || normal;
    anyMissingNormal_ = anyMissingNormal_ || !normal;
    return index;
}

MeshAssembly::VertexBlock MeshAssembly::AppendVertices(std::uint32_t count, bool withNormals,
                                                       bool withTexCoords)
{
    VertexBlock block;
    block.first = VertexCount();
    block.count = count;
    block.hadNormals = out_.hasNormals;
    const std::size_t total = std::size_t{block.first} + count;
    ReserveForWriting(out_.positions, total * 3);
    out_.positions.resize(total * 3);
    block.positions = out_.positions.data() + std::size_t{block.first} * 3;
    // As AddVertex keeps them: for every vertex once any has them, zeros where one has none.
    if (withNormals || out_.hasNormals)
    {
        out_.hasNormals = true;
        ReserveForWriting(out_.normals, total * 3);
        out_.normals.resize(total * 3, 0.0f);
        if (withNormals)
            block.normals = out_.normals.data() + std::size_t{block.first} * 3;
    }
    if (withTexCoords || out_.hasTexCoords)
    {
        out_.hasTexCoords = true;
        ReserveForWriting(out_.texCoords, total * 2);
        out_.texCoords.resize(total * 2, 0.0f);
        if (withTexCoords)
            block.texCoords = out_.texCoords.data() + std::size_t{block.first} * 2;
    }
    hasNormal_.resize(total, withNormals);
    return block;
}

void MeshAssembly::SettleVertices(const VertexBlock& block)
{
    if (block.normals)
    {
        std::uint32_t finite = 0;
        for (std::uint32_t v = 0; v < block.count; ++v)
        {
            float* n = block.normals + std::size_t{v} * 3;
            if (std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]))
            {
                ++finite;
                continue;
            }
            n[0] = n[1] = n[2] = 0.0f;
            hasNormal_[block.first + v] = false;
            ++mendedNormals_;
        }
        // A block whose every normal was mended gives the mesh no normals, as vertices added one by
        // one would not.
        if (finite == 0 && !block.hadNormals)
        {
            out_.hasNormals = false;
            out_.normals = {};
        }
        anyNormal_ = anyNormal_ || finite > 0;
        anyMissingNormal_ = anyMissingNormal_ || finite < block.count;
    }
    else
        anyMissingNormal_ = anyMissingNormal_ || block.count > 0;
    if (block.texCoords)
        for (std::size_t i = 0; i < std::size_t{block.count} * 2; ++i)
            if (!std::isfinite(block.texCoords[i]))
            {
                block.texCoords[i] = 0.0f;
                ++mendedTexCoords_;
            }
}

std::uint32_t* MeshAssembly::AppendTriangles(std::uint32_t material, std::uint32_t count)
{
    std::vector<std::uint32_t>& list = trianglesByMaterial_[material];
    const std::size_t first = list.size();
    ReserveForWriting(list, first + std::size_t{count} * 3);
    list.resize(first + std::size_t{count} * 3);
    triangleCount_ += count;
    return list.data() + first;
}

void MeshAssembly::AddTriangle(std::uint32_t material, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    std::vector<std::uint32_t>& list = trianglesByMaterial_[material];
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
    ++triangleCount_;
}

// As for .x files: where some vertices have normals from the file, the others get normals from the
// faces around their positions; where none has, the mesh has none and its user makes them.
void MeshAssembly::ComputeMissingNormals()
{
    std::vector<std::uint32_t> local;
    for (std::size_t t = 0; t < out_.indices.size(); t += 3)
        if (!hasNormal_[out_.indices[t]] || !hasNormal_[out_.indices[t + 1]] ||
            !hasNormal_[out_.indices[t + 2]])
            local.insert(local.end(), out_.indices.begin() + static_cast<std::ptrdiff_t>(t),
                         out_.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
    std::vector<float> computed(out_.normals.size(), 0.0f);
    const PositionView view{reinterpret_cast<const unsigned char*>(out_.positions.data()), 12, VertexCount()};
    ComputeWeldedVertexNormals(view, local.data(), static_cast<std::uint32_t>(local.size() / 3),
                               reinterpret_cast<unsigned char*>(computed.data()), 12);
    for (std::uint32_t v = 0; v < VertexCount(); ++v)
        if (!hasNormal_[v])
            for (int i = 0; i < 3; ++i)
                out_.normals[std::size_t{v} * 3 + i] = computed[std::size_t{v} * 3 + i];
}

bool MeshAssembly::Finish(Failure& failure)
{
    const auto finite = [](const std::vector<float>& values)
    {
        for (float f : values)
            if (!std::isfinite(f))
                return false;
        return true;
    };
    if (triangleCount_ == 0)
        failure = {FailureKind::Damaged, "the model holds no triangles to draw"};
    else if (!finite(out_.positions))
        failure = {FailureKind::Damaged, "the model holds a position that is not a finite number"};
    else
    {
        const auto used = std::count_if(trianglesByMaterial_.begin(), trianglesByMaterial_.end(),
                                        [](const std::vector<std::uint32_t>& list) { return !list.empty(); });
        // The triangles of a single material are already in order: they become the indices as
        // they are, without a copy.
        if (used != 1)
            ReserveForWriting(out_.indices, static_cast<std::size_t>(triangleCount_ * 3));
        ReserveForWriting(out_.attributes, static_cast<std::size_t>(triangleCount_));
        for (std::uint32_t m = 0; m < trianglesByMaterial_.size(); ++m)
        {
            std::vector<std::uint32_t>& list = trianglesByMaterial_[m];
            out_.attributes.insert(out_.attributes.end(), list.size() / 3, m);
            if (used == 1 && !list.empty())
                out_.indices = std::move(list);
            else
                out_.indices.insert(out_.indices.end(), list.begin(), list.end());
            list = {};
        }
        if (anyNormal_ && anyMissingNormal_)
            ComputeMissingNormals();
        out_.defaultMaterial = onlyDefaultMaterial_ && out_.materials.size() == 1;
        return true;
    }
    out_ = XMesh{};
    return false;
}

} // namespace platform
