// Tests of the book file store: the save order and numbering that closing writes, reopening,
// empty grids, content rows with awkward texts, and recognising a book file by its header.
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace booktest;

namespace
{
// Gives a test one new book and remembers its path for reading the file afterwards. The fixture
// does not hold the open book, so a test must close it, discard it or hand it to a carousel.
class StoreTest : public ::testing::Test
{
protected:
    // A new book file with its one cell (ref 0), opened.
    Book* NewBook(const std::string& name = "book.trvx")
    {
        path = documents.File(name);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_EQ(BookCreateFile(path.c_str()), 1);
        Book* book = BookOpen(path.c_str());
        EXPECT_NE(book, nullptr);
        return book;
    }
    // Inserts a cell with the next ref.
    static void Add(Book* book, void (*insert)(Book*, int))
    {
        // The insert uses the counter before it is advanced, so cells added to a new book get the
        // refs 1, 2, 3 and so on after its first cell, 0.
        insert(book, book->nref);
        BookAdvanceRef(book);
    }

    DocumentsFixture documents;
    std::string path;
};
} // namespace

// Checks the row numbering. The columns of a grid row are id, left, right, up, down and ref, and
// the links name rows, not refs. Row 0 is ref 1, the entry of chain A: its left and right are row
// 1, its up wraps to row 4 (chain C) and its down is row 2 (chain B). A cell that is not an entry
// node has itself as up and down, as row 1 does.
TEST_F(StoreTest, ClosingWritesTheHeadChainFirstThenEachChainDownFromItsEntryNode)
{
    Book* book = NewBook();
    Add(book, BookInsertRight); // 1: chain A = 0, 1
    Add(book, BookInsertDown);  // 2: chain B below A
    Add(book, BookInsertRight); // 3: chain B = 2, 3
    Add(book, BookInsertDown);  // 4: chain C below B
    BookMoveUp(book);           // back to B, entry 3
    ASSERT_EQ(BookClose(book), 1);

    const StoredGrid grid = ReadStoredGrid(path);
    // The first values are the head's row 0, the current cell's row 2 and the total of 5; the
    // sixth is the counter, 5, the next ref to give out.
    EXPECT_EQ(grid.title, (std::vector<int>{0, 2, 5, 1, 0, 5, 16, 16}));
    const std::vector<std::vector<int>> expected = {
        {0, 1, 1, 4, 2, 1},                     // chain A from its entry node 1
        {1, 0, 0, 1, 1, 0}, {2, 3, 3, 0, 4, 3}, // chain B from its entry node 3, current
        {3, 2, 2, 3, 3, 2}, {4, 4, 4, 2, 0, 4}, // chain C
    };
    EXPECT_EQ(grid.rows, expected);
}

TEST_F(StoreTest, HeadThatIsNotItsChainsEntryNodeIsWrittenFromThatEntryNode)
{
    Book* book = NewBook();
    Add(book, BookInsertRight); // chain A = 0, 1 with entry 1
    Add(book, BookInsertDown);  // chain B
    // With two chains the vertical ring wraps, so moving down from B arrives at A, at its entry
    // node 1.
    BookMoveDown(book);         // back to A
    // Moving right from 1 wraps to 0 in a ring of two, and the entry node follows the current
    // cell.
    BookMoveRight(book);        // entry of A becomes 0, the head
    BookMoveRight(book);        // and 1 again: head 0 is not the entry node
    // The test means something only while head and entry node differ, so that state is asserted
    // before the save.
    ASSERT_EQ(book->head->ref, 0);
    ASSERT_EQ(book->current->ref, 1);
    ASSERT_EQ(BookClose(book), 1);

    const StoredGrid grid = ReadStoredGrid(path);
    ASSERT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows[0][5], 1) << "row 0 is the entry node of the head's chain";
    EXPECT_EQ(grid.title[0], 0);
    EXPECT_EQ(grid.title[1], 0);
    book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    // Row 0 becomes the head on opening. The head was ref 0 before the close and is ref 1 now, the
    // same cell as the current one.
    EXPECT_EQ(book->head, book->current);
    BookDiscard(book);
}

