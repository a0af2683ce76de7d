// Tests of the ring while its models load, through the whole viewer: the window goes on drawing and
// answering keys while a slow model is read, its object stands as a placeholder that says it is
// loading, the panel counts the models on their way, and a turn that moves a long chain's window or
// a chain change stops the loads no longer wanted while the new ring's models arrive.
#include "tests/support/slow_model_load.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"
#include "tests/support/scene_media.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/framework_state.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

// Frames enough for any load of these tests' small models, so that a load that never ends fails
// the test instead of holding it.
constexpr int kMostFrames = 20000;

class LoadingRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        // The ring is shown at once, every model arriving in the frames after.
        SetChainLoadWait(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        EXPECT_EQ(0, viewer.Exit());
        SetChainLoadWait(std::nullopt);
    }

    // Renders frames while `loading` holds; false when it still held after kMostFrames.
    bool FramesWhile(const std::function<bool()>& loading)
    {
        for (int frame = 0; frame < kMostFrames; ++frame)
        {
            if (!loading())
                return true;
            viewer.Frames(1);
        }
        return !loading();
    }
    static std::vector<std::string> EntryPaths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < g_nMeshes; ++i)
            paths.push_back(platform::WideToUtf8(g_ObjectInfo[i].strPath));
        return paths;
    }

    booktest::DocumentsFixture documents;
    // Made before the session and ended after it, which waits for the loads.
    SlowModelLoad slow{"airplane.x"};
    ViewerSession viewer;
};

} // namespace

TEST_F(LoadingRingTest, WindowDrawsAndTurnsWhileAModelLoadsAndItsObjectSaysItIsLoading)
{
    ASSERT_EQ(S_OK, viewer.Start());
    slow.WaitUntilStarted();
    ASSERT_TRUE(FramesWhile([] { return g_nPendingModels > 1; }));
    EXPECT_EQ(8, g_nMeshes) << "every object stands on the ring from the start";
    EXPECT_TRUE(g_ChainPending[0]);
    EXPECT_EQ(u"airplane.x", viewer.StaticText(8));
    EXPECT_EQ(u"Loading ...", viewer.StaticText(9));
    EXPECT_EQ(u"Loading 8 of 8 ...", viewer.StaticText(10));

    // Every frame asks for the next one: the loop draws on without input while the model is read.
    platform::FrameworkState& loop = platform::Framework();
    const long long drawnBefore = loop.framesRendered;
    for (int i = 0; i < 30; ++i)
    {
        loop.framesDue = 0;
        viewer.Frames(1);
        EXPECT_EQ(1, loop.framesDue) << i;
    }
    EXPECT_EQ(drawnBefore + 30, loop.framesRendered);
    EXPECT_EQ(1, g_nPendingModels);

    // The ring turns away from the object still loading and back to it.
    viewer.Key(VK_RIGHT);
    EXPECT_EQ(1, g_nCurrent);
    EXPECT_NE(0.0f, g_fSpinLeft);
    EXPECT_EQ(u"sphere0.x", viewer.StaticText(8));
    EXPECT_EQ(u"Number of materials: 1", viewer.StaticText(9));
    viewer.Frames(12);
    EXPECT_EQ(0.0f, g_fSpinLeft) << "the turn played while the model loads";
    viewer.Key(VK_LEFT);
    viewer.Frames(12);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(u"Loading ...", viewer.StaticText(9));
    EXPECT_EQ(1, g_nPendingModels);

    slow.Release();
    EXPECT_FALSE(slow.WaitUntilEnded());
    ASSERT_TRUE(FramesWhile([] { return g_nPendingModels > 0; }));
    EXPECT_EQ(u"Number of materials: 1", viewer.StaticText(9));
    EXPECT_EQ(u"", viewer.StaticText(10));
    EXPECT_EQ(0, g_nFailedModels);
    EXPECT_NE(nullptr, g_ChainMeshes[0].pGeometry);
    // With every model there, a frame asks for no other: the loop may rest.
    loop.framesDue = 0;
    viewer.Frames(1);
    EXPECT_EQ(0, loop.framesDue);
}

TEST_F(LoadingRingTest, ChainChangeStopsTheLoadsOfTheChainLeftAndLoadsTheNewOne)
{
    ASSERT_EQ(S_OK, viewer.Start());
    slow.WaitUntilStarted();
    const std::vector<std::string> firstChain = EntryPaths();

    viewer.Key(VK_DOWN);
    EXPECT_TRUE(slow.WaitUntilEnded()) << "the load of the chain left was stopped";
    ASSERT_TRUE(FramesWhile([] { return g_nPendingModels > 0; }));
    EXPECT_NE(firstChain, EntryPaths());
    EXPECT_EQ(0, g_nFailedModels);
    for (int i = 0; i < g_nMeshes; ++i)
        EXPECT_NE(nullptr, g_ChainMeshes[static_cast<std::size_t>(i)].pGeometry) << i;
}

TEST_F(LoadingRingTest, TurnAcrossTheWindowEdgeStopsTheLoadOfTheObjectThatLeftTheRing)
{
    // One chain longer than the ring, the slow model at the window's right edge, in the cell
    // opposite the front.
    const std::string cube = documents.File("models/cube.x");
    scenetest::WriteCubeModel(cube);
    std::vector<std::string> models(kMaxChainObjects + 1, cube);
    const int edge = kMaxChainObjects - 1 - kWindowObjectsLeft;
    models[static_cast<std::size_t>(edge)] = documents.programFolder() + "/Airplane/airplane.x";
    const std::string book = documents.File("long.trvx");
    {
        CCarousel carousel;
        scenetest::MakeChainBook(carousel, book, models);
        ASSERT_TRUE(carousel.Close());
    }
    ASSERT_EQ(S_OK, viewer.Start(platform::Utf8ToWide("-width:640 -height:480 " + book).c_str()));
    slow.WaitUntilStarted();
    ASSERT_TRUE(FramesWhile([] { return g_nPendingModels > 1; }));
    ASSERT_EQ(kMaxChainObjects, g_nMeshes);
    ASSERT_EQ(0, g_nCurrent);
    EXPECT_TRUE(g_ChainPending[edge]);

    // The object beyond the window's left edge comes in; the slow model's object leaves it.
    viewer.Key(VK_LEFT);
    EXPECT_NE(0.0f, g_fSpinLeft) << "the ring turns";
    EXPECT_TRUE(slow.WaitUntilEnded()) << "the load no longer wanted was stopped";
    ASSERT_TRUE(FramesWhile([] { return g_nPendingModels > 0; }));
    EXPECT_EQ(std::vector<std::string>(kMaxChainObjects, cube), EntryPaths());
    EXPECT_EQ(0, g_nFailedModels);
    EXPECT_EQ(u"Showing 100 of 101", viewer.StaticText(10));
}
