// Tests of the window a chain longer than the ring shows, through the whole viewer: it is centred on
// the current object, a turn moves it by one object loading only the one that enters while every
// model on screen stays, and a full turn round the chain comes back to the start with the
// orientation of an object that left the window and came back. A failure leaves the test's temporary
// documents folder only.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/chain_preparation.h"
#include "scene/chain_state.h"
#include "scene/view_panels.h"

#include "book/book_grid.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"
#include "tests/support/scene_media.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

constexpr int kChainObjects = 150;
// Frames enough for a spin and the load of one small model, so that a load that never ends fails
// the test instead of holding it.
constexpr int kMostFrames = 20000;

std::string ModelName(int object)
{
    return "m" + std::to_string(((object % kChainObjects) + kChainObjects) % kChainObjects) + ".x";
}

// The entry `offset` cells right of the front, taken round the ring.
int EntryAt(int offset)
{
    return ((g_nCurrent + offset) % g_nMeshes + g_nMeshes) % g_nMeshes;
}

class ChainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        std::vector<std::string> models;
        for (int i = 0; i < kChainObjects; ++i)
        {
            models.push_back(documents.File("Long/" + ModelName(i)));
            scenetest::WriteCubeModel(models.back());
        }
        const std::string book = documents.File("long.trvx");
        {
            CCarousel carousel;
            scenetest::MakeChainBook(carousel, book, models);
            ASSERT_TRUE(carousel.Close());
        }
        CChainPreparation::SetLoadHook(
            [this](const std::string& path)
            {
                const std::lock_guard<std::mutex> lock(loadsMutex);
                ++loads[path.substr(path.find_last_of('/') + 1)];
            });
        ASSERT_EQ(S_OK, viewer.Start(platform::Utf8ToWide("-width:640 -height:480 " + book).c_str()));
        ASSERT_TRUE(Settle());
    }
    void TearDown() override
    {
        EXPECT_EQ(0, viewer.Exit());
        CChainPreparation::SetLoadHook(nullptr);
    }

    // Renders frames until the spin has played and no model is on its way.
    bool Settle()
    {
        for (int frame = 0; frame < kMostFrames && (g_fSpinLeft != 0.0f || g_nPendingModels > 0); ++frame)
            viewer.Frames(1);
        return g_fSpinLeft == 0.0f && g_nPendingModels == 0;
    }
    void Turn(UINT key)
    {
        viewer.Key(key);
        ASSERT_TRUE(Settle());
    }
    std::map<std::string, int> Loads()
    {
        const std::lock_guard<std::mutex> lock(loadsMutex);
        return loads;
    }
    // Every cell holds the object as many cells from `front` as it is from the front: 49 on the
    // left, 50 on the right, each with its model loaded.
    static void ExpectCentredOn(int front)
    {
        ASSERT_EQ(kMaxChainObjects, g_nMeshes);
        for (int offset = -kWindowObjectsLeft; offset < kMaxChainObjects - kWindowObjectsLeft; ++offset)
        {
            const int entry = EntryAt(offset);
            EXPECT_EQ(platform::Utf8ToWide(ModelName(front + offset)), g_ObjectInfo[entry].strName) << offset;
            EXPECT_NE(nullptr, g_ChainMeshes[static_cast<std::size_t>(entry)].pGeometry) << offset;
        }
        EXPECT_EQ(0, g_nFailedModels);
    }

    // Every entry but `cell` holds the model it held.
    static void ExpectMeshesKeptBut(const std::vector<const void*>& meshes, int cell)
    {
        for (int i = 0; i < g_nMeshes; ++i)
        {
            if (i != cell)
            {
                EXPECT_EQ(meshes[static_cast<std::size_t>(i)],
                          g_ChainMeshes[static_cast<std::size_t>(i)].pGeometry)
                    << i;
            }
        }
    }

    booktest::DocumentsFixture documents;
    std::mutex loadsMutex;
    std::map<std::string, int> loads; // loads begun, by model file name
    ViewerSession viewer;
};

