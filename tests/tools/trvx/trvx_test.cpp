// Tests of the trvx tool through its executable: building the default book and dumping it, and
// the clear failures (non-zero status, a message, the file untouched) for files that are not
// books, existing books, missing folders and wrong usage.
#include "tests/support/book_test_support.h"
#include "tests/support/command_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace booktest;

namespace
{
// Arguments reach a shell, so callers quote each path themselves. Standard error is merged into
// the output, which lets a test look for messages and dump text in one string.
CommandRun RunTrvx(const std::string& arguments)
{
    return RunCommand("timeout 60 " + ShellQuoted(TRVX_EXECUTABLE) + " " + arguments + " 2>&1");
}
} // namespace

TEST(Trvx, BuildsTheDefaultBookAndDumpsItsChainsInSaveOrder)
{
    // The space, apostrophe and accented letter in the folder name take the path through shell
    // quoting and through the tool's own opening and printing of paths.
    DocumentsFixture documents("Zoë's docs");
    const std::string book = documents.File("tavrin.trvx");
    const CommandRun build = RunTrvx("build-default " + ShellQuoted(book));
    ASSERT_EQ(build.status, 0) << build.output;
    const std::string bytes = ReadBytes(book);

    const CommandRun dump = RunTrvx("dump " + ShellQuoted(book));
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(ReadBytes(book), bytes) << "dump must not write";
    const std::string base = documents.programFolder();
    // Comparing with 0 rather than npos demands that the dump begins with this text, so a notice
    // printed before the title would fail. The chain sizes checked in this test add up to the
    // title's total: 8 + 13 + 3 = 24.
    EXPECT_EQ(dump.output.find("title: header 0, current 0, total 24, loop 1, prompt 0, nref 25, tagrow 16, "
                               "tagcol 16\nchain 1: 8 objects\n  * 0\tairplane.x\t" +
                               base + "/Airplane/airplane.x\n    1\tsphere0.x\t" + base +
                               "/Misc/sphere0.x\n"),
              0u)
        << dump.output;
    // Reference 20 comes before 8, so a dump sorted by reference would fail here.
    EXPECT_NE(
        dump.output.find("chain 2: 13 objects\n    20\tknot.x\t" + base + "/Misc/knot.x\n    8\tcar2.x\t"),
        std::string::npos);
    EXPECT_NE(
        dump.output.find("chain 3: 3 objects\n    23\tcytovirus.x\t" + base + "/Virus/cytovirus.x\n    21\t"),
        std::string::npos);
}

TEST(Trvx, RefusesFilesThatAreNotBooksAndLeavesThemAlone)
{
    TempFolder temp;
    const std::string text = temp.File("notes.trvx");
    WriteBytes(text, "not a book\n");
    const CommandRun dump = RunTrvx("dump " + ShellQuoted(text));
    EXPECT_NE(dump.status, 0);
    EXPECT_NE(dump.output.find("is not a carousel book"), std::string::npos) << dump.output;
    EXPECT_EQ(ReadBytes(text), "not a book\n");

    const CommandRun missing = RunTrvx("dump " + ShellQuoted(temp.File("missing.trvx")));
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;

    // A named pipe would block SQLite's first read for ever; it is refused before the open.
    const std::string fifo = temp.File("pipe.trvx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CommandRun pipe = RunTrvx("dump " + ShellQuoted(fifo));
    // The exact status matters: if the tool hung, timeout would end it with 124, which a plain
    // non-zero check would accept.
    EXPECT_EQ(pipe.status, 1);
    EXPECT_NE(pipe.output.find("is a named pipe (FIFO), not a regular file"), std::string::npos)
        << pipe.output;
}

// The book and journal as a crash leaves them: a transaction that spilled changed pages into the
// file is copied, journal and all, before it ends, then the original is rolled back.
void CopyInTheMiddleOfAWrite(const std::string& book, const std::string& crashed)
{
    // The gtest ASSERT macros return from the enclosing function, which must therefore be void; a
    // failure here ends this helper, not the calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(book.c_str(), &db), SQLITE_OK);
    // With a cache of one page SQLite has to write changed pages into the file before the commit,
    // and it saves their old contents in the journal first. Each inserted row carries 6000 hex
    // characters to force this, and ref + 1000 moves the new rows away from the existing
    // references.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "PRAGMA cache_size = 1; BEGIN; UPDATE tb_content SET name = 'cut off ' || name;"
                     "INSERT INTO tb_content SELECT ref + 1000, name, hex(randomblob(3000)), position, token "
                     "FROM tb_content;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Both copies are taken while the transaction is open, because ROLLBACK finishes with the
    // journal. The journal's copy must be named after the copied book, since SQLite looks for it
    // under the book's name plus "-journal".
    std::filesystem::copy_file(book, crashed);
    std::filesystem::copy_file(book + "-journal", crashed + "-journal");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST(Trvx, DumpRollsBackTheJournalOfAWriteThatWasCutOff)
{
    DocumentsFixture documents;
    const std::string book = documents.File("tavrin.trvx");
    ASSERT_EQ(RunTrvx("build-default " + ShellQuoted(book)).status, 0);
    // This dump of the intact book is the reference that the recovered copy has to reproduce.
    const CommandRun clean = RunTrvx("dump " + ShellQuoted(book));
    ASSERT_EQ(clean.status, 0) << clean.output;
    const std::string crashed = documents.File("crashed.trvx");
    CopyInTheMiddleOfAWrite(book, crashed);
    // SQLite ignores an empty journal, so without this check the test could run with nothing to
    // roll back.
    ASSERT_GT(std::filesystem::file_size(crashed + "-journal"), 0u);

    const CommandRun dump = RunTrvx("dump " + ShellQuoted(crashed));
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("held the rollback journal of a write that was cut off; it was rolled back"),
              std::string::npos)
        << dump.output;
    // What is printed is the book as its last complete write left it.
    EXPECT_NE(dump.output.find(clean.output), std::string::npos) << dump.output;
    // The notice itself contains "cut off", so the search includes an object's name: the UPDATE
    // would have turned airplane.x into "cut off airplane.x".
    EXPECT_EQ(dump.output.find("cut off airplane.x"), std::string::npos) << dump.output;
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

TEST(Trvx, BuildDefaultRefusesAnExistingBookAndAMissingFolder)
{
    DocumentsFixture documents;
    const std::string book = documents.File("tavrin.trvx");
    ASSERT_EQ(RunTrvx("build-default " + ShellQuoted(book)).status, 0);
    const std::string bytes = ReadBytes(book);
    const CommandRun again = RunTrvx("build-default " + ShellQuoted(book));
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.output.find("already exists"), std::string::npos) << again.output;
    // Equal bytes show that the refusal came without changing the existing book.
    EXPECT_EQ(ReadBytes(book), bytes);

    const CommandRun nowhere =
        RunTrvx("build-default " + ShellQuoted(documents.File("no/such/folder/b.trvx")));
    EXPECT_NE(nowhere.status, 0);
    EXPECT_NE(nowhere.output.find("cannot build"), std::string::npos) << nowhere.output;
}

TEST(Trvx, WrongUsageShowsHowToCallIt)
{
    // An unknown command gives status 2, apart from the 1 that a refused file gives.
    const CommandRun result = RunTrvx("frobnicate");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("usage: trvx build-default FILE"), std::string::npos) << result.output;
}
