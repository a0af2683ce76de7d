// Tests of opening files that are not sound books: each case starts from a good default book,
// damages it with plain SQL (or replaces its bytes), and expects the open to fail, or for the few
// sound variations to succeed, with the file's bytes unchanged either way.
#include "tests/support/book_test_support.h"

#include "book/book_store.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace booktest;

namespace
{
// One table drives one parameterised test, each row pairing a kind of damage with the outcome
// expected of the open. For each row the body writes a default book, applies the SQL or the bytes,
// takes a copy of the file's contents, then opens and discards the book and compares. The copy has
// to come after the damage and before the open, or the comparison would prove nothing. Rows name
// ids and links of the default book, so a change to that book can alter what a row tests.
struct MalformedCase
{
    // Also becomes the test's suffix in the suite below, so it must be unique there and made of
    // letters, digits or underscores.
    const char* name;
    const char* sql;   // run on the good book; null for none
    const char* bytes; // replaces the file; null to keep it
    bool opens;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// otherwise failures show the raw bytes of the struct.
void PrintTo(const MalformedCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class MalformedFileTest : public ::testing::TestWithParam<MalformedCase>
{
};
} // namespace

TEST_P(MalformedFileTest, OpenGivesTheExpectedOutcomeAndLeavesTheFileAsItWas)
{
    DocumentsFixture documents;
    const std::string path = documents.defaultBook();
    WriteDefaultBook(path);
    if (GetParam().sql != nullptr)
        RunSql(path, GetParam().sql);
    // Runs after the SQL, so a row giving both would lose the SQL's effect; each row gives exactly
    // one.
    if (GetParam().bytes != nullptr)
        WriteBytes(path, GetParam().bytes);
    const std::string before = ReadBytes(path);

    // Only null or not null is checked, so a refused row does not show which rule refused it. A
    // new row should break one rule at a time.
    Book* book = BookOpen(path.c_str());
    EXPECT_EQ(book != nullptr, GetParam().opens);
    // Reached for refused rows too, with a null book. A close would write the book back, so the
    // test discards it.
    BookDiscard(book);

    EXPECT_EQ(ReadBytes(path), before);
    // SQLite keeps its rollback journal beside the database under this suffix; one left behind
    // would point to an unfinished write.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

// The default book has 24 cells with ids 0 to 23, so link 24 is the first one out of range, and
// moving id 23 to 30 leaves a gap. The path rows turn 1024 zero bytes into 2048 hex digits, make
// them all 'x' and cut: 1023 bytes open, 1024 do not. A grid with no rows, or no grid table, opens
// only because the same row sets the title's total to 0.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFileTest,
    ::testing::Values(
        MalformedCase{"LinkPastTheLastRow", "UPDATE tb_book SET left = 24 WHERE id = 3", nullptr, false},
        MalformedCase{"NegativeLink", "UPDATE tb_book SET up = -1 WHERE id = 5", nullptr, false},
        MalformedCase{"HeaderPastTheLastRow", "UPDATE tb_title SET header = 24", nullptr, false},
        MalformedCase{"NegativeCurrent", "UPDATE tb_title SET current = -1", nullptr, false},
        MalformedCase{"IdsWithAGap", "UPDATE tb_book SET id = 30 WHERE id = 23", nullptr, false},
        MalformedCase{"TotalUnequalToTheRowCount", "UPDATE tb_title SET total = 23", nullptr, false},
        MalformedCase{"ObjectRingThatIsNotTwoWay", "UPDATE tb_book SET right = 2 WHERE id = 0", nullptr,
                      false},
        MalformedCase{"TwoEntryNodesInOneChain", "UPDATE tb_book SET up = 8, down = 21 WHERE id = 1", nullptr,
                      false},
        MalformedCase{"CurrentCellThatIsNotAnEntryNode", "UPDATE tb_title SET current = 5", nullptr, false},
        MalformedCase{"ChainRingThatIsNotTwoWay", "UPDATE tb_book SET up = 8 WHERE id = 0", nullptr, false},
        MalformedCase{
            "ChainLeftOutOfTheChainRing",
            "UPDATE tb_book SET up = 21, down = 21 WHERE id = 21; UPDATE tb_book SET down = 0 WHERE id = 8;"
            "UPDATE tb_book SET up = 8 WHERE id = 0",
            nullptr, false},
        MalformedCase{"NullLink", "UPDATE tb_book SET right = NULL WHERE id = 4", nullptr, false},
        MalformedCase{"NullTitleValue", "UPDATE tb_title SET loop = NULL", nullptr, false},
        MalformedCase{"LinkThatIsNotANumber", "UPDATE tb_book SET left = 'seven' WHERE id = 1", nullptr,
                      false},
        MalformedCase{"NullContentName", "UPDATE tb_content SET name = NULL WHERE ref = 7", nullptr, false},
        MalformedCase{"ContentPathOf1024Bytes",
                      "UPDATE tb_content SET path = substr(replace(hex(zeroblob(1024)), "
                      "'0', 'x'), 1, 1024) WHERE ref = 3",
                      nullptr, false},
        MalformedCase{"ContentPathOf1023Bytes",
                      "UPDATE tb_content SET path = substr(replace(hex(zeroblob(1024)), "
                      "'0', 'x'), 1, 1023) WHERE ref = 3",
                      nullptr, true},
        MalformedCase{"MissingTitleTable", "DROP TABLE tb_title", nullptr, false},
        MalformedCase{"TitleTableWithoutRows", "DELETE FROM tb_title", nullptr, false},
        MalformedCase{"EmptyGridWhoseTitleCountsCells", "DELETE FROM tb_book", nullptr, false},
        MalformedCase{"EmptyGrid", "DELETE FROM tb_book; UPDATE tb_title SET total = 0", nullptr, true},
        MalformedCase{"MissingGridTable", "DROP TABLE tb_book; UPDATE tb_title SET total = 0", nullptr, true},
        MalformedCase{"MissingContentTable", "DROP TABLE tb_content", nullptr, true},
        MalformedCase{"TextFile", nullptr, "header 0\ncurrent 0\n", false},
        MalformedCase{"EmptyFile", nullptr, "", false}),
    [](const ::testing::TestParamInfo<MalformedCase>& testCase) { return std::string(testCase.param.name); });