TEST_F(ChainWindow, OpensCentredOnTheCurrentObject)
{
    EXPECT_EQ(kChainObjects, g_nChainLength);
    EXPECT_EQ(u"m0.x", viewer.StaticText(IDC_MESHNAME));
    EXPECT_EQ(u"Showing 100 of 150", viewer.StaticText(IDC_CHAINNOTICE));
    ExpectCentredOn(0);
    EXPECT_EQ(u"m149.x", std::u16string(g_ObjectInfo[EntryAt(-1)].strName)) << "the left neighbour";
    EXPECT_EQ(static_cast<std::size_t>(kMaxChainObjects), Loads().size());
}

TEST_F(ChainWindow, TurnMovesTheWindowByOneLoadingOnlyTheObjectThatEnters)
{
    // From the start either way: both cross where the edge of a window starting at the current
    // object was.
    struct Case
    {
        UINT key;
        int front;    // the object in front after the turn
        int entering; // the object that enters the window
        int leaving;  // the one that leaves it
    };
    for (const Case& turn :
         {Case{VK_LEFT, -1, -50, 50}, Case{VK_RIGHT, 0, 50, -50}, Case{VK_RIGHT, 1, 51, -49}})
    {
        SCOPED_TRACE(turn.front);
        std::vector<const void*> meshes;
        for (const CShadedMesh& mesh : g_ChainMeshes)
            meshes.push_back(mesh.pGeometry);
        const std::map<std::string, int> loadsBefore = Loads();
        const int cell = EntryAt(turn.key == VK_LEFT ? kWindowObjectsLeft + 1 : -kWindowObjectsLeft);
        ASSERT_EQ(platform::Utf8ToWide(ModelName(turn.leaving)), g_ObjectInfo[cell].strName);

        viewer.Key(turn.key);
        ASSERT_NE(0.0f, g_fSpinLeft);
        // During the spin the cell opposite the front changes hands and every other model stays.
        EXPECT_EQ(platform::Utf8ToWide(ModelName(turn.entering)), g_ObjectInfo[cell].strName);
        ExpectMeshesKeptBut(meshes, cell);
        ASSERT_TRUE(Settle());

        ExpectCentredOn(turn.front);
        ExpectMeshesKeptBut(meshes, cell);
        std::map<std::string, int> expectedLoads = loadsBefore;
        ++expectedLoads[ModelName(turn.entering)];
        EXPECT_EQ(expectedLoads, Loads()) << "one model is loaded: the one that entered";
        EXPECT_EQ(platform::Utf8ToWide(ModelName(turn.front)), viewer.StaticText(IDC_MESHNAME));
        EXPECT_EQ(ModelName(turn.front), g_pCarousel->GetName());
        EXPECT_EQ(g_nCurrent, BookGetSlot(g_pCarousel->m_pBook));
    }
}

TEST_F(ChainWindow, FullTurnComesBackToTheStartWithTheOrientationOfAnObjectThatLeftAndCameBack)
{
    const int cx = viewer.Width() / 2, cy = viewer.Height() / 2;
    viewer.Mouse(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
    viewer.Mouse(WM_MOUSEMOVE, cx + 60, cy + 20, MK_LBUTTON);
    viewer.Mouse(WM_LBUTTONUP, cx + 60, cy + 20);
    const auto totalLoads = [this]
    {
        int total = 0;
        for (const auto& [name, count] : Loads())
            total += count;
        return total;
    };
    const int loadsBefore = totalLoads();
    const int startRef = g_ChainRefs[g_nCurrent];
    const D3DXQUATERNION turned = EntryArcBall(g_nCurrent)->qOrient;
    ASSERT_FALSE(turned == D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));

    for (int turn = 1; turn <= kChainObjects; ++turn)
    {
        Turn(VK_RIGHT);
        ASSERT_EQ(platform::Utf8ToWide(ModelName(turn)), viewer.StaticText(IDC_MESHNAME)) << turn;
        if (turn == kChainObjects / 2)
        {
            for (int i = 0; i < g_nMeshes; ++i)
                ASSERT_NE(startRef, g_ChainRefs[i]) << "the first object has left the window";
        }
    }
    EXPECT_EQ("m0.x", g_pCarousel->GetName());
    EXPECT_EQ(startRef, g_ChainRefs[g_nCurrent]);
    ExpectCentredOn(0);
    EXPECT_TRUE(EntryArcBall(g_nCurrent)->qOrient == turned);
    EXPECT_EQ(loadsBefore + kChainObjects, totalLoads()) << "each turn loaded one model";
}

} // namespace
