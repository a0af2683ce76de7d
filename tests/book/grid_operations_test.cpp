// Tests of the grid operations on small books in memory: moves and exchanges at the sizes where
// they degenerate (one chain, two chains, one cell, two cells), inserts on an empty grid and next
// to other chains, deletes, and the answers without a book.
#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace
{
// An empty book on an in-memory database, so deletes, which need a connection, can run.
class GridTest : public ::testing::Test
{
protected:
    GridTest()
    {
        book = new Book{};
        sqlite3_open(":memory:", &book->db);
        // A value other than 0, so that a test can tell a prompt that was reset from one that was
        // left alone.
        book->prompt = 7;
    }
    ~GridTest() override { BookDiscard(book); }

    // A chain in right order from `from`.
    static std::vector<int> Ring(const BookNode* from)
    {
        std::vector<int> refs;
        const BookNode* x = from;
        do
        {
            refs.push_back(x->ref);
            x = x->right;
        } while (x != from);
        return refs;
    }
    // Entry refs in down order from the current cell.
    std::vector<int> Chains() const
    {
        // The result depends on where the book stands: the current chain comes first. Each chain
        // shows one ref, that of its entry cell, because down links lead from entry to entry.
        std::vector<int> refs;
        const BookNode* x = book->current;
        do
        {
            refs.push_back(x->ref);
            x = x->down;
        } while (x != book->current);
        return refs;
    }
    // True for a cell inside a chain, but also for the entry of a grid's single chain, so by
    // itself it does not tell the two apart.
    static bool Unlinked(const BookNode* x) { return x->up == x && x->down == x; }

    Book* book;
};
} // namespace

TEST_F(GridTest, InsertRightOnAnEmptyGridMakesTheFirstCellAndResetsPrompt)
{
    BookInsertRight(book, 5);
    ASSERT_NE(book->current, nullptr);
    EXPECT_EQ(book->head, book->current);
    // An inserted cell carries -1, which is not among the ids of stored rows seen in the default
    // book, where they start at 0.
    EXPECT_EQ(book->current->id, -1);
    EXPECT_EQ(book->current->ref, 5);
    EXPECT_EQ(book->total, 1);
    EXPECT_EQ(book->loop, 1);
    // The fixture's 7 is gone: the first insert to the right resets the prompt, unlike the first
    // insert down in the next test.
    EXPECT_EQ(book->prompt, 0);
}

TEST_F(GridTest, InsertDownOnAnEmptyGridKeepsPrompt)
{
    BookInsertDown(book, 5);
    EXPECT_EQ(book->head, book->current);
    EXPECT_EQ(book->total, 1);
    EXPECT_EQ(book->loop, 1);
    EXPECT_EQ(book->prompt, 7);
}

TEST_F(GridTest, OneChainKeepsItsCurrentCellOnChainMovesAndExchanges)
{
    BookInsertRight(book, 0);
    BookInsertRight(book, 1);
    BookInsertRight(book, 2);
    const BookNode* current = book->current;
    BookMoveDown(book);
    BookMoveUp(book);
    BookExchangeDown(book);
    BookExchangeUp(book);
    EXPECT_EQ(book->current, current);
    EXPECT_TRUE(Unlinked(current));
    // Each insert lands to the right of the current cell and becomes current, so the ring is 0, 1,
    // 2 and reading it from the current cell gives 2, 0, 1.
    EXPECT_EQ(Ring(current), (std::vector<int>{2, 0, 1}));
}

