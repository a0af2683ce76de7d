// Tests of the ring as the user sees and drives it: the first frame's picture, a turn by the arrow
// keys that brings the next object to the front in half a second, chain changes with the up and
// down arrows, keyboard zoom, the help switch, and a drag that turns the front model alone.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/view_panels.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace apptest;

namespace
{

const D3DXVECTOR3 kFrontPlace(0.0f, 0.0f, -3.0f);

bool IsIdentity(const D3DXQUATERNION& q)
{
    return q == D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

class RingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void TearDown() override { EXPECT_EQ(0, viewer.Exit()); }

    Pixel FrontPixel() const
    {
        const auto place = viewer.Project(kFrontPlace);
        return viewer.PixelAt(place[0], place[1]);
    }
    bool FrontShows(const std::string& fileName) const
    {
        const Colour colour = SampleColour(fileName);
        return ShowsColour(FrontPixel(), colour.r, colour.g, colour.b);
    }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

} // namespace

TEST_F(RingTest, FirstFrameShowsTheClearColourAtTheCornersAndTheFrontModelInTheMiddle)
{
    const int w = viewer.Width();
    const int h = viewer.Height();
    for (const auto& corner : {std::array<int, 2>{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_TRUE(IsClearColour(viewer.PixelAt(corner[0], corner[1]))) << corner[0] << ", " << corner[1];
    const auto place = viewer.Project(kFrontPlace);
    EXPECT_EQ(w / 2, place[0]);
    EXPECT_GT(place[1], h / 2);
    EXPECT_LT(place[1], h);
    EXPECT_TRUE(FrontShows("airplane.x"));
    EXPECT_EQ(u"airplane.x", viewer.StaticText(8));
    EXPECT_EQ(u"Number of materials: 1", viewer.StaticText(9));
}

TEST_F(RingTest, RightArrowBringsTheNextObjectToTheFrontInHalfASecondAndIgnoresAPressMeanwhile)
{
    viewer.Key(VK_RIGHT);
    EXPECT_EQ(1, g_nCurrent);
    EXPECT_EQ(u"sphere0.x", viewer.StaticText(8));
    viewer.Frames(1);
    viewer.Key(VK_RIGHT); // the turn is still running: lost, not queued
    viewer.Frames(4);
    EXPECT_NE(0.0f, g_fSpinLeft);
    EXPECT_FALSE(FrontShows("sphere0.x")) << "the ring is still turning";
    viewer.Frames(6); // half a second in all, and a frame to spare for rounding
    EXPECT_EQ(0.0f, g_fSpinLeft);
    EXPECT_EQ(1, g_nCurrent);
    EXPECT_TRUE(FrontShows("sphere0.x"));
    EXPECT_EQ(u"sphere0.x", viewer.StaticText(8));
    EXPECT_EQ("sphere0.x", g_pCarousel->GetName());
    EXPECT_EQ(1, BookGetSlot(g_pCarousel->m_pBook));
}

TEST_F(RingTest, ArrowsWrapAroundTheRingInBothDirections)
{
    SendMessageW(viewer.Window(), WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
    EXPECT_EQ(0.0f, g_fSpinLeft) << "a key-up turned the ring";
    viewer.Key(VK_LEFT);
    viewer.Frames(11);
    EXPECT_EQ(7, g_nCurrent);
    EXPECT_TRUE(FrontShows("ball.x"));
    EXPECT_EQ(u"ball.x", viewer.StaticText(8));
    EXPECT_EQ(7, g_pCarousel->m_pBook->current->ref);
    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_TRUE(FrontShows("airplane.x"));
    EXPECT_EQ(0, g_pCarousel->m_pBook->current->ref);
}

TEST_F(RingTest, UpAndDownArrowsShowTheNeighbouringChains)
{
    struct Case
    {
        UINT key;
        int meshes;
        const char16_t* front;
    };
    // From chain A the up arrow leads to chain B, the down arrow back to A and then on to chain C.
    const Case cases[] = {{VK_UP, 13, u"knot.x"}, {VK_DOWN, 8, u"airplane.x"}, {VK_DOWN, 3, u"cytovirus.x"}};
    for (const Case& step : cases)
    {
        viewer.Key(step.key, step.key == VK_DOWN); // Ctrl changes nothing for these keys
        viewer.Frames(1);
        EXPECT_EQ(step.meshes, g_nMeshes);
        EXPECT_EQ(step.front, viewer.StaticText(8));
        EXPECT_EQ(step.front, std::u16string(g_ObjectInfo[g_nCurrent].strName));
    }
    EXPECT_TRUE(FrontShows("cytovirus.x"));
}

TEST_F(RingTest, ThePanelSaysWhichChainAndWhichObjectIsInFront)
{
    struct Case
    {
        UINT key;
        const char16_t* position;
    };
    // The default book's chains stand in the file as A (8 objects), B (13) and C (3); the up arrow
    // leads from A to B, the down arrow from A to C, and each chain keeps its own object in front.
    // Objects count from the chain's oldest: B and C arrive at the one added to them last.
    const Case cases[] = {
        {0, u"Chain 1 of 3 \u00B7 Object 1 of 8"},       {VK_RIGHT, u"Chain 1 of 3 \u00B7 Object 2 of 8"},
        {VK_LEFT, u"Chain 1 of 3 \u00B7 Object 1 of 8"}, {VK_LEFT, u"Chain 1 of 3 \u00B7 Object 8 of 8"},
        {VK_UP, u"Chain 2 of 3 \u00B7 Object 13 of 13"}, {VK_RIGHT, u"Chain 2 of 3 \u00B7 Object 1 of 13"},
        {VK_DOWN, u"Chain 1 of 3 \u00B7 Object 8 of 8"}, {VK_DOWN, u"Chain 3 of 3 \u00B7 Object 3 of 3"},
        {VK_UP, u"Chain 1 of 3 \u00B7 Object 8 of 8"},   {VK_RIGHT, u"Chain 1 of 3 \u00B7 Object 1 of 8"},
    };
    for (const Case& step : cases)
    {
        if (step.key)
            viewer.Key(step.key);
        viewer.Frames(11);
        EXPECT_EQ(step.position, viewer.StaticText(IDC_CHAINPOSITION)) << platform::WideToUtf8(step.position);
    }
}

TEST(ChainPosition, ALongChainIsCountedWholeBeyondTheWindowOfTheRing)
{
    booktest::DocumentsFixture documents;
    WriteSampleMedia(documents.programFolder());
    // One chain of 131 objects: the new book's own first object, then m0 ... m129 on its right.
    ASSERT_EQ(1, BookCreateFile(documents.defaultBook().c_str()));
    {
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(documents.defaultBook()));
        for (int i = 0; i < 130; ++i)
        {
            const std::string model = documents.programFolder() + "/Long/m" + std::to_string(i) + ".x";
            WriteCubeModel(model, {1.0f, 0.0f, 0.0f});
            ASSERT_TRUE(carousel.AddContent(model));
            carousel.InsertRight(carousel.m_pBook->nref);
            carousel.SetPath(model);
            carousel.AdvanceRef();
        }
        carousel.MoveRight();
        ASSERT_TRUE(carousel.Close());
    }
    ViewerSession viewer;
    ASSERT_EQ(S_OK, viewer.Start());
    viewer.Frames(1);
    ASSERT_EQ(kMaxChainObjects, g_nMeshes) << "the ring shows a window of the chain";
    EXPECT_EQ(u"Chain 1 of 1 \u00B7 Object 1 of 131", viewer.StaticText(IDC_CHAINPOSITION));
    viewer.Key(VK_LEFT);
    viewer.Frames(11);
    EXPECT_EQ(u"Chain 1 of 1 \u00B7 Object 131 of 131", viewer.StaticText(IDC_CHAINPOSITION));
    for (int turn = 0; turn < 106; ++turn)
    {
        viewer.Key(VK_RIGHT);
        viewer.Frames(11);
    }
    EXPECT_EQ(u"Chain 1 of 1 \u00B7 Object 106 of 131", viewer.StaticText(IDC_CHAINPOSITION));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(RingTest, CtrlWithTheArrowsZoomsByATenthWithoutTurningTheRing)
{
    viewer.Key(VK_LEFT, true);
    viewer.Frames(1);
    EXPECT_FLOAT_EQ(4.5f, g_ViewCamera.GetRadius());
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(0.0f, g_fSpinLeft);
    viewer.Key(VK_RIGHT, true);
    viewer.Key(VK_RIGHT, true);
    viewer.Frames(1);
    EXPECT_FLOAT_EQ(4.5f * 1.2f, g_ViewCamera.GetRadius());
    EXPECT_EQ(0, g_nCurrent);
    for (int i = 0; i < 30; ++i)
        viewer.Key(VK_LEFT, true);
    viewer.Frames(1);
    EXPECT_FLOAT_EQ(1.0f, g_ViewCamera.GetRadius()) << "zooming in stops at the distance 1";
}

TEST_F(RingTest, F1TogglesTheHelpText)
{
    EXPECT_FALSE(g_bHelpVisible);
    viewer.Key(VK_F1);
    EXPECT_TRUE(g_bHelpVisible);
    viewer.Frames(1);
    viewer.Key(VK_F1, true);
    EXPECT_FALSE(g_bHelpVisible);
}

TEST_F(RingTest, LeftDragTurnsOnlyTheFrontModelAndItKeepsItsOrientationWhileAway)
{
    const int cx = viewer.Width() / 2;
    const int cy = viewer.Height() / 2;
    viewer.Mouse(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
    viewer.Mouse(WM_MOUSEMOVE, cx + 60, cy + 20, MK_LBUTTON);
    viewer.Mouse(WM_LBUTTONUP, cx + 60, cy + 20);
    viewer.Mouse(WM_MOUSEMOVE, cx + 120, cy, 0); // no button: no turn
    const D3DXQUATERNION turned = EntryArcBall(0)->qOrient;
    EXPECT_FALSE(IsIdentity(turned));
    for (int i = 1; i < g_nObjects; ++i)
        EXPECT_TRUE(IsIdentity(EntryArcBall(i)->qOrient)) << i;

    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    viewer.Mouse(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
    viewer.Mouse(WM_MOUSEMOVE, cx, cy + 40, MK_LBUTTON);
    viewer.Mouse(WM_LBUTTONUP, cx, cy + 40);
    EXPECT_FALSE(IsIdentity(EntryArcBall(1)->qOrient));
    viewer.Key(VK_LEFT);
    viewer.Frames(11);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_TRUE(EntryArcBall(0)->qOrient == turned);
}

TEST_F(RingTest, ToggleFullscreenButtonTakesTheClickAndSwitchesOnlyTheDisplayMode)
{
    // The button stands at (35, 20) in the top panel, which is placed at the top right.
    const int x = viewer.Width() - 170 + 35 + 60;
    const int y = 20 + 20;
    viewer.Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    viewer.Mouse(WM_MOUSEMOVE, x - 30, y + 10, MK_LBUTTON);
    viewer.Mouse(WM_LBUTTONUP, x, y);
    EXPECT_FALSE(DXUTIsWindowed());
    EXPECT_TRUE(IsIdentity(EntryArcBall(0)->qOrient)) << "the click reached the pointer handler";
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(8, g_nMeshes);
    EXPECT_EQ(u"airplane.x", viewer.StaticText(8));
}

TEST_F(RingTest, DoubleClickStartsADragAndAMessageBoxTakingTheCaptureEndsIt)
{
    const int cx = viewer.Width() / 2;
    const int cy = viewer.Height() / 2;
    viewer.Mouse(WM_LBUTTONDBLCLK, cx, cy, MK_LBUTTON);
    EXPECT_TRUE(EntryArcBall(0)->bDragging);
    EXPECT_EQ(viewer.Window(), GetCapture());
    viewer.Command(40054); // the About box
    EXPECT_FALSE(EntryArcBall(0)->bDragging);
    viewer.Mouse(WM_MOUSEMOVE, cx + 80, cy, MK_LBUTTON);
    EXPECT_TRUE(IsIdentity(EntryArcBall(0)->qOrient));
}
