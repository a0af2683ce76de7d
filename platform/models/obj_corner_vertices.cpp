// This file contains the table of vertices made by face corners: the lists of each position, and the
// hash table behind positions whose list is full.
#include "platform/models/obj_corner_vertices.h"

namespace platform
{

std::size_t ObjCornerVertices::CornerHash::operator()(const std::array<int, 3>& c) const
{
    std::uint64_t h = static_cast<std::uint32_t>(c[0]);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c[1]);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c[2]);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::uint32_t ObjCornerVertices::FindCrowded(const std::array<int, 3>& corner) const
{
    const auto found = crowded_.find(corner);
    return found == crowded_.end() ? kNone : found->second;
}

std::uint32_t ObjCornerVertices::Add(const std::array<int, 3>& corner)
{
    const auto index = static_cast<std::uint32_t>(made_.size());
    const auto position = static_cast<std::size_t>(corner[0]);
    const bool listed = listed_[position] < kListLength;
    made_.push_back({corner[1], corner[2], listed ? first_[position] : kNone});
    if (!listed)
    {
        crowded_.emplace(corner, index);
        return index;
    }
    first_[position] = index;
    ++listed_[position];
    return index;
}

} // namespace platform
