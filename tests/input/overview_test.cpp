// Tests of the book's overview through the whole viewer on a book of three chains: Tab and the
// View menu show it with the current object marked and every chain's models drawn, each picture kept
// in the desktop's thumbnail cache once and drawn from there afterwards, the arrows and the pointer move the
// mark, Enter or a click makes the marked object current on the ring and in the book's file, and Escape or
// Tab returns to the ring unchanged. A failure leaves the test's temporary documents folder only.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "input/command_ids.h"
#include "scene/chain_state.h"
#include "scene/overview_layout.h"
#include "scene/overview_pictures.h"
#include "platform/graphics/thumbnail_cache.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"
#include "tests/support/png_file.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <string>
#include <vector>

using namespace apptest;

namespace
{

constexpr int kMostFrames = 2000;
const Colour kChainColours[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

class Overview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        const std::vector<std::vector<std::string>> names = {{"a1", "a2", "a3"}, {"b1", "b2"}, {"c1", "c2"}};
        std::vector<std::vector<std::string>> chains;
        // Each chain's cubes have a colour of their own: a picture shows whose model it is.
        for (std::size_t chain = 0; chain < names.size(); ++chain)
        {
            chains.emplace_back();
            for (const std::string& name : names[chain])
            {
                chains.back().push_back(documents.File("Models/" + name + ".x"));
                WriteCubeModel(chains.back().back(), kChainColours[chain]);
            }
        }
        book = documents.File("chains.trvx");
        {
            CCarousel carousel;
            ASSERT_TRUE(carousel.OpenUnsaved(chains));
            ASSERT_TRUE(carousel.SaveAs(book));
            ASSERT_TRUE(carousel.Close());
        }
        ASSERT_EQ(S_OK, viewer.Start(platform::Utf8ToWide("-width:640 -height:480 " + book).c_str()));
        ASSERT_TRUE(Settle());
        startRef = g_pCarousel->GetRef();
    }
    void TearDown() override { EXPECT_EQ(0, viewer.Exit()); }

    bool Settle()
    {
        for (int frame = 0; frame < kMostFrames && (g_fSpinLeft != 0.0f || g_nPendingModels > 0); ++frame)
            viewer.Frames(1);
        viewer.Frames(1);
        return g_fSpinLeft == 0.0f && g_nPendingModels == 0;
    }
    static int RefAt(int row, int column)
    {
        return g_Overview.m_Rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)).ref;
    }
    // A point inside the picture at (row, column), as the overview is scrolled now.
    static std::array<int, 2> PictureCentre(int row, int column)
    {
        int left = 0;
        int top = 0;
        g_Overview.PictureOrigin({row, column}, left, top);
        return {left + kOverviewPictureSide / 2, top + kOverviewPictureSide / 2};
    }
    // Shows the overview and draws until the pictures in sight have their models.
    void ShowOverviewDrawn()
    {
        viewer.Key(VK_TAB);
        viewer.Frames(1);
        for (int frame = 0; frame < kMostFrames && !(ShowsItsChain(1, 1) && ShowsItsChain(2, 1)); ++frame)
            viewer.Frames(1);
    }
    bool ShowsItsChain(int row, int column) const
    {
        const std::array<int, 2> centre = PictureCentre(row, column);
        const Colour& colour = ChainColour(PathAt(row, column));
        return ShowsColour(viewer.PixelAt(centre[0], centre[1]), colour.r, colour.g, colour.b);
    }
    static const std::string& PathAt(int row, int column)
    {
        return g_Overview.m_Rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)).path;
    }
    // The colour of the chain a model file belongs to, by the letter its name starts with.
    static const Colour& ChainColour(const std::string& path)
    {
        return kChainColours[path[path.find_last_of('/') + 1] - 'a'];
    }
    // The ring and the book's file both stand on `ref`, the overview gone.
    void ExpectCurrent(int ref)
    {
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(g_bOverviewShown);
        EXPECT_EQ(ref, g_pCarousel->GetRef());
        EXPECT_EQ(ref, g_ChainRefs[g_nCurrent]);
        EXPECT_EQ(ref, StoredCurrentRef(book));
    }

    booktest::DocumentsFixture documents;
    // The pictures the overview keeps go to a cache of the test's own.
    booktest::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", documents.File("cache")};
    ViewerSession viewer;
    std::string book;
    int startRef = -1;
};

