// Tests of the default book: the grid and rows the first run writes (checked against the stored
// file, not through the code that wrote it), the second run, and the failures that leave the
// carousel without a book.
#include "tests/support/book_test_support.h"

#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace booktest;

namespace
{
// Walks the ring by its right links and collects the refs, starting with the entry's own. The test
// at the end of the loop lets a ring of one cell give one ref. The entry must not be null, and the
// right links must lead back to it, or the walk does not end.
std::vector<int> RefsRightFrom(const BookNode* entry)
{
    std::vector<int> refs;
    const BookNode* x = entry;
    do
    {
        refs.push_back(x->ref);
        x = x->right;
    } while (x != entry);
    return refs;
}

// The documents folder has an apostrophe and non-ASCII letters, so every stored path has them too.
class DefaultBookTest : public ::testing::Test
{
protected:
    // The apostrophe would end an SQL string literal early if a path were pasted into a statement
    // unescaped, and the two-byte ë makes byte length and character count differ.
    DocumentsFixture documents{"Zoë's Dokumente"};
};
} // namespace

TEST_F(DefaultBookTest, ClosingRightAfterTheBuildWritesTheGoldenGrid)
{
    WriteDefaultBook(documents.defaultBook());

    const StoredGrid grid = ReadStoredGrid(documents.defaultBook());
    // The values fit the columns of tb_title in schema order: 24 cells in total, loop 1, prompt 0,
    // next ref 25, and 16 for both tagrow and tagcol.
    EXPECT_EQ(grid.title, (std::vector<int>{0, 0, 24, 1, 0, 25, 16, 16}));
    // Each row reads id, left, right, up, down, ref. Ids run along a chain to the right from its
    // entry cell, then on to the next chain down. Row 8 is the entry of the second chain: left 20,
    // right 9, up 0, down 21, and it holds ref 20, so from there on id and ref differ. A cell that
    // is not an entry has its own id in up and down, as in row 1.
    const std::vector<std::vector<int>> expected = {
        {0, 7, 1, 21, 8, 0},      {1, 0, 2, 1, 1, 1},       {2, 1, 3, 2, 2, 2},
        {3, 2, 4, 3, 3, 3},       {4, 3, 5, 4, 4, 4},       {5, 4, 6, 5, 5, 5},
        {6, 5, 7, 6, 6, 6},       {7, 6, 0, 7, 7, 7},       {8, 20, 9, 0, 21, 20},
        {9, 8, 10, 9, 9, 8},      {10, 9, 11, 10, 10, 9},   {11, 10, 12, 11, 11, 10},
        {12, 11, 13, 12, 12, 11}, {13, 12, 14, 13, 13, 12}, {14, 13, 15, 14, 14, 13},
        {15, 14, 16, 15, 15, 14}, {16, 15, 17, 16, 16, 15}, {17, 16, 18, 17, 17, 16},
        {18, 17, 19, 18, 18, 17}, {19, 18, 20, 19, 19, 18}, {20, 19, 8, 20, 20, 19},
        {21, 23, 22, 8, 0, 23},   {22, 21, 23, 22, 22, 21}, {23, 22, 21, 23, 23, 22}};
    EXPECT_EQ(grid.rows, expected);

    // Ref 12 sits in the row with id 13, so a lookup that mixed up id and ref would find another
    // object here.
    const auto arrow = QueryRows(documents.defaultBook(),
                                 "SELECT name, token, path, position FROM tb_content WHERE ref = 12");
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_EQ(arrow[0][0], "arrow.x");
    EXPECT_EQ(arrow[0][1], "arrow.x");
    EXPECT_EQ(arrow[0][2], documents.programFolder() + "/Arrow/arrow.x");
    // The query hands back text, so the position is compared as a number and the way the zero is
    // printed does not matter.
    EXPECT_EQ(std::stod(arrow[0][3]), 0.0);
    EXPECT_EQ(QueryRows(documents.defaultBook(), "SELECT ref FROM tb_content").size(), 24u);
    // The refs in use are 0 to 23 although nref is 25. Together with the count of 24 this shows
    // that no content row was stored under the skipped number.
    EXPECT_TRUE(QueryRows(documents.defaultBook(), "SELECT ref FROM tb_content WHERE ref = 24").empty());
}

