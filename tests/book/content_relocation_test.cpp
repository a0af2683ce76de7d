// Tests of giving objects new model files (CCarousel::RelocateContent, BookSetContentPath): the
// paths change inside one change of the book and reach the file with it, the old paths come back
// for a history to keep, and nothing else of a row or the grid moves; a request the store refuses
// says why, and a write that fails on a failing disk leaves file and memory as they were.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"
#include "tests/support/failing_vfs.h"

#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace booktest;

namespace
{
// The paths of the content rows of `refs` in the file at `path`, in the order of `refs`.
std::vector<std::string> StoredPaths(const std::string& path, const std::vector<int>& refs)
{
    std::vector<std::string> paths;
    for (const int ref : refs)
        for (const auto& row : StoredContent(path))
            if (row.at(0) == std::to_string(ref))
                paths.push_back(row.at(2));
    return paths;
}

class ContentRelocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteDefaultBook(path);
        ASSERT_TRUE(carousel.Open(path));
        // The current object and one of another chain.
        refs = {carousel.GetRef(), 21};
    }

    DocumentsFixture documents;
    std::string path = documents.File("book.trvx");
    CCarousel carousel;
    std::vector<int> refs;
    const std::vector<std::string> newPaths = {"/moved/models/airplane.x", "/moved/models/car2.x"};
};
} // namespace

TEST_F(ContentRelocation, PathsChangeInOneChangeAndTheOldOnesComeBack)
{
    const auto content = StoredContent(path);
    const BookShape shape = ShapeOf(carousel.m_pBook);
    const std::vector<std::string> oldPaths = StoredPaths(path, refs);
    const std::string name = carousel.GetName();

    ASSERT_TRUE(carousel.BeginChange());
    const std::optional<std::vector<std::string>> returned = carousel.RelocateContent(refs, newPaths);
    ASSERT_TRUE(returned);
    EXPECT_EQ(oldPaths, *returned);
    EXPECT_EQ(content, StoredContent(path)) << "nothing reaches the file before the change ends";
    ASSERT_TRUE(carousel.EndChange());
    carousel.ReadContent();
    EXPECT_EQ(newPaths[0], carousel.GetPath());
    EXPECT_EQ(name, carousel.GetName());

    EXPECT_EQ(newPaths, StoredPaths(path, refs));
    EXPECT_EQ(shape, ShapeOf(carousel.m_pBook));
    EXPECT_EQ(shape, StoredShape(path));
    // Every other field and row stays as it was.
    auto expected = content;
    for (auto& row : expected)
        for (std::size_t k = 0; k < refs.size(); ++k)
            if (row.at(0) == std::to_string(refs[k]))
                row[2] = newPaths[k];
    EXPECT_EQ(expected, StoredContent(path));

    // The old paths taken back the same way give the book it was.
    ASSERT_TRUE(carousel.BeginChange());
    EXPECT_EQ(newPaths, carousel.RelocateContent(refs, oldPaths));
    ASSERT_TRUE(carousel.EndChange());
    carousel.Discard();
    EXPECT_EQ(content, StoredContent(path));
}

TEST_F(ContentRelocation, ARequestTheStoreRefusesSaysWhyAndCancelledChangesNothing)
{
    const auto content = StoredContent(path);
    const std::string current = carousel.GetPath();
    struct Refusal
    {
        const char* name;
        bool inChange;
        std::vector<int> refs;
        std::vector<std::string> paths;
        platform::FailureKind kind;
    };
    const std::vector<Refusal> refusals = {
        {"outside a change", false, {refs[0]}, {newPaths[0]}, platform::FailureKind::WriteFailed},
        {"counts that differ", true, refs, {newPaths[0]}, platform::FailureKind::WrongFormat},
        {"a ref without a row", true, {refs[0], 999}, newPaths, platform::FailureKind::NotFound},
        {"a path over 1023 bytes",
         true,
         {refs[0]},
         {"/" + std::string(1023, 'a')},
         platform::FailureKind::TooLarge},
        {"a path with a NUL",
         true,
         {refs[0]},
         {std::string("/a\0b.x", 6)},
         platform::FailureKind::WrongFormat},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        carousel.m_failure = {};
        if (refusal.inChange)
        {
            ASSERT_TRUE(carousel.BeginChange());
        }
        EXPECT_FALSE(carousel.RelocateContent(refusal.refs, refusal.paths));
        EXPECT_EQ(refusal.kind, carousel.m_failure.kind);
        EXPECT_FALSE(carousel.m_failure.reason.empty());
        if (refusal.inChange)
            carousel.CancelChange();
        EXPECT_EQ(current, carousel.GetPath());
        EXPECT_EQ(content, StoredContent(path));
    }
    carousel.Discard();
    EXPECT_EQ(content, StoredContent(path));
}

TEST_F(ContentRelocation, EachFailedWriteLeavesFileAndMemoryAsBefore)
{
    carousel.Discard();
    const std::string bytes = ReadBytes(path);
    const auto content = StoredContent(path);
    const auto relocate = [this](CCarousel& book)
    { return book.BeginChange() && book.RelocateContent(refs, newPaths) && book.EndChange(); };

    FaultVfs vfs;
    ASSERT_TRUE(carousel.Open(path));
    vfs.Arm(0, false);
    ASSERT_TRUE(relocate(carousel));
    const int writes = vfs.writes();
    carousel.Discard();
    ASSERT_GT(writes, 1);
    for (const bool keepFailing : {false, true})
    {
        for (int n = 1; n <= writes; ++n)
        {
            SCOPED_TRACE((keepFailing ? "from write " : "only write ") + std::to_string(n));
            std::filesystem::remove(path + "-journal");
            WriteBytes(path, bytes);
            ASSERT_TRUE(carousel.Open(path));
            const std::string current = carousel.GetPath();
            vfs.Arm(n, keepFailing);
            EXPECT_FALSE(relocate(carousel));
            vfs.Disarm();
            EXPECT_EQ(platform::FailureKind::WriteFailed, carousel.m_failure.kind);
            EXPECT_EQ(current, carousel.GetPath()) << "the current content keeps the path the file holds";
            carousel.Discard();
            // The first open plays back what a failed rollback left.
            Book* reopened = BookOpen(path.c_str());
            ASSERT_NE(nullptr, reopened);
            BookDiscard(reopened);
            EXPECT_EQ(content, StoredContent(path));
        }
    }
}
