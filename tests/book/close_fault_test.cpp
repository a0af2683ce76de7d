// Tests of writing a book while the disk fails: an SQLite VFS that passes every call to the
// system's VFS but fails the N-th write (once, or from then on, like a full disk) is made the
// default, and a close is run for every N up to the number of writes a close makes. After each
// failed write the file must hold the title and grid it had before, and the call must have said
// why: the failure's kind from what the disk answered, and SQLite's words for it.
#include "tests/support/book_test_support.h"
#include "tests/support/failing_vfs.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace booktest;

namespace
{
// Changes the grid of the default book so that its close rewrites every row differently.
void ChangeGrid(Book* book)
{
    // These calls go straight to the book and change it in memory only; the file keeps its old
    // grid until a save or close writes it.
    BookMoveDown(book);
    BookMoveRight(book);
    BookInsertDown(book, book->nref);
    BookAdvanceRef(book);
    BookExchangeUp(book);
    BookMoveUp(book);
    BookMoveLeft(book);
}
} // namespace

// A first close with no failure counts the writes; then the same close is repeated from the same
// bytes with each of those writes failing in turn.
TEST(CloseFault, ClosingOnAFailingDiskKeepsThePreviousTitleAndGrid)
{
    DocumentsFixture documents;
    const std::string previous = documents.File("previous.trvx");
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(previous);
    const StoredGrid before = ReadStoredGrid(previous);
    const std::string previousBytes = ReadBytes(previous);

    // SQLite picks the default VFS when a connection is opened, so this object must exist before
    // the BookOpen calls whose writes are to be counted or failed.
    FaultVfs vfs;
    WriteBytes(path, previousBytes);
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    ChangeGrid(book);
    // Armed with 0, no write fails and the writes are only counted. This is done after ChangeGrid
    // so that the count is that of the close.
    vfs.Arm(0, false);
    ASSERT_EQ(BookClose(book), 1);
    const int writesPerClose = vfs.writes();
    const StoredGrid after = ReadStoredGrid(path);
    ASSERT_GT(writesPerClose, 2);
    // If the close left the grid unchanged, the comparisons with before in the loop would pass
    // without proving anything.
    ASSERT_NE(after, before);

    // When only one write fails, the rollback can still write. When all later writes fail too, the
    // rollback cannot, and its journal may stay behind.
    for (bool keepFailing : {false, true})
    {
        for (int n = 1; n <= writesPerClose; ++n)
        {
            SCOPED_TRACE(std::string(keepFailing ? "from write " : "only write ") + std::to_string(n));
            // A journal left by the previous run would be played back into the bytes written next,
            // so it has to go first.
            std::filesystem::remove(path + "-journal");
            WriteBytes(path, previousBytes);
            book = BookOpen(path.c_str());
            ASSERT_NE(book, nullptr);
            ChangeGrid(book);
            vfs.Arm(n, keepFailing);
            platform::Failure failure;
            EXPECT_EQ(BookClose(book, &failure), 0);
            // The disk must work again before the reopening below, since playing back a journal
            // writes to the file.
            vfs.Disarm();
            EXPECT_EQ(platform::FailureKind::WriteFailed, failure.kind);
            EXPECT_EQ("database or disk is full", failure.reason);
            // A journal left behind by a failed rollback is played back by the next open.
            Book* reopened = BookOpen(path.c_str());
            EXPECT_NE(reopened, nullptr);
            // Discarded rather than closed, so that no new write covers up what the failed close
            // left in the file.
            BookDiscard(reopened);
            EXPECT_EQ(ReadStoredGrid(path), before);
        }
    }
}

TEST(CloseFault, ClosingABookThatCannotBeWrittenReportsFailureAndReleasesIt)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    const std::string bytes = ReadBytes(path);
    // A read-only book can still be changed in memory; the refusal comes only when the close tries
    // to write.
    Book* book = BookOpenReadOnly(path.c_str());
    ASSERT_NE(book, nullptr);
    ChangeGrid(book);
    platform::Failure failure;
    EXPECT_EQ(BookClose(book, &failure), 0);
    EXPECT_EQ(platform::FailureKind::WriteFailed, failure.kind);
    EXPECT_EQ("attempt to write a readonly database", failure.reason);
    // Comparing the bytes is stricter than comparing grids: nothing in the file may have been
    // touched.
    EXPECT_EQ(ReadBytes(path), bytes);
}

