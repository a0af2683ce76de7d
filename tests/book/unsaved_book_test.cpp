// Tests of the unsaved book, which lives in memory: its chains as given, changes that count as
// changes (a turn does not), Save refused until Save As gives it a file, which is then an ordinary
// book, and the models it cannot hold refused with no book left open.
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace booktest;

namespace
{

using Chains = std::vector<std::vector<std::string>>;

// The content paths of each chain from the current one, in the order Add to Next Chain places
// chains, each from its current cell rightwards (the ring's "next" order, the Right key's).
Chains PathsByChain(CCarousel& carousel)
{
    Chains chains;
    const int start = carousel.GetRef();
    do
    {
        std::vector<std::string>& chain = chains.emplace_back();
        for (int i = 0; i < carousel.GetChainCount(); ++i)
        {
            carousel.ReadContent();
            chain.push_back(carousel.GetPath());
            carousel.MoveRight();
        }
        carousel.MoveUp();
    } while (carousel.GetRef() != start && chains.size() < 10);
    return chains;
}

} // namespace

TEST(UnsavedBook, HoldsTheChainsInTheirOrderWithTheFirstModelCurrentAndNoFile)
{
    const Chains chains = {
        {"/m/teapot.x", "/m/arrow.x", "/m/knot.x"}, {}, {"/s/a.glb"}, {"/s/b.obj", "/s/c.gltf"}};
    CCarousel carousel;
    ASSERT_TRUE(carousel.OpenUnsaved(chains));
    EXPECT_TRUE(carousel.IsUnsaved());
    EXPECT_FALSE(carousel.HasUnsavedChanges());
    EXPECT_EQ("", carousel.m_strPath);
    EXPECT_EQ("teapot.x", carousel.UnsavedName());
    EXPECT_EQ("teapot.x (not saved)", carousel.ShownName());
    EXPECT_EQ("teapot.x", carousel.GetName());
    EXPECT_EQ(6, carousel.GetCount());
    EXPECT_EQ((Chains{chains[0], chains[2], chains[3]}), PathsByChain(carousel));
}

TEST(UnsavedBook, AnEditIsAChangeToAskAboutAndATurnIsNot)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.OpenUnsaved({{"/m/a.x", "/m/b.x"}}));
    carousel.MoveRight();
    EXPECT_TRUE(carousel.WritePosition());
    EXPECT_FALSE(carousel.HasUnsavedChanges());
    ASSERT_TRUE(carousel.BeginChange());
    carousel.DeleteCurrent();
    ASSERT_TRUE(carousel.EndChange());
    EXPECT_TRUE(carousel.HasUnsavedChanges());
    EXPECT_EQ(1, carousel.GetCount());
    carousel.ForgetUnsavedChanges();
    EXPECT_FALSE(carousel.HasUnsavedChanges());
    EXPECT_TRUE(carousel.IsUnsaved());
}

TEST(UnsavedBook, SaveIsRefusedAndSaveAsMakesItAnOrdinaryBookOfThatFile)
{
    DocumentsFixture documents;
    const std::string path = documents.File("kept.trvx");
    CCarousel carousel;
    ASSERT_TRUE(carousel.OpenUnsaved({{"/m/a.x", "/m/b.x"}, {"/m/c.x"}}));
    ASSERT_TRUE(carousel.BeginChange());
    carousel.ExchangeLeft();
    ASSERT_TRUE(carousel.EndChange());

    EXPECT_FALSE(carousel.Save());
    EXPECT_EQ(platform::FailureKind::NotFound, carousel.m_failure.kind);
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(carousel.SaveAs(path)) << carousel.m_failure.reason;
    EXPECT_FALSE(carousel.IsUnsaved());
    EXPECT_FALSE(carousel.HasUnsavedChanges());
    EXPECT_EQ("", carousel.UnsavedName());
    EXPECT_EQ(path, carousel.ShownName());
    EXPECT_EQ(path, carousel.m_strPath);
    EXPECT_EQ(3u, QueryRows(path, "SELECT ref FROM tb_content").size());
    EXPECT_EQ(3, ReadStoredGrid(path).title.at(2));
    // The file is the book's now: a change reaches it, and the close writes it.
    ASSERT_TRUE(carousel.BeginChange());
    carousel.DeleteCurrent();
    ASSERT_TRUE(carousel.EndChange());
    EXPECT_EQ(2u, QueryRows(path, "SELECT ref FROM tb_content").size());
    EXPECT_TRUE(carousel.Save());
    EXPECT_TRUE(carousel.Close());

    CCarousel reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(2, reopened.GetCount());
}

TEST(UnsavedBook, ModelsItCannotHoldLeaveNoBookOpen)
{
    struct Case
    {
        const char* name;
        Chains chains;
        platform::FailureKind kind;
    };
    const Case cases[] = {
        {"no chains", {}, platform::FailureKind::NotFound},
        {"only empty chains", {{}, {}}, platform::FailureKind::NotFound},
        {"a path over 1023 bytes",
         {{"/m/a.x", "/m/" + std::string(1100, 'n') + ".x"}},
         platform::FailureKind::TooLarge},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCarousel carousel;
        EXPECT_FALSE(carousel.OpenUnsaved(c.chains));
        EXPECT_EQ(nullptr, carousel.m_pBook);
        EXPECT_FALSE(carousel.IsUnsaved());
        EXPECT_EQ(c.kind, carousel.m_failure.kind);
        EXPECT_FALSE(carousel.m_failure.reason.empty());
    }
}

TEST(UnsavedBook, OpeningABookLetsTheUnsavedBookGo)
{
    DocumentsFixture documents;
    const std::string path = documents.File("other.trvx");
    WriteDefaultBook(path);
    const std::string before = ReadBytes(path);
    CCarousel carousel;
    ASSERT_TRUE(carousel.OpenUnsaved({{"/m/a.x"}}));
    ASSERT_TRUE(carousel.Open(path));
    EXPECT_FALSE(carousel.IsUnsaved());
    EXPECT_EQ(path, carousel.m_strPath);
    EXPECT_EQ(24, carousel.GetCount());
    carousel.Discard();
    EXPECT_EQ(before, ReadBytes(path));
}
