// Tests of input at its seams, end to end through the framework's event handling: the modifier
// that counts is the one at the key event, not the keyboard's state when the message is handled,
// and a tap on Home between two frames brings back exactly the start view.
#include "tests/support/key_events.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/view_panels.h"
#include "scene/chain_state.h"

#include "tests/support/book_test_support.h"

#include "platform/framework/framework_state.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace apptest;

namespace
{

class InputSeams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        EXPECT_EQ(0, viewer.Exit());
    }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

} // namespace

TEST_F(InputSeams, CtrlHeldAtTheKeyEventZoomsEvenWhenReleasedBeforeTheMessageIsHandled)
{
    const float radius = g_ViewCamera.GetRadius();
    PushKeyTap(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL);
    SDL_SetModState(KMOD_NONE); // Ctrl is up again by the time the loop takes the events
    ASSERT_TRUE(platform::RunLoopIteration());
    viewer.Frames(1);
    EXPECT_EQ(0.0f, g_fSpinLeft) << "the ring turned as well";
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_LT(g_ViewCamera.GetRadius(), radius) << "Ctrl+Left zooms in";
}

TEST_F(InputSeams, ArrowWithoutCtrlTurnsEvenWhenCtrlIsDownByTheTimeItIsHandled)
{
    const float radius = g_ViewCamera.GetRadius();
    PushKeyTap(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE);
    SDL_SetModState(KMOD_LCTRL);
    ASSERT_TRUE(platform::RunLoopIteration());
    SDL_SetModState(KMOD_NONE);
    viewer.Frames(11);
    EXPECT_EQ(1, g_nCurrent);
    EXPECT_FLOAT_EQ(radius, g_ViewCamera.GetRadius()) << "no zoom";
}

TEST_F(InputSeams, ATapOnHomeReturnsExactlyToTheStartView)
{
    const D3DXMATRIX start = *g_ViewCamera.GetViewMatrix();
    for (int notch = 0; notch < 3; ++notch)
        viewer.Key(VK_LEFT, true);
    viewer.Frames(1);
    ASSERT_NE(start, *g_ViewCamera.GetViewMatrix());
    viewer.Key(VK_HOME); // down and up before the next frame
    viewer.Frames(1);
    EXPECT_EQ(start, *g_ViewCamera.GetViewMatrix());
    EXPECT_FLOAT_EQ(5.0f, g_ViewCamera.GetRadius());
}
