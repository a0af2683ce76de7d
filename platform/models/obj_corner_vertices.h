// This file contains the table of the vertices an OBJ model's face corners make: one vertex per
// distinct position, normal and texture coordinate, found through the short list of vertices made
// at the corner's position, and through a hash table once a position has many. Vertices keep the
// numbers they were made in, so the mesh is the same whatever the table's layout. A failed
// allocation throws std::bad_alloc, after which the table is not to be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform
{

class ObjCornerVertices
{
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Makes room for corners at the first `positions` positions, as the file's positions are read.
    void Cover(std::size_t positions)
    {
        if (positions > first_.size())
        {
            first_.resize(positions, kNone);
            listed_.resize(positions, 0);
        }
    }

    // The vertex made for `corner` (position, normal, texture coordinate; -1 for none, the position
    // covered), kNone when none was made for it yet.
    std::uint32_t Find(const std::array<int, 3>& corner) const
    {
        const auto position = static_cast<std::size_t>(corner[0]);
        for (std::uint32_t v = first_[position]; v != kNone; v = made_[v].next)
            if (made_[v].normal == corner[1] && made_[v].texCoord == corner[2])
                return v;
        return listed_[position] == kListLength ? FindCrowded(corner) : kNone;
    }

    // Records the next vertex, made for `corner`, which Find did not find; returns its number.
    std::uint32_t Add(const std::array<int, 3>& corner);

private:
    // The most vertices kept in one position's list: real files make a few per position, and a
    // file that makes many costs a hash look-up per corner instead of a walk that grows with them.
    static constexpr std::uint8_t kListLength = 32;

    struct Made
    {
        std::int32_t normal;
        std::int32_t texCoord;
        std::uint32_t next; // the vertex made before it at its position, while the list has room
    };
    struct CornerHash
    {
        std::size_t operator()(const std::array<int, 3>& c) const;
    };

    std::uint32_t FindCrowded(const std::array<int, 3>& corner) const;

    std::vector<std::uint32_t> first_; // the last vertex listed at each position
    std::vector<std::uint8_t> listed_; // how many are listed there
    std::vector<Made> made_;           // every vertex, by its number
    std::unordered_map<std::array<int, 3>, std::uint32_t, CornerHash> crowded_;
};

} // namespace platform
