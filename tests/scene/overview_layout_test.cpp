// Tests of the overview's rows, mark, scrolling and hit test on an unsaved book of three chains
// of different lengths; nothing is drawn and no file is written.
#include "scene/overview_layout.h"

#include "book/carousel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The chains after the first are as long as each other, so the cases hold whichever order the ring
// puts them in.
const std::vector<std::vector<std::string>> kChains = {
    {"/m/a1.x", "/m/a2.x", "/m/a3.x", "/m/a4.x"}, {"/m/b1.x", "/m/b2.x"}, {"/m/c1.x", "/m/c2.x"}};

std::vector<std::vector<std::string>> RowNames(const COverview& overview)
{
    std::vector<std::vector<std::string>> names;
    for (const auto& row : overview.m_Rows)
    {
        names.emplace_back();
        for (const OverviewPicture& picture : row)
            names.back().push_back(picture.name);
    }
    return names;
}

class OverviewLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carousel.OpenUnsaved(kChains));
        overview.Read(carousel.m_pBook);
    }

    CCarousel carousel;
    COverview overview;
};

TEST_F(OverviewLayout, ReadsEveryChainAsARowFromTheCurrentOneInTheOrderOfTheKeys)
{
    // Row r, column c is the object r Up presses (the book's MoveDown) and c Right presses reach.
    ASSERT_EQ(kChains.size(), overview.m_Rows.size());
    const std::vector<std::vector<std::string>> rows = RowNames(overview);
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        for (std::size_t c = 0; c < rows[r].size(); ++c)
        {
            EXPECT_EQ(carousel.GetName(), rows[r][c]) << r << "," << c;
            EXPECT_EQ(carousel.GetPath(), overview.m_Rows[r][c].path);
            EXPECT_EQ(carousel.GetRef(), overview.m_Rows[r][c].ref);
            carousel.MoveRight();
        }
        EXPECT_EQ(rows[r].front(), carousel.GetName()) << "row " << r << " holds its chain whole";
        carousel.MoveDown();
    }
    EXPECT_EQ(4u, rows[0].size());
    EXPECT_EQ("a1.x", rows[0][0]);
    ASSERT_NE(nullptr, overview.MarkedPicture());
    EXPECT_EQ("a1.x", overview.MarkedPicture()->name);
}

TEST_F(OverviewLayout, ReadingLeavesTheBookWhereItWas)
{
    const int ref = carousel.GetRef();
    carousel.MoveRight();
    overview.Read(carousel.m_pBook);
    EXPECT_NE(ref, carousel.GetRef());
    EXPECT_EQ(carousel.GetRef(), overview.MarkedPicture()->ref);
    EXPECT_EQ(carousel.GetRef(), carousel.m_pBook->current->ref);
}

TEST_F(OverviewLayout, MovesTheMarkWithinRowsAndStopsAtTheEdges)
{
    const struct
    {
        int columns;
        int rows;
        int wantRow;
        int wantColumn;
    } steps[] = {
        {-1, 0, 0, 0}, {0, -1, 0, 0}, {1, 0, 0, 1},   {5, 0, 0, 3}, // the edges hold the mark
        {0, 1, 1, 1},                                               // a shorter row: its last picture
        {0, 5, 2, 1},  {9, 0, 2, 1},  {-9, -9, 0, 0},
    };
    for (const auto& step : steps)
    {
        overview.MoveMark(step.columns, step.rows);
        EXPECT_EQ(step.wantRow, overview.m_Mark.row) << step.columns << "," << step.rows;
        EXPECT_EQ(step.wantColumn, overview.m_Mark.column) << step.columns << "," << step.rows;
    }
}

TEST_F(OverviewLayout, FindsThePictureUnderAPointAndNoneBetweenThem)
{
    int left = 0;
    int top = 0;
    overview.PictureOrigin({1, 1}, left, top);
    const std::optional<OverviewCell> inside = overview.CellAt(left + 5, top + kOverviewPictureSide + 3);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(1, inside->row);
    EXPECT_EQ(1, inside->column);
    EXPECT_FALSE(overview.CellAt(left + kOverviewPictureSide + 2, top + 5).has_value()); // the gap
    overview.PictureOrigin({1, 2}, left, top);
    EXPECT_FALSE(overview.CellAt(left + 5, top + 5).has_value()); // past the end of a short row
    EXPECT_FALSE(overview.CellAt(2, 2).has_value());
    EXPECT_FALSE(overview.SetMark({1, 2}));
    EXPECT_FALSE(overview.SetMark({3, 0}));
    EXPECT_TRUE(overview.SetMark({0, 3}));
}

TEST_F(OverviewLayout, ScrollsSoTheMarkStaysWholeInTheWindow)
{
    // Room for two pictures across and one row down.
    const int width = 2 * (kOverviewPictureSide + kOverviewGap) + kOverviewGap;
    const int height = kOverviewPictureSide + kOverviewNameHeight + 2 * kOverviewGap;
    overview.MoveMark(3, 0);
    overview.ScrollToMark(width, height);
    EXPECT_EQ(0, overview.m_nFirstRow);
    EXPECT_EQ(2, overview.m_nFirstColumn);
    int left = 0;
    int top = 0;
    overview.PictureOrigin(overview.m_Mark, left, top);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + kOverviewPictureSide, width);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + kOverviewPictureSide + kOverviewNameHeight, height);
    const std::optional<OverviewCell> hit = overview.CellAt(left + 1, top + 1);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(3, hit->column);
    // Down to the last row's last picture: the rows scroll, the columns come back only as far as needed.
    overview.MoveMark(0, 2);
    overview.ScrollToMark(width, height);
    EXPECT_EQ(2, overview.m_nFirstRow);
    EXPECT_EQ(1, overview.m_nFirstColumn);
    // Back at the start, the first row and column come back into view.
    overview.MoveMark(-3, -2);
    overview.ScrollToMark(width, height);
    EXPECT_EQ(0, overview.m_nFirstRow);
    EXPECT_EQ(0, overview.m_nFirstColumn);
}

TEST(OverviewLayoutWithoutBook, HoldsNoRowsAndNoMark)
{
    COverview overview;
    overview.Read(nullptr);
    EXPECT_TRUE(overview.m_Rows.empty());
    EXPECT_EQ(nullptr, overview.MarkedPicture());
    overview.MoveMark(1, 1);
    EXPECT_FALSE(overview.CellAt(20, 20).has_value());
}

} // namespace
