// This file contains the geometry that meshes share: which triangles meet across each edge and the
// vertex normals made from the faces around each position. Both work on vertex data of any stride
// and allocate only working arrays sized by the vertex and face counts they are given; they do not
// fail apart from running out of memory (std::bad_alloc).
#pragma once

#include "platform/mesh/uninitialised_words.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform
{

// A vertex position of `stride` bytes per vertex, three floats at `positions`.
struct PositionView
{
    const unsigned char* positions = nullptr;
    std::size_t stride = 12;
    std::uint32_t count = 0;

    const float* At(std::uint32_t v) const { return reinterpret_cast<const float*>(positions + stride * v); }
};

// Memory for working arrays: a buffer its owner no longer needs (its contents are overwritten), used
// before anything new is allocated, so memory already paged in serves again. What it hands out
// lives as long as the workspace.
class Workspace
{
public:
    Workspace() = default;
    explicit Workspace(UninitialisedWords buffer) : buffer_(std::move(buffer))
    {
        buffer_.resize(buffer_.capacity());
    }

    // Room for `count` values of a trivial type, uninitialised. Throws std::bad_alloc.
    template <class T> T* Take(std::size_t count)
    {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
        const std::size_t words = (count * sizeof(T) + 7) / 8; // in 8-byte units
        used_ = (used_ + 1) / 2 * 2;
        void* place;
        if ((buffer_.size() - used_) / 2 >= words)
        {
            place = buffer_.data() + used_;
            used_ += words * 2;
        }
        else
        {
            owned_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(words));
            place = owned_.back().get();
        }
        T* values = static_cast<T*>(place);
        std::uninitialized_default_construct_n(values, count);
        return values;
    }

private:
    UninitialisedWords buffer_;
    std::size_t used_ = 0;
    std::vector<std::unique_ptr<std::uint64_t[]>> owned_;
};

// For every vertex, the lowest-numbered vertex with exactly the same position.
std::vector<std::uint32_t> PointRepresentatives(const PositionView& vertices);

// Fills `adjacency` (3 per triangle) with the triangle across each edge (edge k runs from corner k to
// corner k+1), or 0xFFFFFFFF where none is. Vertices at the same position count as one. Working
// arrays come from `workspace` when given.
void ComputeAdjacency(const PositionView& vertices, const std::uint32_t* indices, std::uint32_t triangles,
                      std::uint32_t* adjacency, Workspace* workspace = nullptr);

// The unit normal of the triangle p0, p1, p2 on the side its clockwise front faces, (0, 0, 0) for one
// without area; the face normal every vertex normal here is the mean of.
void ComputeFaceNormal(const float* p0, const float* p1, const float* p2, float normal[3]);

// Writes unit vertex normals (three floats every `normalStride` bytes from `normals`): the mean of the
// unit normals of the faces around each vertex. With `adjacency` (3 per triangle, as above), vertices
// that adjacent faces share across an edge count as one, so copies of a corner are smoothed over;
// without it, each vertex averages only the faces that name it. A vertex with no face, or whose
// faces cancel out, gets (0, 0, 0).
void ComputeVertexNormals(const PositionView& vertices, const std::uint32_t* indices, std::uint32_t triangles,
                          const std::uint32_t* adjacency, unsigned char* normals, std::size_t normalStride);

// As ComputeVertexNormals, with every vertex at the same place counting as one.
void ComputeWeldedVertexNormals(const PositionView& vertices, const std::uint32_t* indices,
                                std::uint32_t triangles, unsigned char* normals, std::size_t normalStride);

// The sphere around the vertices: centre the mean of the positions, radius the distance from it to
// the farthest one. An empty view gives centre (0, 0, 0) and radius 0.
void ComputeBoundingSphere(const PositionView& vertices, float centre[3], float& radius);

} // namespace platform
