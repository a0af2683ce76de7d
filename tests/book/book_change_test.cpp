// Tests of the store's changes: a command writes the few rows it changed whatever the size of the
// book, a deleted cell's content row goes with the write that records the deletion (and only
// then), a change that cannot begin or is cancelled leaves book and file as they were, and a
// content row that the file refuses says why.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

using namespace booktest;

namespace
{
// A book of `chains` chains of `perChain` cells, each cell with its own content row.
void WriteLargeBook(const std::string& path, int chains, int perChain)
{
    ASSERT_EQ(BookCreateFile(path.c_str()), 1);
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    // One transaction for the content rows: one sync instead of one per row.
    ASSERT_EQ(sqlite3_exec(book->db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int chain = 0; chain < chains; ++chain)
    {
        for (int k = chain == 0 ? 1 : 0; k < perChain; ++k)
        {
            const BookContent content{book->nref, "m.x", "/m.x", 0.0, "m"};
            ASSERT_EQ(BookAddContent(book, &content), 1);
            if (k == 0)
                BookInsertDown(book, book->nref);
            else
                BookInsertRight(book, book->nref);
            BookAdvanceRef(book);
        }
    }
    ASSERT_EQ(sqlite3_exec(book->db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(BookClose(book), 1);
}

bool HasContentRow(const std::string& path, int ref)
{
    return !QueryRows(path, "SELECT ref FROM tb_content WHERE ref = " + std::to_string(ref)).empty();
}
} // namespace

TEST(BookChange, EachCommandWritesAFewRowsOfALargeBook)
{
    DocumentsFixture documents;
    const std::string path = documents.File("large.trvx");
    WriteLargeBook(path, 10, 100);
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    for (const BookCommand& command : BookCommands())
    {
        SCOPED_TRACE(command.name);
        const int before = sqlite3_total_changes(carousel.m_pBook->db);
        ASSERT_TRUE(command.run(carousel));
        // The most one edit changes is a delete's: the last row moved into the freed one, the rows
        // that link to either, the last row and the content row removed, and the title; the two
        // edits in a row change at most twice that.
        EXPECT_LE(sqlite3_total_changes(carousel.m_pBook->db) - before, 16) << "of 1,000 rows";
        EXPECT_EQ(StoredShape(path), ShapeOf(carousel.m_pBook));
    }
    carousel.Discard();
    EXPECT_TRUE(CellsAndContentAgree(path));
}

TEST(BookChange, ADeletedCellsContentRowGoesWithTheWriteThatRecordsTheDeletion)
{
    DocumentsFixture documents;
    for (const bool written : {false, true})
    {
        SCOPED_TRACE(written ? "closed" : "discarded");
        const std::string path = documents.File(written ? "closed.trvx" : "discarded.trvx");
        WriteDefaultBook(path);
        Book* book = BookOpen(path.c_str());
        ASSERT_NE(book, nullptr);
        const int ref = book->current->ref;
        BookDelete(book);
        EXPECT_TRUE(HasContentRow(path, ref)) << "nothing is written before the write";
        if (written)
            EXPECT_EQ(BookClose(book), 1);
        else
            BookDiscard(book);
        EXPECT_EQ(HasContentRow(path, ref), !written);
    }
}

TEST(BookChange, AChangeThatCannotBeginChangesNothingAndSaysWhy)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    const std::string bytes = ReadBytes(path);

    Book* readOnly = BookOpenReadOnly(path.c_str());
    ASSERT_NE(readOnly, nullptr);
    platform::Failure refused;
    EXPECT_EQ(BookBeginChange(readOnly, &refused), 0);
    EXPECT_EQ(platform::FailureKind::WriteFailed, refused.kind);
    EXPECT_EQ("attempt to write a readonly database", refused.reason);
    BookDiscard(readOnly);

    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    const BookShape before = ShapeOf(carousel.m_pBook);
    {
        LockingProcess other(path);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(carousel.BeginChange());
        EXPECT_EQ(platform::FailureKind::Busy, carousel.m_failure.kind);
        EXPECT_EQ("database is locked", carousel.m_failure.reason);
        EXPECT_FALSE(carousel.WritePosition()) << "a move is not written while another holds the file";
    }
    EXPECT_EQ(ShapeOf(carousel.m_pBook), before);
    carousel.m_bReadOnly = true;
    EXPECT_FALSE(carousel.BeginChange());
    EXPECT_EQ("the file is read-only", carousel.m_failure.reason);
    carousel.Discard();
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(BookChange, ACancelledChangeIsPutBackInMemoryAndNeverReachesTheFile)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    const auto content = StoredContent(path);
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    const BookShape before = ShapeOf(carousel.m_pBook);
    const std::string name = carousel.GetName();
    ASSERT_TRUE(carousel.BeginChange());
    ASSERT_TRUE(carousel.AddContent(kAddedModelPath));
    carousel.InsertRight(carousel.m_pBook->nref);
    carousel.SetName("new.x");
    carousel.AdvanceRef();
    carousel.CancelChange();
    EXPECT_EQ(ShapeOf(carousel.m_pBook), before);
    EXPECT_EQ(carousel.GetName(), name) << "the current content is read again";
    carousel.Discard();
    EXPECT_EQ(StoredShape(path), before);
    EXPECT_EQ(StoredContent(path), content);
}

TEST(BookChange, AContentRowTheFileRefusesSaysWhy)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    RunSql(path,
           "CREATE TRIGGER guard BEFORE INSERT ON tb_content BEGIN SELECT RAISE(FAIL, 'no new rows'); END");
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    const BookShape before = ShapeOf(carousel.m_pBook);
    const BookCommand& add = BookCommands().front();
    EXPECT_FALSE(add.run(carousel));
    EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
    EXPECT_EQ("no new rows", carousel.m_failure.reason);
    EXPECT_EQ(ShapeOf(carousel.m_pBook), before);
    carousel.Discard();
    EXPECT_EQ(StoredShape(path), before);
}
