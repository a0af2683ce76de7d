// Tests of what belongs to an object rather than to a place on the ring, end to end: its
// orientation follows it through Delete, Add and chain changes; a drag belongs to the object it
// began on and ends with a turn or a chain change; a chain longer than the ring shows a window
// that turns one cell at a time and says how much of the chain it shows, on a ring grown to fit.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/view_panels.h"
#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <string>

using namespace apptest;

namespace
{

bool IsIdentity(const D3DXQUATERNION& q)
{
    return q == D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

class ObjectOrientation : public ::testing::Test
{
protected:
    void SetUp() override { WriteSampleMedia(documents.programFolder()); }
    void Start()
    {
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    // A drag on the front object from the window's centre.
    void DragFront(int dx, int dy)
    {
        const int cx = viewer.Width() / 2, cy = viewer.Height() / 2;
        viewer.Mouse(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
        viewer.Mouse(WM_MOUSEMOVE, cx + dx, cy + dy, MK_LBUTTON);
        viewer.Mouse(WM_LBUTTONUP, cx + dx, cy + dy);
    }
    void Turn(UINT key)
    {
        viewer.Key(key);
        viewer.Frames(11);
    }
    D3DXQUATERNION FrontOrientation() const { return EntryArcBall(g_nCurrent)->qOrient; }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

TEST_F(ObjectOrientation, FollowsItsObjectThroughDeleteAddAndChainChanges)
{
    Start();
    ASSERT_EQ(u"airplane.x", viewer.StaticText(IDC_MESHNAME));
    DragFront(60, 20);
    const D3DXQUATERNION airplane = FrontOrientation();
    ASSERT_FALSE(IsIdentity(airplane));

    // The object that takes a deleted one's index does not take its orientation.
    Turn(VK_RIGHT);
    ASSERT_EQ(u"sphere0.x", viewer.StaticText(IDC_MESHNAME));
    DragFront(0, 50);
    ASSERT_FALSE(IsIdentity(FrontOrientation()));
    const int index = g_nCurrent;
    viewer.Command(IDM_DELETE_OBJECT);
    viewer.Frames(1);
    ASSERT_EQ(index, g_nCurrent);
    EXPECT_EQ(u"sphere.x", viewer.StaticText(IDC_MESHNAME));
    EXPECT_TRUE(IsIdentity(FrontOrientation()));
    Turn(VK_LEFT);
    ASSERT_EQ(u"airplane.x", viewer.StaticText(IDC_MESHNAME));
    EXPECT_TRUE(FrontOrientation() == airplane);

    // A new object starts at rest, and the airplane keeps its own wherever its index went.
    const std::string added = documents.programFolder() + "/Extra/new.x";
    WriteCubeModel(added, {1.0f, 1.0f, 1.0f});
    viewer.chooser.answers.push_back(platform::Utf8ToWide(added));
    viewer.Command(IDM_ADD_NEXT_OBJECT);
    viewer.Frames(1);
    ASSERT_EQ(8, g_nMeshes);
    const auto entryNamed = [](const std::u16string& name)
    {
        for (int i = 0; i < g_nMeshes; ++i)
            if (name == g_ObjectInfo[i].strName)
                return i;
        return -1;
    };
    ASSERT_NE(-1, entryNamed(u"new.x"));
    EXPECT_TRUE(IsIdentity(EntryArcBall(entryNamed(u"new.x"))->qOrient));
    EXPECT_TRUE(EntryArcBall(entryNamed(u"airplane.x"))->qOrient == airplane);

    // Another chain's objects are at rest, and coming back finds the airplane as it was.
    viewer.Key(VK_DOWN);
    viewer.Frames(1);
    for (int i = 0; i < g_nMeshes; ++i)
        EXPECT_TRUE(IsIdentity(EntryArcBall(i)->qOrient)) << i;
    viewer.Key(VK_UP);
    viewer.Frames(1);
    ASSERT_NE(-1, entryNamed(u"airplane.x"));
    EXPECT_TRUE(EntryArcBall(entryNamed(u"airplane.x"))->qOrient == airplane);
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(ObjectOrientation, ATurnOrAChainChangeDuringADragEndsIt)
{
    Start();
    const int cx = viewer.Width() / 2, cy = viewer.Height() / 2;
    for (const UINT key : {VK_RIGHT, VK_DOWN})
    {
        SCOPED_TRACE(key);
        const int dragged = g_nCurrent;
        const D3DXQUATERNION before = EntryArcBall(dragged)->qOrient;
        const int draggedRef = g_ChainRefs[dragged];
        viewer.Mouse(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
        viewer.Key(key);
        viewer.Frames(11);
        viewer.Mouse(WM_MOUSEMOVE, cx + 80, cy + 30, MK_LBUTTON);
        EXPECT_EQ(nullptr, g_pDragArcBall);
        for (int i = 0; i < g_nMeshes; ++i)
        {
            const ArcBall* arcball = EntryArcBall(i);
            EXPECT_FALSE(arcball->bDragging) << i;
            if (g_ChainRefs[i] != draggedRef)
            {
                EXPECT_TRUE(IsIdentity(arcball->qOrient)) << "a move without a press turned entry " << i;
            }
        }
        EXPECT_TRUE(g_ObjectArcBalls.at(draggedRef).qOrient == before);
        viewer.Mouse(WM_LBUTTONUP, cx + 80, cy + 30);
        EXPECT_EQ(nullptr, GetCapture());
    }
    EXPECT_EQ(0, viewer.Exit());
}

// One chain of a new book's first object and `count` more, each a cube model of its own name
// (mN.x), with the first object current.
void WriteLongChainBook(const std::string& book, const std::string& folder, int count)
{
    ASSERT_EQ(1, BookCreateFile(book.c_str()));
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(book));
    for (int i = 0; i < count; ++i)
    {
        const std::string model = folder + "/m" + std::to_string(i) + ".x";
        WriteCubeModel(model, {1.0f, 0.0f, 0.0f});
        ASSERT_TRUE(carousel.AddContent(model));
        carousel.InsertRight(carousel.m_pBook->nref);
        carousel.SetPath(model);
        carousel.SetName("m" + std::to_string(i) + ".x");
        carousel.AdvanceRef();
    }
    carousel.MoveRight(); // back round to the new book's own first object
    ASSERT_TRUE(carousel.Close());
}

TEST_F(ObjectOrientation, LongChainShowsAWindowThatTurnsOneCellAtATimeOnAGrownRing)
{
    WriteLongChainBook(documents.defaultBook(), documents.programFolder() + "/Long", 150);
    Start();
    ASSERT_EQ(100, g_nMeshes);
    EXPECT_EQ(151, g_nChainLength);
    const std::u16string first = viewer.StaticText(IDC_MESHNAME);
    EXPECT_EQ(u"Showing 100 of 151", viewer.StaticText(IDC_CHAINNOTICE));
    EXPECT_GT(g_fRingRadius, 3.0f);

    // Left of the first object is m149, outside the window: the window comes round to it.
    Turn(VK_LEFT);
    EXPECT_EQ(u"m149.x", viewer.StaticText(IDC_MESHNAME));
    EXPECT_EQ("m149.x", g_pCarousel->GetName());
    Turn(VK_RIGHT);
    EXPECT_EQ(first, viewer.StaticText(IDC_MESHNAME));
    for (int turn = 0; turn < 120; ++turn)
    {
        viewer.Key(VK_RIGHT);
        viewer.Frames(11);
        ASSERT_EQ(platform::Utf8ToWide("m" + std::to_string(turn) + ".x"), viewer.StaticText(IDC_MESHNAME))
            << turn;
        ASSERT_EQ("m" + std::to_string(turn) + ".x", g_pCarousel->GetName());
        ASSERT_EQ(g_nCurrent, BookGetSlot(g_pCarousel->m_pBook));
    }
    EXPECT_EQ(0, viewer.Exit());
}

} // namespace
