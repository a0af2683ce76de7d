// Tests of start-up and shut-down: the first run builds the default book and leaves exactly the
// default grid in its file, a second run opens the book where the first left it, a default book
// that can be neither opened nor built leaves an empty ring and the file untouched, and the first
// object list starts at the book's current object, fits its table and leaves the book where it was.
#include "viewer_media.h"
#include "viewer_session.h"

#include "app/app_globals.h"
#include "app/app_startup.h"
#include "app/viveruzi_main.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/win_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace apptest;

namespace
{

const booktest::StoredGrid kGoldenGrid = {
    {0, 0, 24, 1, 0, 25, 16, 16},
    {{0, 7, 1, 21, 8, 0},      {1, 0, 2, 1, 1, 1},       {2, 1, 3, 2, 2, 2},       {3, 2, 4, 3, 3, 3},
     {4, 3, 5, 4, 4, 4},       {5, 4, 6, 5, 5, 5},       {6, 5, 7, 6, 6, 6},       {7, 6, 0, 7, 7, 7},
     {8, 20, 9, 0, 21, 20},    {9, 8, 10, 9, 9, 8},      {10, 9, 11, 10, 10, 9},   {11, 10, 12, 11, 11, 10},
     {12, 11, 13, 12, 12, 11}, {13, 12, 14, 13, 13, 12}, {14, 13, 15, 14, 14, 13}, {15, 14, 16, 15, 15, 14},
     {16, 15, 17, 16, 16, 15}, {17, 16, 18, 17, 17, 16}, {18, 17, 19, 18, 18, 17}, {19, 18, 20, 19, 19, 18},
     {20, 19, 8, 20, 20, 19},  {21, 23, 22, 8, 0, 23},   {22, 21, 23, 22, 22, 21}, {23, 22, 21, 23, 23, 22}}};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override { WriteSampleMedia(documents.programFolder()); }

    booktest::DocumentsFixture documents;
};

} // namespace

TEST_F(StartupTest, FirstRunBuildsTheDefaultBookAndExitLeavesExactlyTheDefaultGrid)
{
    ASSERT_FALSE(std::filesystem::exists(documents.defaultBook()));
    {
        ViewerSession run; // scripted boxes and choosers, and the clean-up afterwards
        platform::SetProgramCommandLine(u"-width:320 -height:240 -quitafterframe:3");
        std::u16string commandLine = platform::ProgramCommandLine();
        EXPECT_EQ(0, wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT));
        EXPECT_EQ(nullptr, g_pCarousel);
        EXPECT_EQ(8, g_nMeshes);
        EXPECT_TRUE(run.boxes.empty());
    }
    EXPECT_EQ(kGoldenGrid, booktest::ReadStoredGrid(documents.defaultBook()));
}

TEST_F(StartupTest, SecondRunOpensTheBookWhereTheFirstLeftIt)
{
    {
        ViewerSession first;
        ASSERT_EQ(S_OK, first.Start());
        first.Frames(1);
        EXPECT_EQ(u"airplane.x", first.StaticText(8));
        first.Key(VK_RIGHT);
        first.Frames(12);
        EXPECT_EQ(0, first.Exit());
    }
    ViewerSession second;
    ASSERT_EQ(S_OK, second.Start());
    second.Frames(1);
    // A rebuilt book would show its first object, the airplane, in front.
    EXPECT_EQ(u"sphere0.x", second.StaticText(8));
    EXPECT_EQ(8, g_nMeshes);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(0, second.Exit());
}

TEST_F(StartupTest, DefaultFileThatIsNoBookLeavesAnEmptyRingAndIsNotReplaced)
{
    booktest::WriteBytes(documents.defaultBook(), "not a book");
    {
        ViewerSession run;
        ASSERT_EQ(S_OK, run.Start());
        run.Frames(2);
        EXPECT_EQ(nullptr, g_pCarousel->m_pBook);
        EXPECT_EQ(0, g_nMeshes);
        EXPECT_TRUE(IsClearColour(run.PixelAt(run.Width() / 2, run.Height() / 2)));
        run.Key(VK_RIGHT);
        EXPECT_EQ(0, g_nCurrent);
        EXPECT_EQ(0, run.Exit());
    }
    EXPECT_EQ("not a book", booktest::ReadBytes(documents.defaultBook()));
}

TEST_F(StartupTest, PreparationListsTheChainFromTheCurrentObjectAndLeavesTheBookOnIt)
{
    for (const int count : {1, 105})
    {
        SCOPED_TRACE(count);
        std::filesystem::remove(documents.defaultBook());
        {
            ASSERT_EQ(1, BookCreateFile(documents.defaultBook().c_str()));
            CCarousel carousel;
            ASSERT_TRUE(carousel.Open(documents.defaultBook()));
            for (int i = 1; i < count; ++i)
            {
                const std::string model = "/models/obj" + std::to_string(i) + ".x";
                ASSERT_TRUE(carousel.AddContent(model));
                carousel.InsertRight(carousel.m_pBook->nref);
                carousel.AdvanceRef();
            }
            ASSERT_TRUE(carousel.Close());
        }
        const std::u16string current = count == 1 ? u"airplane.x" : u"obj104.x";
        ViewerSession cleanUp;
        PrepareApplication();
        ASSERT_NE(nullptr, g_pCarousel->m_pBook);
        EXPECT_EQ(std::min(count, 100), g_nObjects);
        EXPECT_EQ(current, std::u16string(g_ObjectInfo[0].strName));
        if (count > 1)
        {
            EXPECT_EQ(u"airplane.x", std::u16string(g_ObjectInfo[1].strName));
            EXPECT_EQ(u"/models/obj98.x", std::u16string(g_ObjectInfo[99].strPath));
        }
        EXPECT_EQ(platform::WideToUtf8(current), g_pCarousel->GetName()) << "the book moved";
        EXPECT_EQ(0, BookGetSlot(g_pCarousel->m_pBook));
        StopViewer();
    }
}
