// Tests of the file methods of CCarousel: opening while a book is open, saving, saving as another
// or the same file, a book whose file or folder went away while it was open, and the text fields,
// whose setters cut long texts at a character boundary.
#include "tests/support/book_test_support.h"

#include "book/book_store.h"
#include "book/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace booktest;

namespace
{
// Each test starts with two separate default books on disk, neither of them open; the counts
// expected below start from their 24 cells.
class CarouselTest : public ::testing::Test
{
protected:
    CarouselTest()
    {
        WriteDefaultBook(first);
        WriteDefaultBook(second);
    }

    // Members are initialised in the order they are declared, so documents must stay above the two
    // paths, whose initialisers call it.
    DocumentsFixture documents;
    std::string first = documents.File("first.trvx");
    std::string second = documents.File("second.trvx");
};

// True when whole starts with prefix and the cut does not fall inside a character. In UTF-8 a byte
// of the form 10xxxxxx continues a character, so finding one right after the prefix means that a
// character was split.
bool IsUtf8Prefix(const std::string& prefix, const std::string& whole)
{
    // A prefix longer than whole already fails the compare, so the index below stays within the
    // text.
    return whole.compare(0, prefix.size(), prefix) == 0 &&
           (prefix.size() == whole.size() ||
            (static_cast<unsigned char>(whole[prefix.size()]) & 0xC0) != 0x80);
}
} // namespace

TEST_F(CarouselTest, OpeningWhileABookIsOpenWritesTheOpenBookFirst)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(first));
    carousel.InsertDown(carousel.m_pBook->nref);
    carousel.AdvanceRef();
    ASSERT_TRUE(carousel.Open(second));
    EXPECT_EQ(carousel.m_strPath, second);
    // The inserted cell makes 24 + 1 = 25 rows, though Save was not called before the second book
    // was opened.
    EXPECT_EQ(ReadStoredGrid(first).rows.size(), 25u);
    carousel.DeleteCurrent();
    carousel.Save();
    EXPECT_EQ(carousel.GetCount(), 23) << "Save writes the file opened last";
    EXPECT_EQ(ReadStoredGrid(second).rows.size(), 23u);
    EXPECT_EQ(ReadStoredGrid(first).rows.size(), 25u);

    // The failed open must leave pointer, path and count as they were, not just one of them.
    EXPECT_FALSE(carousel.Open(documents.File("missing.trvx")));
    EXPECT_NE(carousel.m_pBook, nullptr) << "a failed open keeps the open book";
    EXPECT_EQ(carousel.m_strPath, second);
    EXPECT_EQ(carousel.GetCount(), 23);
}

TEST_F(CarouselTest, SaveWritesTheBookAndOpensItAgainAtTheSameCell)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(first));
    carousel.MoveUp();
    carousel.MoveRight();
    carousel.Save();
    ASSERT_NE(carousel.m_pBook, nullptr);
    EXPECT_EQ(carousel.GetName(), "car2.x");
    EXPECT_EQ(ReadStoredGrid(first).title[1], 21) << "chain C is written from its new entry node, ref 21";
}

TEST_F(CarouselTest, SaveAsReplacesAnotherFileAndLaterSavesGoThere)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(first));
    carousel.DeleteCurrent();
    carousel.SaveAs(second);
    ASSERT_NE(carousel.m_pBook, nullptr);
    EXPECT_EQ(carousel.m_strPath, second);
    EXPECT_EQ(carousel.GetCount(), 23);
    carousel.DeleteCurrent();
    carousel.Save();
    // The second file had 24 rows of its own; it now holds the first book less two cells. The
    // first file has only the deletion made before SaveAs, hence 23.
    EXPECT_EQ(ReadStoredGrid(second).rows.size(), 22u);
    EXPECT_EQ(ReadStoredGrid(first).rows.size(), 23u);
}

TEST_F(CarouselTest, SaveAsToTheOpenFilesOwnPathKeepsTheFile)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(first));
    carousel.DeleteCurrent();
    carousel.SaveAs(first);
    ASSERT_NE(carousel.m_pBook, nullptr);
    EXPECT_EQ(carousel.GetCount(), 23);
    // The same file spelled differently: the path text no longer matches the open one, yet the
    // file must survive.
    carousel.SaveAs(documents.File("./first.trvx"));
    ASSERT_NE(carousel.m_pBook, nullptr);
    EXPECT_EQ(carousel.GetCount(), 23);
    EXPECT_TRUE(carousel.Close());
    EXPECT_EQ(ReadStoredGrid(first).rows.size(), 23u);
}