TEST_F(StoreTest, ClosingWithoutChangeAndReopeningGivesTheSameRows)
{
    WriteDefaultBook(documents.File("book.trvx"));
    path = documents.File("book.trvx");
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    carousel.MoveDown();
    carousel.MoveRight();
    carousel.MoveRight();
    carousel.MoveUp();
    ASSERT_TRUE(carousel.Close());
    // Taken after the first close, because the moves may change the order in which rows are
    // written. The second open and close make no move, so they must give the same rows.
    const StoredGrid first = ReadStoredGrid(path);
    ASSERT_TRUE(carousel.Open(path));
    ASSERT_TRUE(carousel.Close());
    EXPECT_EQ(ReadStoredGrid(path), first);
    ASSERT_TRUE(carousel.Open(path));
    carousel.MoveDown();
    EXPECT_EQ(carousel.GetName(), "OcclusionBox.x") << "chain B keeps the cell it was left at (ref 9)";
}

TEST_F(StoreTest, EmptyGridOpensWithTheTitleValuesAndClosesToATitleRowAlone)
{
    path = documents.File("empty.trvx");
    ASSERT_EQ(BookCreateFile(path.c_str()), 1);
    // The title values from the fourth on are 3, 4, 9, 5 and 6, all different, so a column read or
    // written in another's place would show.
    RunSql(path,
           "DELETE FROM tb_book; DELETE FROM tb_title; INSERT INTO tb_title VALUES(0, 0, 0, 3, 4, 9, 5, 6)");
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->head, nullptr);
    EXPECT_EQ(book->current, nullptr);
    EXPECT_EQ(book->loop, 3);
    EXPECT_EQ(book->prompt, 4);
    EXPECT_EQ(book->nref, 9);
    EXPECT_EQ(BookChainCount(book), 0);
    // There is no current cell here; the call must cope with that and leave the book fit to close.
    BookReadContent(book);
    ASSERT_EQ(BookClose(book), 1);
    const StoredGrid grid = ReadStoredGrid(path);
    EXPECT_EQ(grid.title, (std::vector<int>{0, 0, 0, 3, 4, 9, 5, 6}));
    EXPECT_TRUE(grid.rows.empty());
}

TEST_F(StoreTest, BookThatLostItsGridTableKeepsTheCellsAddedInItsSession)
{
    path = documents.File("no-grid-table.trvx");
    ASSERT_EQ(BookCreateFile(path.c_str()), 1);
    // The title is set to count no cells, which agrees with the absent table. With the total left
    // at 1 the book would count as damaged and not open.
    RunSql(path, "DROP TABLE tb_book; UPDATE tb_title SET total = 0, header = 0, current = 0");
    Book* book = BookOpen(path.c_str());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(BookCount(book), 0);
    // The first insert goes into a grid without a current cell, the second is placed relative to
    // the cell just made.
    Add(book, BookInsertRight);
    Add(book, BookInsertUp);
    ASSERT_EQ(BookClose(book), 1);

    // Reading two rows back shows that closing made the missing table again before filling it.
    const StoredGrid grid = ReadStoredGrid(path);
    EXPECT_EQ(grid.rows.size(), 2u);
    Book* reopened = BookOpen(path.c_str());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(BookCount(reopened), 2);
    BookDiscard(reopened);
}

TEST_F(StoreTest, ContentRowWithApostropheAndNonAsciiTextIsStoredAndReadBackUnchanged)
{
    Book* opened = NewBook();
    ASSERT_EQ(BookClose(opened), 1);
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    // The apostrophes would end a text literal if the path were pasted into an SQL statement, and
    // what follows the semicolon would then run as a statement of its own.
    const std::string model = "/home/zoë/Modèles d'O'Brien/Łódź's \"knot\"; DROP TABLE tb_book.x";
    // Read before AddContent, which stores the row under the counter's value when that is free.
    // The cell inserted next takes the same ref, and that ties it to its content row; advancing
    // the counter comes last.
    const int ref = carousel.m_pBook->nref;
    ASSERT_TRUE(carousel.AddContent(model));
    carousel.InsertRight(ref);
    carousel.AdvanceRef();
    carousel.ReadContent();
    EXPECT_EQ(carousel.GetPath(), model);
    // The name is what follows the last slash, and the token is the name without its last
    // extension.
    EXPECT_EQ(carousel.GetName(), "Łódź's \"knot\"; DROP TABLE tb_book.x");
    EXPECT_STREQ(carousel.m_pBook->token, "Łódź's \"knot\"; DROP TABLE tb_book");
    EXPECT_EQ(carousel.m_pBook->position, 0.0);
    ASSERT_TRUE(carousel.Close());
    // Reopening makes the second comparison read from the file and not from what the session held
    // in memory.
    ASSERT_TRUE(carousel.Open(path));
    EXPECT_EQ(carousel.m_pBook->current->ref, ref);
    EXPECT_EQ(carousel.GetPath(), model);
    EXPECT_EQ(carousel.GetCount(), 2);
}