TEST_F(DefaultBookTest, BuiltBookIsWholeOnDiskBeforeItIsClosed)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.BuildDefault(documents.defaultBook()));
    // As a first start that is killed before it closes the book leaves the file.
    const StoredGrid whileOpen = ReadStoredGrid(documents.defaultBook());
    ASSERT_TRUE(carousel.Close());
    // The first read was made while the carousel still had the book open, so equal grids mean that
    // closing changed nothing in the title or the rows.
    EXPECT_EQ(whileOpen, ReadStoredGrid(documents.defaultBook()));
}

TEST_F(DefaultBookTest, NewFileHoldsTheTablesWithTheirExactSchemaText)
{
    ASSERT_EQ(BookCreateFile(documents.defaultBook().c_str()), 1);
    // Sorting by name fixes the indexes used below: tb_book, tb_content, tb_title. Three entries
    // are the whole schema, because an INTEGER PRIMARY KEY is the rowid itself and SQLite makes no
    // separate index for it.
    const auto schema =
        QueryRows(documents.defaultBook(), "SELECT name, sql FROM sqlite_master ORDER BY name");
    ASSERT_EQ(schema.size(), 3u);
    // SQLite keeps the column text as it was written, so even a tab changed to a space in the
    // CREATE statement fails here.
    EXPECT_EQ(schema[0][1],
              "CREATE TABLE tb_book(id\t\t\tINTEGER PRIMARY KEY,left\t\tINTEGER,right\t\tINTEGER,"
              "up\t\t\tINTEGER,down\t\tINTEGER,ref\t\tINTEGER)");
    EXPECT_EQ(schema[1][1], "CREATE TABLE tb_content(ref\t\tINTEGER PRIMARY KEY,name\t\tTEXT,path\t\tTEXT,"
                            "position\tDOUBLE,token      TEXT)");
    EXPECT_EQ(schema[2][1],
              "CREATE TABLE tb_title(header\t\tINTEGER PRIMARY KEY,current\tINTEGER,total\t\tINTEGER,"
              "loop\t\tINTEGER,prompt\t\tINTEGER,nref\t\tINTEGER,tagrow\t\tINTEGER,tagcol\t\tINTEGER)");

    Book* book = BookOpen(documents.defaultBook().c_str());
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->head, book->current);
    const BookNode* cell = book->current;
    EXPECT_EQ(cell->id, 0);
    EXPECT_EQ(cell->ref, 0);
    // A single cell closes all four of its rings on itself, so no link is null even in the
    // smallest book.
    EXPECT_TRUE(cell->left == cell && cell->right == cell && cell->up == cell && cell->down == cell);
    EXPECT_EQ(book->total, 1);
    EXPECT_EQ(book->loop, 1);
    EXPECT_EQ(book->prompt, 0);
    // Ref 0 belongs to the first cell, so the next one to hand out is 1.
    EXPECT_EQ(book->nref, 1);
    EXPECT_EQ(book->tagrow, 16);
    EXPECT_EQ(book->tagcol, 16);
    // Opening loads the grid but leaves the name empty; the content of the current cell arrives
    // with BookReadContent.
    EXPECT_STREQ(book->name, "");
    BookReadContent(book);
    EXPECT_STREQ(book->name, "airplane.x");
    EXPECT_EQ(std::string(book->path), documents.programFolder() + "/Airplane/airplane.x");
    BookDiscard(book);
}