TEST_F(Overview, TabShowsEveryChainWithTheCurrentObjectMarkedAndItsNames)
{
    viewer.Key(VK_TAB);
    viewer.Frames(1);
    ASSERT_TRUE(g_bOverviewShown);
    ASSERT_EQ(3u, g_Overview.m_Rows.size());
    EXPECT_EQ(3u, g_Overview.m_Rows[0].size());
    EXPECT_EQ(2u, g_Overview.m_Rows[1].size());
    EXPECT_EQ(startRef, g_Overview.MarkedPicture()->ref);
    EXPECT_EQ("a1.x", g_Overview.MarkedPicture()->name);

    // The mark's frame is drawn round the marked picture only; the current chain's models are drawn.
    int left = 0;
    int top = 0;
    g_Overview.PictureOrigin({0, 0}, left, top);
    EXPECT_TRUE(ShowsColour(viewer.PixelAt(left - 2, top + 20), 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(ShowsColour(viewer.PixelAt(left + kOverviewPictureSide / 2, top + kOverviewPictureSide / 2),
                            1.0f, 0.0f, 0.0f));
    g_Overview.PictureOrigin({0, 1}, left, top);
    EXPECT_TRUE(IsClearColour(viewer.PixelAt(left - 2, top + 20)));

    viewer.Key(VK_RIGHT);
    viewer.Frames(1);
    EXPECT_TRUE(ShowsColour(viewer.PixelAt(left - 2, top + 20), 1.0f, 1.0f, 0.0f));

    // The other chains' models arrive while the overview goes on drawing, each in its own picture.
    for (int frame = 0; frame < kMostFrames && !(ShowsItsChain(1, 1) && ShowsItsChain(2, 1)); ++frame)
        viewer.Frames(1);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_TRUE(ShowsItsChain(row, column)) << row << "," << column;
    // The arrows moved the mark only: the ring and the book stand where they were.
    EXPECT_EQ(startRef, g_pCarousel->GetRef());
}

TEST_F(Overview, KeepsEachPictureInTheDesktopsCacheOnceDrawsItFromThereAndAgainForAChangedFile)
{
    ShowOverviewDrawn();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const std::string& model = PathAt(row, column);
            const std::optional<std::string> kept = platform::FreshThumbnailPath(model);
            ASSERT_TRUE(kept.has_value()) << model;
            EXPECT_EQ(documents.File("cache") + "/thumbnails/normal",
                      std::filesystem::path(*kept).parent_path());
            // The picture is the model's own as the overview drew it, unscaled.
            const test::RgbaPicture picture = test::ReadPngFile(*kept);
            ASSERT_EQ(platform::kThumbnailSide, picture.width);
            ASSERT_EQ(platform::kThumbnailSide, picture.height);
            const std::uint8_t* centre =
                picture.At(platform::kThumbnailSide / 2, platform::kThumbnailSide / 2);
            const Colour& colour = ChainColour(model);
            EXPECT_TRUE(
                ShowsColour({centre[0], centre[1], centre[2], centre[3]}, colour.r, colour.g, colour.b))
                << model;
        }
    const std::string unchanged = PathAt(1, 0);
    const std::string changed = PathAt(2, 0);
    const auto keptAt = std::filesystem::last_write_time(*platform::ThumbnailCachePath(unchanged));
    viewer.Key(VK_ESCAPE);

    // A fresh picture is left as it is; the picture of a file changed since is made again.
    std::filesystem::last_write_time(changed,
                                     std::filesystem::last_write_time(changed) + std::chrono::seconds(5));
    EXPECT_FALSE(platform::FreshThumbnailPath(changed).has_value());
    std::filesystem::last_write_time(*platform::ThumbnailCachePath(unchanged),
                                     keptAt - std::chrono::seconds(60));
    ShowOverviewDrawn();
    viewer.Frames(1);
    EXPECT_TRUE(platform::FreshThumbnailPath(changed).has_value());
    EXPECT_EQ(keptAt - std::chrono::seconds(60),
              std::filesystem::last_write_time(*platform::ThumbnailCachePath(unchanged)));
    viewer.Key(VK_ESCAPE);

    // A fresh picture in the cache is drawn in place of the model: one of another colour shows so.
    std::vector<std::uint8_t> magenta;
    for (int i = 0; i < platform::kThumbnailSide * platform::kThumbnailSide; ++i)
        magenta.insert(magenta.end(), {255, 0, 255, 255});
    platform::Failure failure;
    ASSERT_TRUE(platform::WriteThumbnail(unchanged, platform::kThumbnailSide, platform::kThumbnailSide,
                                         magenta, failure))
        << failure.reason;
    viewer.Key(VK_TAB);
    viewer.Frames(2);
    const std::array<int, 2> centre = PictureCentre(1, 0);
    EXPECT_TRUE(ShowsColour(viewer.PixelAt(centre[0], centre[1]), 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(nullptr, OverviewPictureModel(RefAt(1, 0)));
}

TEST_F(Overview, ArrowsAndEnterMakeTheMarkedObjectCurrentInTheRingAndTheFile)
{
    viewer.Command(IDM_OVERVIEW);
    ASSERT_TRUE(g_bOverviewShown);
    viewer.Key(VK_DOWN);
    viewer.Key(VK_RIGHT);
    const int chosen = RefAt(1, 1);
    EXPECT_EQ(chosen, g_Overview.MarkedPicture()->ref);
    viewer.Key(VK_RETURN);
    ExpectCurrent(chosen);
}

TEST_F(Overview, AClickOnAPictureMakesItCurrent)
{
    viewer.Key(VK_TAB);
    viewer.Frames(1);
    const int chosen = RefAt(2, 1);
    const std::array<int, 2> point = PictureCentre(2, 1);
    viewer.Mouse(WM_MOUSEMOVE, point[0], point[1]);
    EXPECT_EQ(chosen, g_Overview.MarkedPicture()->ref);
    viewer.Mouse(WM_LBUTTONDOWN, point[0], point[1], MK_LBUTTON);
    viewer.Mouse(WM_LBUTTONUP, point[0], point[1]);
    ExpectCurrent(chosen);
}

TEST_F(Overview, EscapeTabTheMenuAndOtherCommandsReturnToTheRingUnchanged)
{
    for (const UINT key : {VK_ESCAPE, VK_TAB, 0u})
    {
        viewer.Key(VK_TAB);
        ASSERT_TRUE(g_bOverviewShown);
        viewer.Key(VK_DOWN);
        viewer.Key(VK_RIGHT);
        if (key != 0u)
            viewer.Key(key);
        else
            viewer.Command(IDM_OVERVIEW);
        // Escape closed the overview, not the window: the session still draws and exits at the end.
        ExpectCurrent(startRef);
    }
    // Another command, here Undo with nothing to undo, returns to the ring before it runs.
    viewer.Key(VK_TAB);
    viewer.Command(IDM_UNDO);
    EXPECT_FALSE(g_bOverviewShown);
    // Back on the ring the arrows turn it again.
    viewer.Key(VK_RIGHT);
    ASSERT_TRUE(Settle());
    EXPECT_NE(startRef, g_pCarousel->GetRef());
}

} // namespace