namespace
{
struct WriteFaultCase
{
    // Also becomes the end of the test's name, so it may hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    int writeResult; // what the disk answers every write with
    platform::FailureKind kind;
    const char* reason;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same one as WriteFaultCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const WriteFaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class WriteFaultTest : public ::testing::TestWithParam<WriteFaultCase>
{
};
} // namespace

TEST_P(WriteFaultTest, EveryWriteOfTheBookReturnsTheKindAndSqlitesWordsWithTheCall)
{
    const WriteFaultCase& c = GetParam();
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    const std::string copy = documents.File("copy.trvx");
    WriteDefaultBook(path);
    // The copy is made while the disk still works and is a complete book, so that BookMoveToFile
    // can open it and fails only at its write.
    WriteBytes(copy, ReadBytes(path));
    const StoredGrid before = ReadStoredGrid(path);

    FaultVfs vfs;
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    ChangeGrid(book);
    vfs.Arm(1, true, c.writeResult);
    platform::Failure saved;
    // One book goes through all three calls: a failed save and a failed move must leave it usable
    // for the next. The close comes last because it releases the book even when it fails.
    EXPECT_EQ(BookSave(book, &saved), 0);
    platform::Failure moved;
    EXPECT_EQ(BookMoveToFile(book, copy.c_str(), &moved), -1) << "the copy opens, its write fails";
    platform::Failure closed;
    EXPECT_EQ(BookClose(book, &closed), 0);
    vfs.Disarm();

    // Each call filled a Failure of its own, so a call that reports nothing cannot pass on the
    // words of an earlier one.
    for (const platform::Failure* failure : {&saved, &moved, &closed})
    {
        EXPECT_EQ(c.kind, failure->kind);
        EXPECT_EQ(c.reason, failure->reason);
    }
    EXPECT_EQ(ReadStoredGrid(path), before);
    EXPECT_EQ(ReadStoredGrid(copy), before);
}

// Four of the answers share the kind WriteFailed and differ only in their words; running out of
// memory has a kind of its own, as it says nothing about the disk.
INSTANTIATE_TEST_SUITE_P(
    Disks, WriteFaultTest,
    ::testing::Values(
        WriteFaultCase{"Full", SQLITE_FULL, platform::FailureKind::WriteFailed, "database or disk is full"},
        WriteFaultCase{"InputOutputError", SQLITE_IOERR_WRITE, platform::FailureKind::WriteFailed,
                       "disk I/O error"},
        WriteFaultCase{"ReadOnly", SQLITE_READONLY, platform::FailureKind::WriteFailed,
                       "attempt to write a readonly database"},
        WriteFaultCase{"PermissionDenied", SQLITE_PERM, platform::FailureKind::WriteFailed,
                       "access permission denied"},
        WriteFaultCase{"OutOfMemory", SQLITE_NOMEM, platform::FailureKind::OutOfMemory, "out of memory"}),
    [](const ::testing::TestParamInfo<WriteFaultCase>& param) { return std::string(param.param.name); });

// As with the close above, one undisturbed SaveAs gives the number of writes, and each of them is
// then made to fail.
TEST(SaveAsFault, AFailedSaveAsLeavesTheBookOnItsOldFileAndNoCopyBehind)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    const std::string copy = documents.File("copy.trvx");
    WriteDefaultBook(path);
    const std::string previousBytes = ReadBytes(path);