TEST_F(GridTest, TwoChainsExchangeKeepsBothRingsAndSwitchesChain)
{
    BookInsertRight(book, 0);
    BookInsertRight(book, 1);
    BookInsertDown(book, 2);
    BookInsertRight(book, 3);
    // The lower chain was entered last and stands at 3, the upper one was left at 1.
    ASSERT_EQ(Chains(), (std::vector<int>{3, 1}));
    BookExchangeDown(book);
    // A ring of two has no other order to take, so the exchange shows only in which chain is
    // current.
    EXPECT_EQ(Chains(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Ring(book->current), (std::vector<int>{1, 0}));
    // With two chains the up and the down neighbour are the same cell, which is where relinking
    // one side after the other can go wrong.
    EXPECT_EQ(book->current->up, book->current->down);
    BookExchangeUp(book);
    EXPECT_EQ(Chains(), (std::vector<int>{3, 1}));
}

TEST_F(GridTest, ChainOfOneCellKeepsItsLinksOnMovesAndExchangesWithinIt)
{
    BookInsertRight(book, 0);
    BookInsertDown(book, 1);
    // The second chain is needed here: with it, up and down point to another cell, so links lost
    // in a move or an exchange would be noticed.
    BookNode* single = book->current;
    const BookNode* up = single->up;
    const BookNode* down = single->down;
    BookMoveRight(book);
    BookMoveLeft(book);
    BookExchangeRight(book);
    BookExchangeLeft(book);
    EXPECT_EQ(book->current, single);
    EXPECT_EQ(single->up, up);
    EXPECT_EQ(single->down, down);
    EXPECT_TRUE(single->left == single && single->right == single);
}

TEST_F(GridTest, ExchangeRightInAChainOfTwoHandsTheChainLinksToTheOtherCell)
{
    BookInsertRight(book, 0);
    BookInsertRight(book, 1);
    BookInsertDown(book, 2);
    BookMoveDown(book);
    // The current cell is now ref 1, the entry of the upper chain, and its right neighbour is ref
    // 0. The chain below, with ref 2, is both its up and its down neighbour.
    BookNode* a = book->current;
    BookNode* b = a->right;
    const BookNode* up = a->up;
    BookExchangeRight(book);
    EXPECT_EQ(book->current, b);
    EXPECT_EQ(b->up, up);
    // The link has to be changed from both sides: if the neighbour still pointed to the old entry,
    // moving through the chains would land on a cell that is no longer linked.
    EXPECT_EQ(up->down, b);
    EXPECT_TRUE(Unlinked(a));
    EXPECT_EQ(Ring(b), (std::vector<int>{b->ref, a->ref}));
}

TEST_F(GridTest, ExchangeRightSwapsTheCurrentCellWithItsRightNeighbour)
{
    BookInsertRight(book, 0); // A
    BookInsertRight(book, 1); // B
    BookInsertRight(book, 2); // C
    BookMoveRight(book);      // back to A: right order A, B, C
    ASSERT_EQ(Ring(book->current), (std::vector<int>{0, 1, 2}));
    BookExchangeRight(book);
    EXPECT_EQ(book->current->ref, 1);
    // Reading starts at the new current cell B, so A, B, C has become B, A, C, with C in its
    // place.
    EXPECT_EQ(Ring(book->current), (std::vector<int>{1, 0, 2}));
}

TEST_F(GridTest, MovingRightAroundAChainComesBackWithTheChainLinks)
{
    BookInsertRight(book, 0);
    BookInsertDown(book, 1);
    for (int ref = 2; ref < 6; ++ref)
        BookInsertRight(book, ref);
    BookNode* start = book->current;
    const BookNode* up = start->up;
    // The chain holds refs 1 to 5, so five steps lead once around it. The entry role passes to
    // each cell in turn, and the up link must travel with it.
    for (int step = 0; step < BookChainCount(book); ++step)
    {
        BookMoveRight(book);
        EXPECT_EQ(book->current->up, up);
    }
    EXPECT_EQ(book->current, start);
    EXPECT_EQ(up->down, start);
}

TEST_F(GridTest, ChainRemembersTheCellItWasLeftAt)
{
    BookInsertRight(book, 0);
    BookInsertRight(book, 1);
    BookInsertRight(book, 2);
    BookInsertRight(book, 3);
    BookInsertDown(book, 4);
    BookMoveDown(book);
    BookMoveRight(book);
    BookMoveRight(book);
    // The upper chain was left at ref 3, and two steps to the right wrap through 0 to ref 1.
    // Coming back has to find ref 1, not the cell inserted last or first.
    const BookNode* third = book->current;
    BookMoveDown(book);
    EXPECT_EQ(book->current->ref, 4);
    BookMoveUp(book);
    EXPECT_EQ(book->current, third);
}

TEST_F(GridTest, InsertDownPlacesTheNewChainBetweenCurrentAndItsDownNeighbour)
{
    BookInsertRight(book, 10); // X
    BookInsertDown(book, 20);  // Y
    BookMoveUp(book);          // back to X: X, Y going down
    BookInsertDown(book, 30);
    EXPECT_EQ(book->current->ref, 30);
    // The insert made 30 current. One step up leads to 10, which shows that 30 went directly below
    // it and that 20 follows.
    BookMoveUp(book);
    EXPECT_EQ(Chains(), (std::vector<int>{10, 30, 20}));
}

TEST_F(GridTest, DeletingTheOnlyCellOfAChainRemovesTheChain)
{
    BookInsertRight(book, 0);
    BookInsertDown(book, 1);
    BookInsertDown(book, 2);
    BookMoveUp(book);
    // The chains were made as 0, 1, 2 going down, and the step up from 2 makes the middle one
    // current, so the delete has a different neighbour on each side.
    ASSERT_EQ(Chains(), (std::vector<int>{1, 2, 0}));
    BookDelete(book);
    EXPECT_EQ(book->total, 2);
    // The down neighbour takes over as current, and 2 and 0 are now joined to each other.
    EXPECT_EQ(Chains(), (std::vector<int>{2, 0}));
}

TEST_F(GridTest, DeletingTheHeadMovesHeadToTheNewCurrentCell)
{
    BookInsertRight(book, 0);
    BookInsertRight(book, 1);
    // The ring has two cells and 1 is current, so one step to the right returns to ref 0, the
    // first cell made and therefore the head.
    BookMoveRight(book);
    ASSERT_EQ(book->current, book->head);
    BookDelete(book);
    EXPECT_EQ(book->current->ref, 1);
    // The head must not keep pointing to the deleted cell, so it follows the current one.
    EXPECT_EQ(book->head, book->current);
    EXPECT_EQ(book->total, 1);
    EXPECT_TRUE(book->current->left == book->current && book->current->right == book->current);
}

TEST_F(GridTest, DeleteKeepsTheLastCell)
{
    BookInsertRight(book, 0);
    BookNode* only = book->current;
    BookDelete(book);
    EXPECT_EQ(book->current, only);
    EXPECT_EQ(book->head, only);
    EXPECT_EQ(book->total, 1);
    // The second call shows that the refused delete left the book in a state where it is refused
    // again.
    BookDelete(book);
    EXPECT_EQ(book->total, 1);
}

TEST_F(GridTest, DeleteWithoutAConnectionChangesNothing)
{
    BookInsertRight(book, 0);
    BookInsertRight(book, 1);
    sqlite3* db = book->db;
    // Deleting needs the connection, so without one the grid must stay whole and not lose a cell
    // in memory alone.
    book->db = nullptr;
    BookDelete(book);
    EXPECT_EQ(book->total, 2);
    // Put back so that the fixture discards the book together with its connection.
    book->db = db;
}

TEST(GridWithoutABook, EveryOperationIsHarmlessAndCountsAreZero)
{
    // These calls return nothing to check; the test is that they come back without touching the
    // null book.
    BookInsertDown(nullptr, 1);
    BookInsertRight(nullptr, 1);
    BookMoveDown(nullptr);
    BookMoveRight(nullptr);
    BookExchangeUp(nullptr);
    BookExchangeLeft(nullptr);
    BookDelete(nullptr);
    BookSetSlot(nullptr, 3);
    BookAdvanceRef(nullptr);
    EXPECT_EQ(BookCount(nullptr), 0);
    EXPECT_EQ(BookChainCount(nullptr), 0);
    EXPECT_EQ(BookGetSlot(nullptr), 0);

    // A carousel that has opened nothing holds a null book, so its methods have to answer with
    // empty text, zero or false.
    CCarousel carousel;
    EXPECT_EQ(carousel.GetName(), "");
    EXPECT_EQ(carousel.GetPath(), "");
    EXPECT_EQ(carousel.GetCount(), 0);
    EXPECT_EQ(carousel.GetChainCount(), 0);
    carousel.SetName("x");
    carousel.MoveLeft();
    carousel.DeleteCurrent();
    EXPECT_FALSE(carousel.AddContent("/m/x.x"));
    EXPECT_FALSE(carousel.Close());
}