TEST_F(StoreTest, AddContentSplitsBothSeparatorsAndRefusesPathsLongerThanAField)
{
    Book* book = NewBook();
    CCarousel carousel;
    carousel.m_pBook = book;
    // The last separator wins, whichever kind it is, and the token loses only what follows the
    // last dot: ship.hull.x gives ship.hull.
    ASSERT_TRUE(carousel.AddContent("C:\\models\\dir/ship.hull.x"));
    BookContent content{};
    ASSERT_EQ(BookFindContent(book, book->nref, &content), 1);
    EXPECT_STREQ(content.name, "ship.hull.x");
    EXPECT_STREQ(content.token, "ship.hull");
    // A slash and 1023 letters are 1024 bytes, which leaves no room for the terminating NUL in a
    // field of that size.
    EXPECT_FALSE(carousel.AddContent("/" + std::string(1023, 'a'))) << "1024 bytes do not fit";
    // The counter was not advanced, so its ref is in use: the next object gets the next free one.
    const int used = book->nref;
    EXPECT_TRUE(carousel.AddContent("/models/ship.x"));
    // AddContent moved the counter itself, past the taken ref: with ref 1 in use the new row gets
    // 2 and the counter stands at 2, ready for the insert of its cell.
    EXPECT_EQ(used + 1, book->nref);
    ASSERT_EQ(BookFindContent(book, used + 1, &content), 1);
    EXPECT_STREQ(content.name, "ship.x");
    ASSERT_EQ(BookFindContent(book, used, &content), 1);
    EXPECT_STREQ(content.name, "ship.hull.x") << "the row that held the ref is kept";
}

TEST_F(StoreTest, BookWhoseCounterIsBelowItsRefsStillTakesNewObjects)
{
    Book* book = NewBook();
    CCarousel carousel;
    carousel.m_pBook = book;
    // Each turn adds a content row and a cell under the same ref, giving the refs 1, 2 and 3
    // beside the first cell, 0.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(carousel.AddContent("/models/m" + std::to_string(i) + ".x"));
        carousel.InsertRight(book->nref);
        carousel.AdvanceRef();
    }
    book->nref = 1; // as a file written by another program may have it
    ASSERT_TRUE(carousel.AddContent("/models/late.x"));
    EXPECT_EQ(4, book->nref) << "above the refs 0 to 3 in use";
    carousel.InsertRight(book->nref);
    // Refs 0 to 4 in one chain, since each cell was inserted to the right.
    EXPECT_EQ(5, carousel.GetChainCount());
}

TEST_F(StoreTest, ReadingContentOfARefWithoutARowKeepsTheCurrentContent)
{
    Book* book = NewBook();
    BookReadContent(book);
    ASSERT_STREQ(book->name, "airplane.x");
    // No content row has ref 42, so the read that follows finds nothing and must leave the fields
    // as the read before it filled them.
    BookInsertRight(book, 42);
    BookReadContent(book);
    EXPECT_STREQ(book->name, "airplane.x");
    EXPECT_STREQ(book->token, "airplane.x");
    BookDiscard(book);
}

TEST_F(StoreTest, OpeningAMissingFileFailsAndCreatesNothing)
{
    const std::string missing = documents.File("missing.trvx");
    EXPECT_EQ(BookOpen(missing.c_str()), nullptr);
    // SQLite's plain open makes a missing database file, so a refused open has to be shown to
    // leave nothing behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(BookOpen(nullptr), nullptr);
    EXPECT_EQ(BookClose(nullptr), 0);
}

