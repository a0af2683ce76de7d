// Tests of books that another process left half-written or holds locked: a journal left by a
// writer that died mid-transaction is played back before the book is judged, so the book opens
// whole with what it held before the dead write; a book another process holds is busy, never
// damaged, and is left as it was; a journal this user may not play back is told as such.
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace booktest;

namespace
{

using ContentRows = std::vector<std::vector<std::string>>;

ContentRows AllContent(const std::string& path)
{
    return QueryRows(path, "SELECT ref, name, path, token FROM tb_content ORDER BY ref");
}

// The ways a book is opened: the examination alone, the store, and the carousel (Open, Recent Books).
enum class OpenWay
{
    Examine,
    Open,
    CarouselOpen,
};

class InterruptedWriteTest : public ::testing::TestWithParam<OpenWay>
{
protected:
    TempFolder folder;
};

TEST_P(InterruptedWriteTest, IsRolledBackAndTheBookOpensWithWhatItHeldBefore)
{
    const std::string book = folder.File("book.trvx");
    WriteDefaultBook(book);
    const StoredGrid grid = ReadStoredGrid(book);
    const ContentRows content = AllContent(book);
    LeaveInterruptedWrite(book);

    switch (GetParam())
    {
    case OpenWay::Examine:
    {
        const BookFileReport report = BookExamineFile(book.c_str());
        EXPECT_EQ(BookFileKind::Book, report.kind) << report.reason;
        break;
    }
    case OpenWay::Open:
    {
        platform::Failure failure;
        Book* opened = BookOpen(book.c_str(), &failure);
        ASSERT_NE(nullptr, opened) << failure.reason;
        EXPECT_EQ(static_cast<int>(grid.rows.size()), BookCount(opened));
        BookDiscard(opened);
        break;
    }
    case OpenWay::CarouselOpen:
    {
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(book)) << carousel.m_failure.reason;
        EXPECT_FALSE(carousel.m_bReadOnly);
        EXPECT_EQ(static_cast<int>(grid.rows.size()), carousel.GetCount());
        EXPECT_TRUE(carousel.Close());
        break;
    }
    }
    EXPECT_FALSE(std::filesystem::exists(book + "-journal"));
    EXPECT_EQ(grid, ReadStoredGrid(book));
    EXPECT_EQ(content, AllContent(book));
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptedWriteTest,
                         ::testing::Values(OpenWay::Examine, OpenWay::Open, OpenWay::CarouselOpen),
                         [](const ::testing::TestParamInfo<OpenWay>& param)
                         {
                             switch (param.param)
                             {
                             case OpenWay::Examine:
                                 return std::string("Examine");
                             case OpenWay::Open:
                                 return std::string("Open");
                             case OpenWay::CarouselOpen:
                                 return std::string("CarouselOpen");
                             }
                             return std::string("Unknown");
                         });

// The kind the examination gives `path`, seen as a user who may not write it: root reads it as
// nobody (its folder opened to all for that), anyone else as themselves.
BookFileKind KindForAUserWhoMayNotWrite(const std::string& path, const std::filesystem::path& folder)
{
    if (::geteuid() != 0)
        return BookExamineFile(path.c_str()).kind;
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const pid_t child = ::fork();
    if (child == 0)
    {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(100);
        ::_exit(static_cast<int>(BookExamineFile(path.c_str()).kind));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 100)
    {
        ADD_FAILURE() << "could not examine the book as another user";
        return BookFileKind::Book;
    }
    return static_cast<BookFileKind>(WEXITSTATUS(status));
}

TEST(InterruptedWrite, OnAFileThisUserMayNotWriteIsToldAsSuchAndLeftAsItWas)
{
    TempFolder folder;
    const std::string book = folder.File("book.trvx");
    WriteDefaultBook(book);
    LeaveInterruptedWrite(book);
    std::filesystem::permissions(book, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::string bytes = ReadBytes(book);
    const std::string journal = ReadBytes(book + "-journal");

    EXPECT_EQ(BookFileKind::Interrupted, KindForAUserWhoMayNotWrite(book, folder.path()));
    EXPECT_EQ(bytes, ReadBytes(book));
    EXPECT_EQ(journal, ReadBytes(book + "-journal"));
}

TEST(LockedBook, IsBusyNotDamagedLeftAsItWasAndOpensOnceTheLockIsGone)
{
    TempFolder folder;
    const std::string book = folder.File("book.trvx");
    WriteDefaultBook(book);
    const std::string bytes = ReadBytes(book);
    {
        LockingProcess other(book);
        ASSERT_TRUE(other.locked());

        const BookFileReport report = BookExamineFile(book.c_str());
        EXPECT_EQ(BookFileKind::Busy, report.kind) << report.reason;
        EXPECT_NE(std::string::npos, report.reason.find("another program")) << report.reason;
        platform::Failure failure;
        EXPECT_EQ(nullptr, BookOpen(book.c_str(), &failure));
        EXPECT_EQ(platform::FailureKind::Busy, failure.kind) << failure.reason;
        CCarousel carousel;
        EXPECT_FALSE(carousel.Open(book));
        EXPECT_EQ(platform::FailureKind::Busy, carousel.m_failure.kind) << carousel.m_failure.reason;
        EXPECT_EQ(bytes, ReadBytes(book));
    }
    EXPECT_EQ(BookFileKind::Book, BookExamineFile(book.c_str()).kind);
}

} // namespace
