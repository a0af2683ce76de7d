// Tests of what the store tells about a file before opening it (missing, unreadable, empty, not a
// book, a damaged book with the fault, a book, read-only), of the book an examination hands over,
// and of the failure an open of it returns,
// of a creation that stops at its first failing statement, and of saves that fail: the book stays
// open in memory and Save As elsewhere keeps the session's work.
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace booktest;

namespace
{

// One row feeds both the examination and the two opens: kind and reason judge the report,
// opensWith and the same reason judge the failure an open hands back.
struct ReportCase
{
    const char* name;
    const char* sql;   // run on a default book first; null for none
    const char* bytes; // the file's bytes instead of a book; null to keep the book
    BookFileKind kind;
    const char* reason;              // for Damaged
    platform::FailureKind opensWith; // the kind of the failure an open returns; None when it opens
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class BookFileReportTest : public ::testing::TestWithParam<ReportCase>
{
};

} // namespace

// Runs one case through two examinations and two opens, and compares the file's bytes at the end,
// so a call that repaired, converted or touched the file while judging it would fail the test.
TEST_P(BookFileReportTest, NamesWhatTheFileIsAndLeavesItAsItWas)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    const ReportCase& c = GetParam();
    if (c.bytes != nullptr)
        WriteBytes(path, c.bytes);
    else
        WriteDefaultBook(path);
    if (c.sql != nullptr)
        RunSql(path, c.sql);
    // Taken after the SQL has run, so the damage itself is part of the state that must survive.
    const std::string before = ReadBytes(path);

    const BookFileReport report = BookExamineFile(path.c_str());
    EXPECT_EQ(c.kind, report.kind);
    EXPECT_FALSE(report.readOnly);
    // A null reason marks a case without a fault text; it is skipped because null cannot be
    // compared as text.
    if (c.reason != nullptr)
    {
        EXPECT_EQ(c.reason, report.reason);
    }
    // Asked for the book, the examination judges the same and hands over the book it read.
    Book* opened = nullptr;
    const BookFileReport handing = BookExamineFile(path.c_str(), &opened);
    EXPECT_EQ(c.kind, handing.kind);
    EXPECT_EQ(report.reason, handing.reason);
    // The pointer is set exactly when the kind is Book; for the other kinds it must stay null, so
    // a caller can test the pointer alone.
    EXPECT_EQ(c.kind == BookFileKind::Book, opened != nullptr);
    if (opened != nullptr)
    {
        EXPECT_FALSE(opened->openElsewhere);
        EXPECT_FALSE(handing.openElsewhere);
    }
    // In the cases that are not books the pointer is still null here, so the test relies on
    // BookDiscard accepting null. Discarding rather than closing matters too: closing writes the
    // book, and the byte comparison at the end would no longer speak for the examination.
    BookDiscard(opened);
    for (bool readOnly : {false, true})
    {
        // A fresh failure on each turn, so that None in the Book case means the open reported
        // nothing, and a kind left by the writable open cannot pass for one set by the read-only
        // open.
        platform::Failure failure;
        Book* book = readOnly ? BookOpenReadOnly(path.c_str(), &failure) : BookOpen(path.c_str(), &failure);
        EXPECT_EQ(c.opensWith == platform::FailureKind::None, book != nullptr);
        EXPECT_EQ(c.opensWith, failure.kind);
        if (c.reason != nullptr)
        {
            EXPECT_EQ(c.reason, failure.reason) << "the open says what the report says";
        }
        BookDiscard(book);
    }
    EXPECT_EQ(before, ReadBytes(path));
}