TEST_F(StoreTest, PathThatLooksLikeAUriIsOpenedAsAPlainFile)
{
    // The folder is part of the relative path below, and its name is what makes that path begin
    // with file: as a URI does.
    std::filesystem::create_directories(documents.File("file:x"));
    const std::string relative = "file:x/book.trvx?mode=memory";
    const auto cwd = std::filesystem::current_path();
    // An absolute path would begin with a slash and not look like a URI, so the test has to work
    // relative to this folder.
    std::filesystem::current_path(documents.File(""));
    EXPECT_EQ(BookCreateFile(relative.c_str()), 1);
    // Read as a URI, mode=memory would give a database in memory and no file. The file must exist
    // under the full name, question mark included.
    EXPECT_TRUE(std::filesystem::exists(relative));
    Book* book = BookOpen(relative.c_str());
    EXPECT_NE(book, nullptr);
    BookDiscard(book);
    // The working directory belongs to the whole process, so it is put back for later tests. The
    // checks before it are EXPECTs, which let the test reach this line when one fails.
    std::filesystem::current_path(cwd);
}

struct HeaderCase
{
    const char* name;
    const char* bytes; // null: no file
    // Given separately because some cases hold a NUL, where a length taken from the text would
    // stop.
    std::size_t size;
    int expected;
};

