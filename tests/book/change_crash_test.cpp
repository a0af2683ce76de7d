// Tests of a book killed right after a command, or in the middle of its write: for every kind of
// command a child process opens the default book, runs the command and dies at once (SIGKILL, or
// _exit without closing the book), and the book, reopened here, must open whole and hold exactly
// the state after the command: the same grid and content as the command leaves in memory, and no
// cell without its content row nor a content row without its cell. Killed at any write of the
// command, the book opens as it was before the command or after it, never between.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"
#include "tests/support/failing_vfs.h"

#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace booktest;

namespace
{
enum class Death
{
    Killed, // SIGKILL, as kill -9 or a crash does
    Exited, // _exit: no destructor, no close
};

// Runs `command` on the book at `path` in a child that then dies as `death` says. True when the
// child ran the command in full and died so.
bool RunAndDie(const BookCommand& command, const std::string& path, Death death)
{
    int done[2];
    if (::pipe(done) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(done[0]);
        CCarousel carousel;
        const char ran = carousel.Open(path) && command.run(carousel) ? 'y' : 'n';
        if (::write(done[1], &ran, 1) != 1 || ran != 'y')
            ::_exit(1);
        if (death == Death::Killed)
            ::raise(SIGKILL);
        ::_exit(0);
    }
    ::close(done[1]);
    char ran = 'n';
    const bool told = child > 0 && ::read(done[0], &ran, 1) == 1;
    ::close(done[0]);
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !told || ran != 'y')
        return false;
    return death == Death::Killed ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                                  : WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(ChangeCrash, EveryCommandIsInTheFileWholeWhenTheProcessDiesRightAfterIt)
{
    for (const BookCommand& command : BookCommands())
    {
        for (const Death death : {Death::Killed, Death::Exited})
        {
            SCOPED_TRACE(std::string(command.name) + (death == Death::Killed ? ", killed" : ", exited"));
            DocumentsFixture documents;
            const std::string path = documents.File("book.trvx");
            const std::string expectedPath = documents.File("expected.trvx");
            WriteDefaultBook(path);
            WriteBytes(expectedPath, ReadBytes(path));
            const BookShape before = StoredShape(path);

            CCarousel expected;
            ASSERT_TRUE(expected.Open(expectedPath));
            ASSERT_TRUE(command.run(expected));
            const BookShape after = ShapeOf(expected.m_pBook);
            ASSERT_NE(after, before) << "the command changes the book";
            ASSERT_TRUE(expected.Close());

            ASSERT_TRUE(RunAndDie(command, path, death));
            EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << "the command's write was finished";
            EXPECT_EQ(BookExamineFile(path.c_str()).kind, BookFileKind::Book);
            EXPECT_EQ(StoredShape(path), after);
            EXPECT_EQ(StoredContent(path), StoredContent(expectedPath));
            EXPECT_TRUE(CellsAndContentAgree(path));
        }
    }
}

TEST(ChangeCrash, CommandsInARowAreEachInTheFile)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    // Each command finds the file as the one before left it, a freed row taken by the next add.
    for (const BookCommand& command : BookCommands())
    {
        SCOPED_TRACE(command.name);
        ASSERT_TRUE(command.run(carousel));
        EXPECT_EQ(StoredShape(path), ShapeOf(carousel.m_pBook));
        EXPECT_TRUE(CellsAndContentAgree(path));
    }
    carousel.Discard();
}

TEST(ChangeCrash, ACommandKilledAtAnyOfItsWritesOpensAsBeforeItOrAfterIt)
{
    DocumentsFixture documents;
    const std::string path = documents.File("book.trvx");
    WriteDefaultBook(path);
    const std::string bytes = ReadBytes(path);
    const BookShape before = StoredShape(path);
    const auto contentBefore = StoredContent(path);
    FaultVfs vfs;
    for (const BookCommand& command : BookCommands())
    {
        // Of two edits in a row the first may be in the file when the second is cut short.
        if (command.kind == BookCommandKind::TwoEdits)
            continue;
        WriteBytes(path, bytes);
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(path));
        vfs.Arm(0, false);
        ASSERT_TRUE(command.run(carousel)) << command.name;
        const int writes = vfs.writes();
        const BookShape after = ShapeOf(carousel.m_pBook);
        carousel.Discard();
        const auto contentAfter = StoredContent(path);

        for (int n = 1; n <= writes; ++n)
        {
            SCOPED_TRACE(std::string(command.name) + ", killed at write " + std::to_string(n));
            std::filesystem::remove(path + "-journal");
            WriteBytes(path, bytes);
            const pid_t child = ::fork();
            ASSERT_NE(-1, child);
            if (child == 0)
            {
                CCarousel dying;
                if (dying.Open(path))
                {
                    vfs.DieAt(n);
                    command.run(dying);
                }
                ::_exit(1);
            }
            int status = 0;
            ASSERT_EQ(child, ::waitpid(child, &status, 0));
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child died at its write";
            EXPECT_EQ(BookExamineFile(path.c_str()).kind, BookFileKind::Book);
            const BookShape shape = StoredShape(path);
            const auto content = StoredContent(path);
            EXPECT_TRUE((shape == before && content == contentBefore) ||
                        (shape == after && content == contentAfter))
                << ::testing::PrintToString(shape);
            EXPECT_TRUE(CellsAndContentAgree(path));
        }
    }
}
