// Tests of Pause in the running viewer: a turn under way stands still and the loop rests as for a
// still window, the statistics say "Paused", the arrows leave the ring and its labels as they are,
// and the turn plays to its end once Pause is pressed again.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/chain_state.h"
#include "scene/view_panels.h"

#include "tests/support/book_test_support.h"

#include "platform/framework/framework_state.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <string>

using namespace apptest;

namespace
{

class Pause : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(2);
        platform::Framework().restingWaitLimit = 1;
    }
    void TearDown() override { EXPECT_EQ(0, viewer.Exit()); }

    // Frames drawn by `turns` turns of the framework's loop.
    long long FramesOverTurns(int turns)
    {
        const long long before = platform::Framework().framesRendered;
        for (int i = 0; i < turns; ++i)
            EXPECT_TRUE(platform::RunLoopIteration());
        return platform::Framework().framesRendered - before;
    }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

} // namespace

TEST_F(Pause, ATurnUnderWayWaitsWhileTheLoopRestsAndEndsAfterPause)
{
    viewer.Key(VK_RIGHT);
    const float spinLeft = g_fSpinLeft;
    ASSERT_NE(0.0f, spinLeft);
    const int current = g_nCurrent;
    viewer.Key(VK_PAUSE);
    ASSERT_TRUE(DXUTIsTimePaused());
    FramesOverTurns(5); // the frames due after the key
    const long long rests = platform::Framework().rests;
    EXPECT_EQ(0, FramesOverTurns(10)) << "a paused turn kept the loop drawing";
    EXPECT_GT(platform::Framework().rests, rests);
    EXPECT_EQ(spinLeft, g_fSpinLeft) << "the turn moved while time was paused";
    EXPECT_EQ(0u, std::u16string(DXUTGetFrameStats(true)).find(u"Paused, 640x480 "));

    viewer.Key(VK_PAUSE);
    ASSERT_FALSE(DXUTIsTimePaused());
    EXPECT_GE(FramesOverTurns(30), 10) << "half a second of the turn is drawn";
    EXPECT_EQ(0.0f, g_fSpinLeft) << "the turn played to its end";
    EXPECT_EQ(current, g_nCurrent);
}

TEST_F(Pause, ArrowsLeaveTheRingAndItsLabelsWhilePaused)
{
    const int current = g_nCurrent;
    const std::u16string name = viewer.StaticText(IDC_MESHNAME);
    viewer.Key(VK_PAUSE);
    for (const UINT key : {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN})
    {
        viewer.Key(key);
        EXPECT_EQ(current, g_nCurrent) << "key " << key;
        EXPECT_EQ(0.0f, g_fSpinLeft) << "key " << key;
        EXPECT_EQ(name, viewer.StaticText(IDC_MESHNAME)) << "key " << key;
    }
    viewer.Key(VK_PAUSE);
    viewer.Key(VK_RIGHT);
    EXPECT_NE(current, g_nCurrent) << "after Pause the arrows turn the ring again";
}