TEST_F(CarouselTest, SaveAsWithoutTheOldFileLeavesNoBook)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(first));
    // With the book closed and its file removed, SaveAs has nothing to write, and must not leave
    // an empty copy behind. The next test removes the file while the book is still open, where
    // SaveAs must succeed.
    carousel.Close();
    std::filesystem::remove(first);
    carousel.SaveAs(documents.File("copy.trvx"));
    EXPECT_EQ(carousel.m_pBook, nullptr);
    EXPECT_FALSE(std::filesystem::exists(documents.File("copy.trvx")));
}

TEST_F(CarouselTest, BookWhoseFileOrFolderIsGoneSaysSoInSaveAndSaveAsKeepsTheSession)
{
    for (const bool folderGone : {false, true})
    {
        SCOPED_TRACE(folderGone ? "folder removed" : "file deleted");
        const std::filesystem::path folder = documents.File(folderGone ? "gone folder" : "kept folder");
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "book.trvx").string();
        WriteDefaultBook(path);
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(path));
        carousel.DeleteCurrent();
        if (folderGone)
            std::filesystem::remove_all(folder);
        else
            std::filesystem::remove(path);

        EXPECT_FALSE(carousel.Save());
        EXPECT_EQ(platform::FailureKind::NotFound, carousel.m_failure.kind);
        EXPECT_EQ("the file was moved or deleted", carousel.m_failure.reason);
        ASSERT_NE(carousel.m_pBook, nullptr);

        // Both passes share one documents folder, so each gets its own name and never meets the
        // copy of the other.
        const std::string rescued = documents.File(folderGone ? "rescued2.trvx" : "rescued1.trvx");
        ASSERT_TRUE(carousel.SaveAs(rescued)) << carousel.m_failure.reason;
        EXPECT_EQ(rescued, carousel.m_strPath);
        EXPECT_TRUE(carousel.Close());
        EXPECT_EQ(23u, ReadStoredGrid(rescued).rows.size());
        // The grid and the content rows are stored apart, so a copy with a whole grid could still
        // lack its content; both must show 24 - 1 = 23.
        EXPECT_EQ(23u, QueryRows(rescued, "SELECT ref FROM tb_content").size()) << "content rows came along";
    }
}

TEST_F(CarouselTest, LongNamesAndPathsAreCutAtACharacterBoundary)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(first));
    carousel.MoveRight();
    // Position and token are kept to show that overlong texts leave other fields of the book
    // alone.
    const double position = carousel.m_pBook->position;
    const std::string token = carousel.m_pBook->token;
    // The euro sign takes 3 bytes and a text holds at most 1023. After 1020 letters one sign just
    // fits, giving 1023 bytes; after 1021 or 1022 none fits and the text ends at the letters; 1023
    // letters fill it. Hence the bounds of 1021 and 1023 below.
    for (std::size_t padding : {1020u, 1021u, 1022u, 1023u})
    {
        SCOPED_TRACE(padding);
        const std::string text = std::string(padding, 'a') + "€€ and more";
        carousel.SetName(text);
        carousel.SetPath(text);
        EXPECT_LE(carousel.GetName().size(), 1023u);
        EXPECT_TRUE(IsUtf8Prefix(carousel.GetName(), text));
        EXPECT_GE(carousel.GetName().size(), 1021u);
        EXPECT_EQ(carousel.GetPath(), carousel.GetName());
    }
    EXPECT_EQ(carousel.m_pBook->position, position);
    EXPECT_EQ(carousel.m_pBook->token, token);
    // A short text after a long one must not keep the tail of the old one.
    carousel.SetName("short");
    EXPECT_EQ(carousel.GetName(), "short");
}

TEST_F(CarouselTest, DeleteCurrentOnABookOfOneCellKeepsIt)
{
    const std::string single = documents.File("single.trvx");
    ASSERT_EQ(BookCreateFile(single.c_str()), 1);
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(single));
    carousel.DeleteCurrent();
    EXPECT_EQ(carousel.GetCount(), 1);
    EXPECT_EQ(carousel.GetName(), "airplane.x");
    // The content row must stay as well, or the remaining cell would have no content.
    EXPECT_EQ(QueryRows(single, "SELECT ref FROM tb_content").size(), 1u);
}
