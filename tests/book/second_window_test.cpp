// Tests of two windows on one book, the other window being a child process as a second start of
// the program is: the second window opens the book for viewing only and is told so, its close and
// its save write nothing, the first window's work is what the file holds whichever window closes
// last, and the lock of a window killed with kill -9, or one that closed, blocks nobody.
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <string>

using namespace booktest;

namespace
{

class SecondWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { WriteDefaultBook(book); }
    int StoredCells() const { return static_cast<int>(ReadStoredGrid(book).rows.size()); }

    DocumentsFixture documents;
    const std::string book = documents.File("book.trvx");
    const std::string model = documents.File("added.x");
};

// The order in which the two windows close.
enum class LastToClose
{
    FirstWindow,
    SecondWindow,
};

class WhicheverClosesLast : public SecondWindowTest, public ::testing::WithParamInterface<LastToClose>
{
};

} // namespace

TEST_P(WhicheverClosesLast, TheFirstWindowsWorkIsKeptWhenThisProcessOpenedFirst)
{
    CCarousel first;
    ASSERT_TRUE(first.Open(book));
    EXPECT_FALSE(first.m_bReadOnly);
    const int cells = first.GetCount();
    ASSERT_TRUE(first.AddContent(model));
    first.InsertLeft(first.m_pBook->nref);
    first.AdvanceRef();

    WindowProcess second(book);
    EXPECT_EQ(WindowProcess::Opened::ForViewing, second.opened());
    EXPECT_FALSE(second.AddObject(model)) << "a window open for viewing takes no change";
    if (GetParam() == LastToClose::SecondWindow)
    {
        ASSERT_TRUE(first.Close());
    }
    EXPECT_TRUE(second.Close());
    if (GetParam() == LastToClose::FirstWindow)
    {
        ASSERT_TRUE(first.Close());
    }
    EXPECT_EQ(cells + 1, StoredCells());
}

TEST_P(WhicheverClosesLast, TheFirstWindowsWorkIsKeptWhenTheOtherProcessOpenedFirst)
{
    WindowProcess first(book);
    ASSERT_EQ(WindowProcess::Opened::ForWriting, first.opened());
    const int cells = StoredCells();

    CCarousel second;
    ASSERT_TRUE(second.Open(book));
    EXPECT_TRUE(second.m_bReadOnly);
    EXPECT_TRUE(second.IsOpenElsewhere());
    EXPECT_TRUE(second.m_report.openElsewhere);
    EXPECT_FALSE(second.Save());
    EXPECT_EQ(platform::FailureKind::Busy, second.m_failure.kind);
    EXPECT_EQ("it is open in another window", second.m_failure.reason);

    ASSERT_TRUE(first.AddObject(model));
    if (GetParam() == LastToClose::SecondWindow)
    {
        ASSERT_TRUE(first.Close());
    }
    EXPECT_TRUE(second.Close()) << "a book open for viewing is released unwritten";
    if (GetParam() == LastToClose::FirstWindow)
    {
        ASSERT_TRUE(first.Close());
    }
    EXPECT_EQ(cells + 1, StoredCells());
}

INSTANTIATE_TEST_SUITE_P(Order, WhicheverClosesLast,
                         ::testing::Values(LastToClose::FirstWindow, LastToClose::SecondWindow),
                         [](const ::testing::TestParamInfo<LastToClose>& order) {
                             return order.param == LastToClose::FirstWindow ? "FirstWindowLast"
                                                                            : "SecondWindowLast";
                         });

TEST_F(SecondWindowTest, TheStoreNeverWritesABookOpenElsewhere)
{
    WindowProcess first(book);
    ASSERT_EQ(WindowProcess::Opened::ForWriting, first.opened());
    const std::string bytes = ReadBytes(book);

    platform::Failure failure;
    Book* second = BookOpen(book.c_str(), &failure);
    ASSERT_NE(nullptr, second) << failure.reason;
    EXPECT_TRUE(second->openElsewhere);
    BookMoveLeft(second);
    EXPECT_EQ(0, BookSave(second, &failure));
    EXPECT_EQ(platform::FailureKind::Busy, failure.kind);
    EXPECT_EQ(0, BookClose(second, &failure));
    EXPECT_EQ("it is open in another window", failure.reason);
    EXPECT_EQ(bytes, ReadBytes(book));
}

