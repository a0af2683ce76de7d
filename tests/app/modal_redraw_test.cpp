// Tests of the main window while a modal dialog runs its own loop: a window event brings a new
// frame, a spin keeps playing, and the user's keys are the dialog's, never the ring's.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/chain_state.h"

#include "tests/support/book_test_support.h"

#include "platform/framework/framework_state.h"
#include "platform/win32/win_user.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace apptest;

namespace
{

class ModalRedraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(2);
    }
    void TearDown() override { EXPECT_EQ(0, viewer.Exit()); }

    // Lets the framework's loop settle so that nothing is due.
    void Settle()
    {
        for (int i = 0; i < 8 && (platform::Framework().framesDue > 0 || g_fSpinLeft != 0.0f); ++i)
            platform::RunLoopIteration();
    }
    // Draws what the start-up's window events still ask for, as a dialog's first turns would.
    void DrainModalFrames()
    {
        for (int i = 0; i < 8; ++i)
        {
            const long long before = FramesRendered();
            platform::RedrawWhileModal();
            if (FramesRendered() == before)
                return;
        }
    }
    long long FramesRendered() const { return platform::Framework().framesRendered; }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

} // namespace

TEST_F(ModalRedraw, AWindowEventBringsAFrameAndAQuietWindowNone)
{
    Settle();
    DrainModalFrames();
    long long before = FramesRendered();
    platform::RedrawWhileModal();
    platform::RedrawWhileModal();
    EXPECT_EQ(before, FramesRendered()) << "nothing changed, nothing drawn";

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ASSERT_EQ(1, SDL_PushEvent(&exposed));
    before = FramesRendered();
    platform::RedrawWhileModal();
    EXPECT_EQ(before + 1, FramesRendered());
}

TEST_F(ModalRedraw, TheSpinKeepsPlayingAndKeysAreLeftToTheDialog)
{
    viewer.Key(VK_RIGHT);
    ASSERT_NE(0.0f, g_fSpinLeft);
    const long long before = FramesRendered();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    key.key.keysym.sym = SDLK_RIGHT;
    key.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ASSERT_EQ(1, SDL_PushEvent(&key));
    for (int i = 0; i < 12; ++i)
        platform::RedrawWhileModal();
    EXPECT_GE(FramesRendered(), before + 10) << "a running spin is drawn on, half a second of frames";
    EXPECT_EQ(0.0f, g_fSpinLeft) << "the spin played to its end";
    Settle();
    EXPECT_EQ(1, g_nCurrent) << "the key pressed in the dialog did not turn the ring";
}