// The damaged cases edit one thing and leave the rest consistent, so each reaches its own check.
// The default book has 24 cells, so a current of 99 names none, and without tb_book the title's 24
// stands against no cells. BrokenRing changes the left link of row 3 but not the right link that
// should answer it. Dropping all three tables gives NotABook, dropping tb_book alone gives
// Damaged. The lambda turns the names into test name suffixes, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BookFileReportTest,
    ::testing::Values(
        ReportCase{"Book", nullptr, nullptr, BookFileKind::Book, nullptr, platform::FailureKind::None},
        ReportCase{"Empty", nullptr, "", BookFileKind::Empty, nullptr, platform::FailureKind::WrongFormat},
        ReportCase{"Text", nullptr, "a text file, not a book\n", BookFileKind::NotABook, nullptr,
                   platform::FailureKind::WrongFormat},
        ReportCase{"OtherProgramsDatabase",
                   "DROP TABLE tb_title; DROP TABLE tb_book; DROP TABLE tb_content; CREATE TABLE notes(x)",
                   nullptr, BookFileKind::NotABook, nullptr, platform::FailureKind::WrongFormat},
        ReportCase{"TitleOutOfRange", "UPDATE tb_title SET current = 99", nullptr, BookFileKind::Damaged,
                   "its title names a cell that does not exist", platform::FailureKind::Damaged},
        ReportCase{"TitleNotANumber", "UPDATE tb_title SET nref = 'many'", nullptr, BookFileKind::Damaged,
                   "its title row is missing or holds a value out of range", platform::FailureKind::Damaged},
        ReportCase{"GridTableMissing", "DROP TABLE tb_book", nullptr, BookFileKind::Damaged,
                   "its title counts another number of cells than it holds", platform::FailureKind::Damaged},
        ReportCase{"BrokenRing", "UPDATE tb_book SET left = 5 WHERE id = 3", nullptr, BookFileKind::Damaged,
                   "the left and right links of a chain do not match", platform::FailureKind::Damaged},
        ReportCase{"ContentWithoutPath", "UPDATE tb_content SET path = NULL WHERE ref = 4", nullptr,
                   BookFileKind::Damaged, "a content row has a missing or over-long text",
                   platform::FailureKind::Damaged}),
    [](const ::testing::TestParamInfo<ReportCase>& param) { return std::string(param.param.name); });

TEST(BookFileReport, TellsAMissingFileAFolderAndAReadOnlyBook)
{
    DocumentsFixture documents;
    EXPECT_EQ(BookFileKind::Missing, BookExamineFile(documents.File("none.trvx").c_str()).kind);
    // A path whose parent folder does not exist counts as missing too, not as unreadable.
    EXPECT_EQ(BookFileKind::Missing, BookExamineFile(documents.File("no/such/folder.trvx").c_str()).kind);
    // A folder does exist, so it must not be reported as missing: a caller could take that as
    // leave to create a file there.
    EXPECT_EQ(BookFileKind::Unreadable, BookExamineFile(documents.programFolder().c_str()).kind);
    platform::Failure missing;
    EXPECT_EQ(nullptr, BookOpen(documents.File("none.trvx").c_str(), &missing));
    EXPECT_EQ(platform::FailureKind::NotFound, missing.kind);
    EXPECT_EQ("the file does not exist", missing.reason);
    platform::Failure folder;
    EXPECT_EQ(nullptr, BookOpenReadOnly(documents.programFolder().c_str(), &folder));
    EXPECT_EQ(platform::FailureKind::Unreadable, folder.kind);
    EXPECT_EQ("'" + documents.programFolder() + "' is a folder, not a regular file", folder.reason);

    const std::string path = documents.File("kept.trvx");
    WriteDefaultBook(path);
    // The default option of permissions replaces the whole mode, so this takes the write bits away
    // and leaves reading. It has to follow WriteDefaultBook, which still needs to write.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const BookFileReport report = BookExamineFile(path.c_str());
    EXPECT_EQ(BookFileKind::Book, report.kind);
    EXPECT_TRUE(report.readOnly);
    const std::string bytes = ReadBytes(path);
    Book* opened = nullptr;
    EXPECT_TRUE(BookExamineFile(path.c_str(), &opened).readOnly);
    ASSERT_NE(nullptr, opened);
    // The move changes the book in memory, so the save below is asked to write a real difference
    // and its 0 is a refusal.
    BookMoveLeft(opened);
    EXPECT_EQ(0, BookSave(opened)) << "a read-only book is handed over for reading only";
    BookDiscard(opened);
    EXPECT_EQ(bytes, ReadBytes(path));
}