void PrintTo(const HeaderCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CheckHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(CheckHeaderTest, RecognisesOnlyFilesThatBeginWithTheSqliteHeader)
{
    TempFolder temp;
    const std::string path = temp.File("f");
    // The constructor with a size keeps the embedded NUL, which is part of the header being
    // tested.
    if (GetParam().bytes != nullptr)
        WriteBytes(path, std::string(GetParam().bytes, GetParam().size));
    EXPECT_EQ(BookCheckHeader(path.c_str()), GetParam().expected);
}

// The header is 16 bytes with its closing NUL: 15 bytes without it are refused, all 16 alone are
// enough. The text case has 21 bytes and the format 2 case 25, so those two are refused for their
// content and not for being short.
INSTANTIATE_TEST_SUITE_P(
    Files, CheckHeaderTest,
    ::testing::Values(HeaderCase{"MissingFile", nullptr, 0, 0}, HeaderCase{"EmptyFile", "", 0, 0},
                      HeaderCase{"TextFile", "just some words here\n", 21, 0},
                      HeaderCase{"HeaderWithoutItsNul", "SQLite format 3", 15, 0},
                      HeaderCase{"HeaderAlone", "SQLite format 3\0", 16, 1},
                      HeaderCase{"HeaderOfAnotherVersion", "SQLite format 2\0 and more", 25, 0}),
    [](const ::testing::TestParamInfo<HeaderCase>& testCase) { return std::string(testCase.param.name); });

TEST(BookFiles, NamedPipeOrDeviceIsRefusedWithoutWaitingOnIt)
{
    TempFolder temp;
    const std::string fifo = temp.File("pipe.trvx");
    // Nobody writes to this pipe, and a plain blocking open for reading would wait for a writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Waiting on the pipe would hang here; the alarm ends the test run instead.
    ::alarm(60);
    // /dev/zero stands for the other trap: it opens at once, but reading it to the end would not
    // finish.
    for (const std::string& path : {fifo, std::string("/dev/zero")})
    {
        EXPECT_EQ(BookCheckHeader(path.c_str()), 0) << path;
        EXPECT_EQ(BookOpen(path.c_str()), nullptr) << path;
        EXPECT_EQ(BookOpenReadOnly(path.c_str()), nullptr) << path;
        EXPECT_EQ(BookCreateFile(path.c_str()), 0) << path;
    }
    ::alarm(0);
    // The refused creation must not have replaced the pipe with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Complements the header cases with a real book, a folder and a null path; the last two must give
// 0 like any file that is not a book.
TEST(CheckHeader, RecognisesABookFileAndNotAFolder)
{
    DocumentsFixture documents;
    WriteDefaultBook(documents.defaultBook());
    EXPECT_EQ(BookCheckHeader(documents.defaultBook().c_str()), 1);
    EXPECT_EQ(BookCheckHeader(documents.programFolder().c_str()), 0);
    EXPECT_EQ(BookCheckHeader(nullptr), 0);
}

TEST_F(StoreTest, EveryContentRowIsVisitedOnceInRefOrderWithTheValuesAFindReads)
{
    Book* book = NewBook();
    CCarousel carousel;
    carousel.m_pBook = book;
    for (const char* model : {"/models/zeta.x", "/models/it's.x", "/models/alpha.x"})
    {
        // Content rows are added without cells, as the visit goes by rows and not by the grid. The
        // names are not in alphabetical order, so a visit sorted by name would put alpha.x first
        // and fail.
        ASSERT_TRUE(carousel.AddContent(model));
        carousel.AdvanceRef();
    }
    std::vector<BookContent> visited;
    // The callback is a plain function pointer, so the lambda cannot capture, and the vector
    // travels through the void pointer.
    ASSERT_EQ(BookForEachContent(
                  book,
                  [](const BookContent& c, void* into)
                  { static_cast<std::vector<BookContent>*>(into)->push_back(c); },
                  &visited),
              1);
    // The row of the new file's first cell, ref 0, and the three added ones, so index and ref
    // agree below.
    ASSERT_EQ(visited.size(), 4u);
    for (std::size_t i = 0; i < visited.size(); ++i)
    {
        BookContent found{};
        ASSERT_EQ(BookFindContent(book, visited[i].ref, &found), 1);
        EXPECT_EQ(visited[i].ref, static_cast<int>(i));
        EXPECT_STREQ(visited[i].name, found.name);
        EXPECT_STREQ(visited[i].path, found.path);
        EXPECT_STREQ(visited[i].token, found.token);
        EXPECT_EQ(visited[i].position, found.position);
    }
    EXPECT_STREQ(visited[2].path, "/models/it's.x");
    EXPECT_EQ(BookForEachContent(
                  nullptr, [](const BookContent&, void*) {}, nullptr),
              0);
    // Detached first, so the carousel does not keep a pointer to a book that is discarded on the
    // next line.
    carousel.m_pBook = nullptr;
    BookDiscard(book);
}

TEST_F(StoreTest, ReadScopeHoldsTheFilesLockForItsReadsAndLeavesATransactionOfTheBooksAlone)
{
    Book* book = NewBook();
    // A second connection to the same file plays another program, since a connection is not
    // blocked by its own locks.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Setting name to itself changes no text but still needs the write lock. This connection sets
    // no busy timeout, so a conflict comes back as SQLITE_BUSY at once.
    const auto otherWrites = [&]
    { return sqlite3_exec(other, "UPDATE tb_content SET name = name;", nullptr, nullptr, nullptr); };
    {
        const BookReadScope reading(book);
        BookReadContent(book);
        EXPECT_STREQ(book->name, "airplane.x");
        // Autocommit is 0 while a transaction is open, so the scope has begun one for its reads.
        EXPECT_EQ(sqlite3_get_autocommit(book->db), 0);
        EXPECT_EQ(otherWrites(), SQLITE_BUSY) << "the reads share one lock, held to the end";
    }
    EXPECT_NE(sqlite3_get_autocommit(book->db), 0);
    EXPECT_EQ(otherWrites(), SQLITE_OK) << "the lock goes with the scope";

    // Inside a transaction of the book's own, the scope neither ends nor commits it.
    ASSERT_EQ(sqlite3_exec(book->db, "BEGIN; UPDATE tb_content SET name = 'kept.x' WHERE ref = 0;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        const BookReadScope reading(book);
        BookReadContent(book);
        EXPECT_STREQ(book->name, "kept.x");
    }
    // SQLite does not nest BEGIN, so the scope must notice the open transaction and leave it
    // alone. Still 0 after the scope's end means it was not committed or rolled back there.
    EXPECT_EQ(sqlite3_get_autocommit(book->db), 0);
    ASSERT_EQ(sqlite3_exec(book->db, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The name is the old one again after the rollback, which a commit at the end of the scope
    // would have made impossible.
    BookReadContent(book);
    EXPECT_STREQ(book->name, "airplane.x");

    // A scope on a null book must be harmless both here and when it is destroyed at the end of the
    // test.
    const BookReadScope none(nullptr);
    sqlite3_close(other);
    BookDiscard(book);
}
