// Tests of the table of vertices made by OBJ face corners: each corner made once is found again with
// its number, at positions of a few corners and of more than a position's list holds, and corners
// that differ in their normal or texture coordinate are not taken for each other.
#include "platform/models/obj_corner_vertices.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(ObjCornerVertices, FindsEveryCornerMadeBeforeAtPositionsOfFewCornersOrMany)
{
    platform::ObjCornerVertices table;
    table.Cover(2);
    std::vector<std::array<int, 3>> corners;
    // Position 1 is a cone's tip: a normal of its own for each of 100 faces, more than its list holds.
    for (int n = 0; n < 100; ++n)
        corners.push_back({1, n, -1});
    for (int t = 0; t < 3; ++t)
        corners.push_back({0, -1, t});
    corners.push_back({0, -1, -1});
    // Positions read later are covered as they come.
    table.Cover(5);
    corners.push_back({4, 2, 7});
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        EXPECT_EQ(table.Find(corners[i]), platform::ObjCornerVertices::kNone) << i;
        EXPECT_EQ(table.Add(corners[i]), i);
    }
    for (std::size_t i = corners.size(); i-- > 0;)
        EXPECT_EQ(table.Find(corners[i]), i) << i;
    for (const std::array<int, 3>& unmade :
         {std::array<int, 3>{1, 100, -1}, std::array<int, 3>{1, 5, 0}, std::array<int, 3>{0, 0, 0},
          std::array<int, 3>{3, -1, -1}, std::array<int, 3>{4, 2, -1}})
        EXPECT_EQ(table.Find(unmade), platform::ObjCornerVertices::kNone);
}

} // namespace
