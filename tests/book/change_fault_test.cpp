// Tests of a command whose write fails on a failing disk (failing_vfs.h): for every kind of command
// and every write it makes, failed once or from then on, the file must hold what it held before the
// command and the call must say why in SQLite's words. An edit is put back in memory, so that book
// and file agree, and the same command then succeeds; a turn or chain step keeps its move in memory
// for the next write to take along.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"
#include "tests/support/failing_vfs.h"

#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace booktest;

namespace
{
// The file as a reopened book shows it, the first open playing back what a failed rollback left.
struct StoredBook
{
    BookShape shape;
    std::vector<std::vector<std::string>> content;
    bool operator==(const StoredBook&) const = default;
};

void PrintTo(const StoredBook& book, std::ostream* out)
{
    PrintTo(book.shape, out);
    *out << ", " << book.content.size() << " content rows";
}

StoredBook ReadStoredBook(const std::string& path)
{
    Book* book = BookOpen(path.c_str());
    EXPECT_NE(book, nullptr);
    BookDiscard(book);
    return {StoredShape(path), StoredContent(path)};
}
} // namespace

TEST(ChangeFault, EachFailedWriteOfACommandLeavesTheFileAsBeforeAndSaysWhy)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    const std::string bytes = ReadBytes(path);
    const StoredBook before = ReadStoredBook(path);

    FaultVfs vfs;
    for (const BookCommand& command : BookCommands())
    {
        // Of two edits in a row the first one is written before the second can fail.
        if (command.kind == BookCommandKind::TwoEdits)
            continue;
        CCarousel carousel;
        WriteBytes(path, bytes);
        ASSERT_TRUE(carousel.Open(path));
        vfs.Arm(0, false);
        ASSERT_TRUE(command.run(carousel)) << command.name;
        const int writes = vfs.writes();
        const BookShape changed = ShapeOf(carousel.m_pBook);
        carousel.Discard();
        ASSERT_GT(writes, 1) << command.name;

        for (const bool keepFailing : {false, true})
        {
            for (int n = 1; n <= writes; ++n)
            {
                SCOPED_TRACE(std::string(command.name) + (keepFailing ? ", from write " : ", only write ") +
                             std::to_string(n));
                std::filesystem::remove(path + "-journal");
                WriteBytes(path, bytes);
                ASSERT_TRUE(carousel.Open(path));
                vfs.Arm(n, keepFailing);
                carousel.m_failure = {};
                const bool written = command.run(carousel);
                vfs.Disarm();
                EXPECT_FALSE(written);
                if (command.kind == BookCommandKind::Edit)
                {
                    EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
                    EXPECT_EQ("database or disk is full", carousel.m_failure.reason);
                    EXPECT_EQ(ShapeOf(carousel.m_pBook), before.shape) << "the edit is put back in memory";
                }
                else
                    EXPECT_EQ(ShapeOf(carousel.m_pBook), changed) << "the move stays in memory";
                carousel.Discard();
                EXPECT_EQ(ReadStoredBook(path), before);
            }
        }
    }
}

TEST(ChangeFault, AfterAFailedWriteTheNextCommandWritesWhatMemoryHolds)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    FaultVfs vfs;
    for (const BookCommand& failing : BookCommands())
    {
        SCOPED_TRACE(failing.name);
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(path));
        vfs.Arm(1, true);
        EXPECT_FALSE(failing.run(carousel));
        vfs.Disarm();
        // An exchange of objects, then the same command again, now on a disk that works.
        ASSERT_TRUE(carousel.BeginChange());
        carousel.ExchangeLeft();
        ASSERT_TRUE(carousel.EndChange());
        ASSERT_TRUE(failing.run(carousel));
        const BookShape memory = ShapeOf(carousel.m_pBook);
        carousel.Discard();
        EXPECT_EQ(StoredShape(path), memory);
        EXPECT_TRUE(CellsAndContentAgree(path));
    }
}