// SQLite reads a page whose content area is said to start past its first cell without a complaint,
// and a write into that page would overwrite the cell: such a book is damaged and does not open.
TEST(BookFileReport, BookWithAPageThatContradictsItselfIsDamagedAndDoesNotOpen)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    // The root page number locates the table's b-tree page in the raw file. Pages count from 1, so
    // with 4096-byte pages root 5 begins at byte 4 * 4096 = 16384; page 1 alone has the 100-byte
    // database header before its page header.
    const std::size_t root =
        std::stoul(QueryRows(path, "SELECT rootpage FROM sqlite_master WHERE name = 'tb_content'")[0][0]);
    const std::size_t pageSize = std::stoul(QueryRows(path, "PRAGMA page_size")[0][0]);
    // The page is altered in the raw bytes because SQLite itself would keep its header consistent.
    std::string bytes = ReadBytes(path);
    // Bytes 5 and 6 of a page's header: where its content area starts, big-endian.
    const std::size_t header = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    // Guards the indexing of bytes 5 and 6 below, in case the page number or size read back does
    // not fit the file.
    ASSERT_LT(header + 7, bytes.size());
    // The casts keep a byte above 127 from turning negative where char is signed. Adding 8 moves
    // the start past the first cell: 0x0FC8 becomes 0x0FD0, written back as 0x0F and 0xD0.
    const unsigned start = static_cast<unsigned char>(bytes[header + 5]) * 256u +
                           static_cast<unsigned char>(bytes[header + 6]) + 8u;
    bytes[header + 5] = static_cast<char>(start >> 8);
    bytes[header + 6] = static_cast<char>(start & 0xff);
    WriteBytes(path, bytes);

    const BookFileReport report = BookExamineFile(path.c_str());
    EXPECT_EQ(BookFileKind::Damaged, report.kind);
    EXPECT_EQ("a page of its database is broken", report.reason);
    EXPECT_EQ(nullptr, BookOpen(path.c_str()));
    // Compared with the altered bytes, so this shows that neither the examination nor the refused
    // open repaired the page.
    EXPECT_EQ(bytes, ReadBytes(path));
}

TEST(BookCreateFile, StopsAtTheFirstFailingStatementAndKeepsTheFile)
{
    DocumentsFixture documents;
    const std::string path = documents.File("notes.db");
    // A valid database that already holds one of the book's table names, so the creation gets as
    // far as its statements and fails on one of them, not on opening the file.
    RunSql(path, "CREATE TABLE tb_content(x); INSERT INTO tb_content VALUES(42)");
    const std::string before = ReadBytes(path);
    platform::Failure failure;
    EXPECT_EQ(0, BookCreateFile(path.c_str(), &failure));
    EXPECT_EQ(before, ReadBytes(path)) << "the tables made before the failure were rolled back";
    // The kind comes from the store, while the reason is SQLite's own message for the statement
    // that failed.
    EXPECT_EQ(platform::FailureKind::WriteFailed, failure.kind);
    EXPECT_EQ("table tb_content already exists", failure.reason);

    const std::string fresh = documents.File("fresh.trvx");
    EXPECT_EQ(1, BookCreateFile(fresh.c_str()));
    EXPECT_EQ(0, BookCreateFile(fresh.c_str())) << "a second creation finds the tables there";
    Book* book = BookOpen(fresh.c_str());
    ASSERT_NE(nullptr, book);
    // The new file's single cell is still alone, so the refused second creation neither added to
    // the book nor emptied it.
    EXPECT_EQ(1, BookCount(book));
    BookDiscard(book);
}

