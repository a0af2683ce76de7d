// Tests of what CCarousel offers the way back: bringing a cell to the front by its ref, the place
// of a cell, and a deleted cell put back there with its content row, in memory and in the file,
// wherever it stood (inside a chain, at a chain's end, alone in its chain, where the save order
// starts), and the refusals when its place is gone.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace booktest;

namespace
{
class CarouselPutBackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteDefaultBook(path);
        ASSERT_TRUE(carousel.Open(path));
        // The first chain keeps only the cell the save order starts at, so that its deletion moves
        // the start to another chain and its return must move it back.
        ASSERT_EQ(0, carousel.m_pBook->head->ref);
        ASSERT_TRUE(carousel.BeginChange());
        for (int ref = 1; ref <= 7; ++ref)
        {
            ASSERT_TRUE(carousel.GoTo(ref));
            carousel.DeleteCurrent();
        }
        ASSERT_TRUE(carousel.EndChange());
        ASSERT_EQ(17, carousel.GetCount());
    }

    std::vector<int> SaveOrderRefs()
    {
        std::vector<int> refs;
        for (const BookNode* cell : BookSaveOrder(carousel.m_pBook))
            refs.push_back(cell->ref);
        return refs;
    }

    DocumentsFixture documents;
    std::string path = documents.File("book.trvx");
    CCarousel carousel;
};
} // namespace

TEST_F(CarouselPutBackTest, EveryDeletedCellComesBackInItsPlaceWithItsContentRow)
{
    const std::vector<int> refs = SaveOrderRefs();
    ASSERT_EQ(17u, refs.size());
    for (const int ref : refs)
    {
        SCOPED_TRACE(ref);
        ASSERT_TRUE(carousel.GoTo(ref));
        EXPECT_EQ(ref, carousel.GetRef());
        const BookShape before = ShapeOf(carousel.m_pBook);
        const std::vector<int> order = SaveOrderRefs();
        const auto content = StoredContent(path);
        BookContent row{};
        ASSERT_TRUE(carousel.FindContent(ref, row));
        const BookCellPlace place = carousel.CurrentPlace();
        EXPECT_TRUE(place.rightRef >= 0 || place.downRef >= 0);

        ASSERT_TRUE(carousel.BeginChange());
        carousel.DeleteCurrent();
        ASSERT_TRUE(carousel.EndChange());
        ASSERT_NE(content, StoredContent(path));

        ASSERT_TRUE(carousel.BeginChange());
        ASSERT_TRUE(carousel.PutBack(row, place));
        ASSERT_TRUE(carousel.EndChange());
        EXPECT_EQ(before, ShapeOf(carousel.m_pBook));
        EXPECT_EQ(order, SaveOrderRefs()) << "the save order starts where it did";
        EXPECT_EQ(before, StoredShape(path));
        EXPECT_EQ(content, StoredContent(path));
        EXPECT_EQ(std::string(row.name), carousel.GetName());
    }
}

TEST_F(CarouselPutBackTest, GoingToARefNoCellHasMovesNothing)
{
    carousel.MoveRight();
    const BookShape before = ShapeOf(carousel.m_pBook);
    EXPECT_FALSE(carousel.GoTo(carousel.m_pBook->nref + 5));
    EXPECT_EQ(before, ShapeOf(carousel.m_pBook));
}

TEST_F(CarouselPutBackTest, ACellWhosePlaceIsGoneOrWhoseRowIsTakenIsNotPutBack)
{
    carousel.MoveDown();
    ASSERT_TRUE(carousel.WritePosition());
    const int ref = carousel.GetRef();
    BookContent row{};
    ASSERT_TRUE(carousel.FindContent(ref, row));
    const BookCellPlace place = carousel.CurrentPlace();
    const BookShape before = ShapeOf(carousel.m_pBook);
    const auto content = StoredContent(path);

    const struct
    {
        const char* name;
        BookContent row;
        BookCellPlace place;
    } cases[] = {
        {"a neighbour no cell has", row, BookCellPlace{carousel.m_pBook->nref + 5, -1, false}},
        {"no neighbour at all", row, BookCellPlace{}},
        {"a ref whose row is in the file", row, place},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(carousel.BeginChange());
        carousel.m_failure = {};
        EXPECT_FALSE(carousel.PutBack(test.row, test.place));
        EXPECT_TRUE(carousel.m_failure);
        carousel.CancelChange();
        EXPECT_EQ(before, ShapeOf(carousel.m_pBook));
        EXPECT_EQ(before, StoredShape(path));
        EXPECT_EQ(content, StoredContent(path));
    }
}