TEST_F(SecondWindowTest, AWindowKilledWithItsBookOpenBlocksNobody)
{
    {
        WindowProcess killed(book);
        ASSERT_EQ(WindowProcess::Opened::ForWriting, killed.opened());
        killed.Kill();
    }
    CCarousel next;
    ASSERT_TRUE(next.Open(book));
    EXPECT_FALSE(next.m_bReadOnly);
    EXPECT_FALSE(next.IsOpenElsewhere());
}

// Two opens of one file exclude each other inside one process too; the close gives the lock back.
TEST_F(SecondWindowTest, TheLockGoesWithTheCloseAndTheDiscard)
{
    for (const bool discard : {false, true})
    {
        SCOPED_TRACE(discard ? "discard" : "close");
        Book* first = BookOpen(book.c_str());
        ASSERT_NE(nullptr, first);
        EXPECT_FALSE(first->openElsewhere);
        Book* second = BookOpen(book.c_str());
        ASSERT_NE(nullptr, second);
        EXPECT_TRUE(second->openElsewhere);
        BookDiscard(second);
        if (discard)
            BookDiscard(first);
        else
            ASSERT_EQ(1, BookClose(first));
        Book* again = BookOpen(book.c_str());
        ASSERT_NE(nullptr, again);
        EXPECT_FALSE(again->openElsewhere);
        BookDiscard(again);
    }
}

// Save As takes the copy's lock and gives back the old file's, so a window opened afterwards may
// write the old file and only view the copy.
TEST_F(SecondWindowTest, SaveAsMovesTheLockToTheCopy)
{
    CCarousel first;
    ASSERT_TRUE(first.Open(book));
    const std::string copy = documents.File("copy.trvx");
    ASSERT_TRUE(first.SaveAs(copy));
    {
        WindowProcess onOld(book);
        EXPECT_EQ(WindowProcess::Opened::ForWriting, onOld.opened());
    }
    WindowProcess onCopy(copy);
    EXPECT_EQ(WindowProcess::Opened::ForViewing, onCopy.opened());
}

TEST_F(SecondWindowTest, MovingToAFileAnotherWindowHoldsIsRefusedAndTheBookKeepsItsFile)
{
    const std::string other = documents.File("other.trvx");
    WriteDefaultBook(other);
    WindowProcess holder(other);
    ASSERT_EQ(WindowProcess::Opened::ForWriting, holder.opened());
    const std::string bytes = ReadBytes(other);

    Book* opened = BookOpen(book.c_str());
    ASSERT_NE(nullptr, opened);
    platform::Failure failure;
    EXPECT_EQ(0, BookMoveToFile(opened, other.c_str(), &failure));
    EXPECT_EQ(platform::FailureKind::Busy, failure.kind);
    EXPECT_EQ(bytes, ReadBytes(other));
    EXPECT_EQ(1, BookClose(opened)) << "the book still writes its own file";
}

TEST_F(SecondWindowTest, SaveAsOverABookAnotherWindowHoldsCopiesNothing)
{
    const std::string other = documents.File("other.trvx");
    WriteDefaultBook(other);
    RunSql(other, "UPDATE tb_content SET name = 'the other window''s'");
    WindowProcess holder(other);
    ASSERT_EQ(WindowProcess::Opened::ForWriting, holder.opened());
    const std::string bytes = ReadBytes(other);

    CCarousel window;
    ASSERT_TRUE(window.Open(book));
    EXPECT_FALSE(window.SaveAs(other));
    EXPECT_EQ(platform::FailureKind::Busy, window.m_failure.kind);
    EXPECT_EQ(book, window.m_strPath);
    EXPECT_EQ(bytes, ReadBytes(other));
}

// The window that writes a book does not open it a second time: that open would find the lock
// taken by itself. Its Open writes the book back and keeps it.
TEST_F(SecondWindowTest, OpeningTheBookThisWindowWritesWritesItBackAndKeepsIt)
{
    CCarousel window;
    ASSERT_TRUE(window.Open(book));
    const Book* before = window.m_pBook;
    ASSERT_TRUE(window.AddContent(model));
    window.InsertLeft(window.m_pBook->nref);
    window.AdvanceRef();
    const int cells = window.GetCount();

    ASSERT_TRUE(window.Open(documents.File("./book.trvx")));
    EXPECT_EQ(before, window.m_pBook);
    EXPECT_FALSE(window.m_bReadOnly);
    EXPECT_EQ(BookFileKind::Book, window.m_report.kind);
    EXPECT_EQ(cells, StoredCells());
}