TEST(CarouselSaveFailure, KeepsTheBookInMemoryAndSaveAsElsewhereKeepsTheWork)
{
    DocumentsFixture documents;
    const std::string path = documents.File("guarded.trvx");
    WriteDefaultBook(path);
    // A save inserts rows into tb_book, so the trigger makes it fail. RAISE(FAIL) stops the
    // statement but does not undo what the transaction did before it; the stored grid stays equal
    // to before only if the store rolls back itself.
    RunSql(path, "CREATE TRIGGER guard BEFORE INSERT ON tb_book BEGIN SELECT RAISE(FAIL, 'guarded'); END");
    const StoredGrid before = ReadStoredGrid(path);

    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    // The cell takes the counter's present value as its ref, and AdvanceRef then moves the counter
    // on. This brings the 24 cells of the default book to 25.
    carousel.InsertDown(carousel.m_pBook->nref);
    carousel.AdvanceRef();
    EXPECT_FALSE(carousel.Save());
    EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
    EXPECT_EQ("guarded", carousel.m_failure.reason);
    ASSERT_NE(nullptr, carousel.m_pBook);
    EXPECT_EQ(25, carousel.GetCount()) << "the session's cell is still there";
    EXPECT_EQ(before, ReadStoredGrid(path));

    // Opening another book must not drop the unsaved one either.
    const std::string other = documents.File("other.trvx");
    WriteDefaultBook(other);
    // Open writes the book it holds before it takes another. As that write fails, the path and the
    // 25 cells must still be those of the first book.
    EXPECT_FALSE(carousel.Open(other));
    EXPECT_EQ(path, carousel.m_strPath);
    EXPECT_EQ(25, carousel.GetCount());

    EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
    EXPECT_EQ("guarded", carousel.m_failure.reason) << "the unsaved book could not be written first";

    const std::string copy = documents.File("copy.trvx");
    // Cleared so that the failure checked after SaveAs is its own and not the one left by Open.
    carousel.m_failure = {};
    // SaveAs returns false and yet the carousel has moved to the copy, as the path below shows. A
    // later Save therefore goes to the copy, which is why dropping the trigger there is enough.
    ASSERT_FALSE(carousel.SaveAs(copy)) << "the copy carries the trigger along";
    EXPECT_EQ(copy, carousel.m_strPath);
    EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
    EXPECT_EQ("guarded", carousel.m_failure.reason);
    RunSql(copy, "DROP TRIGGER guard");
    EXPECT_TRUE(carousel.Save());
    EXPECT_TRUE(carousel.Close());
    // The 24 cells of the default book and the inserted one: the work of the session reached the
    // copy.
    EXPECT_EQ(25u, ReadStoredGrid(copy).rows.size());
}

TEST(CarouselReadOnly, OpensForViewingAndSaveAsMakesAWritableCopy)
{
    DocumentsFixture documents;
    const std::string path = documents.File("kept.trvx");
    WriteDefaultBook(path);
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string before = ReadBytes(path);

    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    EXPECT_TRUE(carousel.m_bReadOnly);
    // Moves to another chain, so there is a change to save and the copy has a current cell other
    // than the one the file was left at.
    carousel.MoveDown();
    EXPECT_FALSE(carousel.Save());
    EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
    EXPECT_EQ("the file is read-only", carousel.m_failure.reason);

    const std::string copy = documents.File("mine.trvx");
    ASSERT_TRUE(carousel.SaveAs(copy));
    EXPECT_FALSE(carousel.m_bReadOnly);
    EXPECT_EQ(copy, carousel.m_strPath);
    // Read before Close, while the carousel still holds the book.
    const int current = carousel.GetRef();
    EXPECT_TRUE(carousel.Close());
    EXPECT_EQ(before, ReadBytes(path)) << "the read-only file is never written";
    const StoredGrid saved = ReadStoredGrid(copy);
    // The second title value is the row number of the current cell, and column 5 of a grid row is
    // its ref. Together they say the copy was left at the cell MoveDown went to.
    EXPECT_EQ(current, saved.rows.at(static_cast<std::size_t>(saved.title.at(1))).at(5));
}