    FaultVfs vfs;
    int writesPerSaveAs = 0;
    {
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(path));
        vfs.Arm(0, false);
        ASSERT_TRUE(carousel.SaveAs(copy));
        writesPerSaveAs = vfs.writes();
        ASSERT_TRUE(carousel.Close());
    }
    ASSERT_GT(writesPerSaveAs, 2);

    for (bool keepFailing : {false, true})
    {
        for (int n = 1; n <= writesPerSaveAs; ++n)
        {
            SCOPED_TRACE(std::string(keepFailing ? "from write " : "only write ") + std::to_string(n));
            // Every run needs a folder without a copy or journals, or the check for a leftover
            // copy would see that of an earlier run.
            std::filesystem::remove(copy);
            std::filesystem::remove(copy + "-journal");
            std::filesystem::remove(path + "-journal");
            WriteBytes(path, previousBytes);
            CCarousel carousel;
            ASSERT_TRUE(carousel.Open(path));
            // Changed without the carousel's own methods, so the session holds a grid that its
            // file does not have yet.
            ChangeGrid(carousel.m_pBook);
            const int cells = carousel.GetCount();
            vfs.Arm(n, keepFailing);
            // Either result is accepted; the checks below follow the path and file that belong to
            // it.
            const bool saved = carousel.SaveAs(copy);
            vfs.Disarm();
            ASSERT_NE(nullptr, carousel.m_pBook);
            // Whichever file the book is on, closing it now writes the session's grid there.
            EXPECT_EQ(saved ? copy : path, carousel.m_strPath);
            EXPECT_TRUE(carousel.Close());
            // The default 24 cells and the one ChangeGrid inserts make 25 rows, in the copy after
            // a success and in the old file after a failure.
            EXPECT_EQ(static_cast<std::size_t>(cells), ReadStoredGrid(saved ? copy : path).rows.size());
            if (!saved)
            {
                // Read after the Close above has succeeded, so it also needs Close to leave the
                // reason of the failed SaveAs in place.
                EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
                EXPECT_TRUE(!std::filesystem::exists(copy) || std::filesystem::exists(copy + "-journal"))
                    << "only a copy whose journal must stay with it is left";
            }
            // Holds for success and failure alike: no file with this mark in its name may remain
            // in the folder.
            for (const std::filesystem::directory_entry& entry :
                 std::filesystem::directory_iterator(documents.File("")))
                EXPECT_EQ(std::string::npos, entry.path().string().find(".partial-")) << entry.path();
        }
    }
}

TEST(WriteFault, AFileThatAnotherConnectionHoldsIsBusyToAWriteAndToAnOpen)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    ChangeGrid(book);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // An exclusive transaction in SQLite's rollback journal mode keeps other connections from
    // reading as well as writing, which is why the open below fails too.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    platform::Failure saved;
    EXPECT_EQ(BookSave(book, &saved), 0);
    EXPECT_EQ(platform::FailureKind::Busy, saved.kind);
    EXPECT_EQ("database is locked", saved.reason);
    platform::Failure opened;
    EXPECT_EQ(BookOpen(path.c_str(), &opened), nullptr);
    EXPECT_EQ(platform::FailureKind::Busy, opened.kind);
    // The lock has to be released before the close, which then writes the same book that could not
    // be saved a moment ago.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    platform::Failure closed;
    EXPECT_EQ(BookClose(book, &closed), 1) << closed.reason;
    EXPECT_EQ(platform::FailureKind::None, closed.kind) << "a call that succeeds reports nothing";
}

TEST(WriteFault, MovingToAFileThatIsNotThereKeepsTheBooksFileAndSaysWhy)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    // Remembered to show that a failed move keeps the very same connection, not a new one to the
    // same file.
    sqlite3* const file = book->db;
    platform::Failure failure;
    // SQLite creates a missing file but not missing folders, so the open itself fails. That
    // returns 0, whereas a target that opens but cannot be written returns -1.
    EXPECT_EQ(BookMoveToFile(book, documents.File("no/such/folder.trvx").c_str(), &failure), 0);
    EXPECT_EQ(platform::FailureKind::WriteFailed, failure.kind);
    EXPECT_EQ("unable to open database file", failure.reason);
    EXPECT_EQ(file, book->db);
    EXPECT_EQ(BookClose(book), 1);
}