TEST_F(DefaultBookTest, FirstRunBuildsTheThreeChainsAndSecondRunOpensThem)
{
    {
        CCarousel carousel;
        EXPECT_FALSE(carousel.OpenDefault());
        EXPECT_EQ(carousel.m_pBook, nullptr);
        // A failed OpenDefault still leaves the default path in m_strPath, and the build below
        // relies on it.
        EXPECT_EQ(carousel.m_strPath, documents.defaultBook());
        ASSERT_TRUE(carousel.BuildDefault(carousel.m_strPath));
        Book* book = carousel.m_pBook;
        EXPECT_EQ(RefsRightFrom(book->current), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(book->head, book->current);
        // Inserting to the right makes the new cell current, so a chain built from 8 to 20 is left
        // at 20, and the walk to the right starts there and wraps to 8.
        EXPECT_EQ(RefsRightFrom(book->current->down),
                  (std::vector<int>{20, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        EXPECT_EQ(RefsRightFrom(book->current->down->down), (std::vector<int>{23, 21, 22}));
        // Three steps down come back to the start, which proves that there are three chains and no
        // more.
        EXPECT_EQ(book->current->down->down->down, book->current);
        EXPECT_EQ(book->current->up->ref, 23);
        EXPECT_EQ(book->total, 24);
        EXPECT_EQ(book->nref, 25);
        EXPECT_EQ(carousel.GetName(), "airplane.x");
        carousel.Close();
    }
    CCarousel carousel;
    ASSERT_TRUE(carousel.OpenDefault());
    EXPECT_EQ(carousel.GetCount(), 24);
    EXPECT_EQ(carousel.GetChainCount(), 8);
    EXPECT_EQ(carousel.GetName(), "") << "the default book's content is read by the first move";
    // Moving down enters the second chain at ref 20, whose chain has the 13 refs 8 to 20.
    carousel.MoveDown();
    EXPECT_EQ(carousel.GetName(), "knot.x");
    EXPECT_EQ(carousel.GetChainCount(), 13);
}

TEST_F(DefaultBookTest, BuildFailsWithoutTheProgramFolderAndCreatesNothing)
{
    std::filesystem::remove_all(documents.programFolder());
    CCarousel carousel;
    EXPECT_FALSE(carousel.OpenDefault());
    EXPECT_FALSE(carousel.BuildDefault(carousel.m_strPath));
    EXPECT_EQ(carousel.m_pBook, nullptr);
    // The build must not make the missing folder again on its own.
    EXPECT_FALSE(std::filesystem::exists(documents.programFolder()));
}

TEST_F(DefaultBookTest, DefaultFileThatIsNotADatabaseIsNotReplaced)
{
    WriteBytes(documents.defaultBook(), "a shopping list, not a book\n");
    CCarousel carousel;
    EXPECT_FALSE(carousel.OpenDefault());
    EXPECT_FALSE(carousel.BuildDefault(carousel.m_strPath));
    EXPECT_EQ(carousel.m_pBook, nullptr);
    // Comparing the bytes shows that neither the failed open nor the failed build wrote to the
    // foreign file.
    EXPECT_EQ(ReadBytes(documents.defaultBook()), "a shopping list, not a book\n");
}

TEST_F(DefaultBookTest, EmptyDefaultFileIsFilledAsANewBook)
{
    // SQLite takes a file of zero bytes for an empty database, so this case differs from the text
    // file above: there is no book to open, but there is room to build one.
    WriteBytes(documents.defaultBook(), "");
    CCarousel carousel;
    EXPECT_FALSE(carousel.OpenDefault());
    ASSERT_TRUE(carousel.BuildDefault(carousel.m_strPath));
    EXPECT_EQ(carousel.GetCount(), 24);
}

TEST_F(DefaultBookTest, BuildingOverAnExistingBookLeavesItAlone)
{
    WriteDefaultBook(documents.defaultBook());
    const std::string before = ReadBytes(documents.defaultBook());
    CCarousel carousel;
    EXPECT_FALSE(carousel.BuildDefault(documents.defaultBook()));
    EXPECT_EQ(carousel.m_pBook, nullptr);
    // The whole file is compared, not just its rows, so a build that wrote the same content again
    // would also show, for instance in SQLite's change counter.
    EXPECT_EQ(ReadBytes(documents.defaultBook()), before);
}

TEST(DefaultBookPaths, DocumentsFolderTooLongForATextFieldFailsBeforeTouchingFiles)
{
    TempFolder temp;
    // Each folder name stays at 200 characters, within the usual limit of 255 for one name, while
    // the whole path passes 1000. It is the total length that is tested.
    const std::string documents = temp.path().string() + "/" + std::string(200, 'd') + "/" +
                                  std::string(200, 'e') + "/" + std::string(200, 'f') + "/" +
                                  std::string(200, 'g') + "/" + std::string(200, 'h');
    ScopedEnvironment environment("XDG_DOCUMENTS_DIR", documents);
    CCarousel carousel;
    EXPECT_FALSE(carousel.OpenDefault());
    // The path of the book itself is short here, so the refusal has to come from the long
    // documents folder.
    EXPECT_FALSE(carousel.BuildDefault(temp.File("book.trvx")));
    EXPECT_FALSE(std::filesystem::exists(temp.File("book.trvx")));
}
