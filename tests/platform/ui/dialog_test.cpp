// Tests of the on-screen dialogs: which mouse and key messages a dialog's button takes and when it
// raises its clicked event, control look-up by id and type, text changes, registration with the
// resource manager, and drawing into the ImGui frame inside the dialog's rectangle.
#include "platform/ui/dialogs.h"

#include "tests/support/imgui_test_context.h"
#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Drives a dialog with hand-made window messages and looks at two results: whether MsgProc says it
// took the message, and which events reached the callback. RecordEvent appends each event to the
// global g_events, which the fixture empties before every test. The fixture builds one dialog with
// a button and a static; positions sent to it are window positions, so the dialog's own offset
// counts. The remaining tests cover look-up, the link between dialogs and their manager, and the
// vertices that drawing adds to an ImGui draw list.
struct Event
{
    UINT kind;
    int id;
    CDXUTControl* control;
    void* context;
};

// Global because the callback is a plain function with no fixture at hand.
std::vector<Event> g_events;

void RecordEvent(UINT kind, int id, CDXUTControl* control, void* context)
{
    g_events.push_back(Event{kind, id, control, context});
}

// A dialog as the program places its top panel: at (630, 0), 170 by 170, with one button at
// (35, 20), 125 by 42, and a static under it.
class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives each test, so events of an earlier one would otherwise be counted
        // here.
        g_events.clear();
        dialog_.Init(&manager_, true);
        dialog_.SetCallback(RecordEvent, &context_);
        // With the dialog at (630, 0) the button covers x 665 to 789 and y 20 to 61 of the window.
        ASSERT_EQ(S_OK, dialog_.AddButton(1, u"Toggle Fullscreen", 35, 20, 125, 42, 0, false, &button_));
        ASSERT_EQ(S_OK, dialog_.AddStatic(8, u"Mesh Name", 0, 70, 160, 40));
        dialog_.SetLocation(630, 0);
        dialog_.SetSize(170, 170);
    }

    // The default wParam of 0 suits a release, when the left button is no longer among the keys
    // held down.
    bool Send(UINT message, int x, int y, WPARAM wParam = 0)
    {
        return dialog_.MsgProc(nullptr, message, wParam, MAKELPARAM(x, y));
    }

    // Declared before the dialog, so it is destroyed after it and the dialog can still leave its
    // manager.
    CDXUTDialogResourceManager manager_;
    CDXUTDialog dialog_;
    CDXUTButton* button_ = nullptr;
    // Only its address matters: the callback must be handed the same pointer that SetCallback was
    // given.
    int context_ = 0;
};

TEST_F(DialogTest, ClickOnTheButtonIsConsumedAndRaisesItsEvent)
{
    // The manager does not take a press even over a button; the dialog has to be sent the message
    // itself.
    EXPECT_FALSE(manager_.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 40)));
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 700, 40, MK_LBUTTON));
    EXPECT_TRUE(g_events.empty());
    // A move is left to others even while the button is held, and the press survives it.
    EXPECT_FALSE(Send(WM_MOUSEMOVE, 702, 41, MK_LBUTTON));
    EXPECT_TRUE(Send(WM_LBUTTONUP, 702, 41));
    ASSERT_EQ(1u, g_events.size());
    EXPECT_EQ(EVENT_BUTTON_CLICKED, g_events[0].kind);
    EXPECT_EQ(1, g_events[0].id);
    EXPECT_EQ(button_, g_events[0].control);
    EXPECT_EQ(&context_, g_events[0].context);
}

struct ClickCase
{
    const char* name;
    int downX, downY, upX, upY;
    // Whether MsgProc is expected to return true for the press and for the release.
    bool downTaken, upTaken;
    std::size_t events;
};

class DialogClickTest : public DialogTest, public testing::WithParamInterface<ClickCase>
{
};

// A button that took the press also takes the release wherever it happens, but raises its event
// only if the release is over it. A release over the button without a press before it does
// nothing.
TEST_P(DialogClickTest, PressAndReleaseAreTakenOnlyForTheButton)
{
    const ClickCase& c = GetParam();
    EXPECT_EQ(c.downTaken, Send(WM_LBUTTONDOWN, c.downX, c.downY, MK_LBUTTON));
    EXPECT_EQ(c.upTaken, Send(WM_LBUTTONUP, c.upX, c.upY));
    EXPECT_EQ(c.events, g_events.size());
}

// The first case presses the button's first pixel and releases on its last: 665 + 125 - 1 = 789
// and 20 + 42 - 1 = 61. Column 664 and row 62 are the nearest ones outside. The point (40, 30)
// would hit the button only if its place were not shifted by the dialog's.
INSTANTIATE_TEST_SUITE_P(Places, DialogClickTest,
                         testing::Values(ClickCase{"OnTheButton", 665, 20, 789, 61, true, true, 1},
                                         ClickCase{"ReleasedOffTheButton", 700, 40, 100, 300, true, true, 0},
                                         ClickCase{"PressedOffTheButton", 100, 300, 700, 40, false, false, 0},
                                         ClickCase{"JustLeftOfTheButton", 664, 40, 664, 40, false, false, 0},
                                         ClickCase{"JustBelowTheButton", 700, 62, 700, 62, false, false, 0},
                                         ClickCase{"OnTheStatic", 700, 90, 700, 90, false, false, 0},
                                         ClickCase{"InsideTheDialogButOnNoControl", 640, 150, 640, 150, false,
                                                   false, 0},
                                         ClickCase{"WhereTheButtonWouldBeWithoutTheDialogOffset", 40, 30, 40,
                                                   30, false, false, 0}),
                         [](const testing::TestParamInfo<ClickCase>& caseInfo)
                         { return caseInfo.param.name; });

// Windows sends a double-click message in place of the second press, so a button that ignored it
// would lose every other click of a fast series.
TEST_F(DialogTest, DoubleClickPressesTheButtonLikeAPress)
{
    EXPECT_TRUE(Send(WM_LBUTTONDBLCLK, 700, 40, MK_LBUTTON));
    EXPECT_TRUE(Send(WM_LBUTTONUP, 700, 40));
    EXPECT_EQ(1u, g_events.size());
}

TEST_F(DialogTest, HiddenOrDisabledButtonTakesNothing)
{
    button_->SetEnabled(false);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 700, 40, MK_LBUTTON));
    EXPECT_FALSE(Send(WM_LBUTTONUP, 700, 40));
    // Enabled again first, so that the refusals below can come only from the hidden dialog.
    button_->SetEnabled(true);
    dialog_.SetVisible(false);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 700, 40, MK_LBUTTON));
    EXPECT_FALSE(Send(WM_LBUTTONUP, 700, 40));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(DialogTest, HotKeyClicksTheButtonOnRelease)
{
    EXPECT_FALSE(dialog_.MsgProc(nullptr, WM_KEYDOWN, 'F', 0));
    // Letter keys arrive as the code of the capital letter. The key was refused before this call
    // and is taken after it, with the event raised only when the key comes up.
    button_->SetHotkey('F');
    EXPECT_TRUE(dialog_.MsgProc(nullptr, WM_KEYDOWN, 'F', 0));
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(dialog_.MsgProc(nullptr, WM_KEYUP, 'F', 0));
    EXPECT_EQ(1u, g_events.size());
    EXPECT_FALSE(dialog_.MsgProc(nullptr, WM_KEYUP, 'G', 0));
}

TEST_F(DialogTest, ControlsAreFoundByIdAndType)
{
    EXPECT_EQ(button_, dialog_.GetControl(1, DXUT_CONTROL_BUTTON));
    EXPECT_EQ(button_, dialog_.GetButton(1));
    // The id exists but belongs to a button, so asking for it as a static finds nothing.
    EXPECT_EQ(nullptr, dialog_.GetControl(1, DXUT_CONTROL_STATIC));
    EXPECT_EQ(nullptr, dialog_.GetStatic(1));
    ASSERT_NE(nullptr, dialog_.GetStatic(8));
    EXPECT_EQ(DXUT_CONTROL_STATIC, dialog_.GetControl(8)->GetType());
    EXPECT_EQ(nullptr, dialog_.GetControl(9));
    // An id already in use is refused, which keeps look-up by id unambiguous.
    EXPECT_EQ(E_INVALIDARG, dialog_.AddStatic(8, u"again", 0, 0, 10, 10));

    EXPECT_EQ(S_OK, dialog_.GetStatic(8)->SetText(u"Number of materials: 3"));
    EXPECT_EQ(std::u16string(u"Number of materials: 3"), std::u16string(dialog_.GetStatic(8)->GetText()));
    // A null text empties the control, and GetText still returns a string that can be read.
    EXPECT_EQ(S_OK, dialog_.GetStatic(8)->SetText(nullptr));
    EXPECT_EQ(std::u16string(), std::u16string(dialog_.GetStatic(8)->GetText()));
}

TEST_F(DialogTest, DialogsRegisterWithTheirManagerAndLeaveIt)
{
    ASSERT_EQ(1u, manager_.GetDialogs().size());
    {
        CDXUTDialog second;
        second.Init(&manager_, true);
        CDXUTDialog unregistered;
        unregistered.Init(&manager_, false);
        // Only dialogs initialised with true are listed, in the order in which they registered.
        EXPECT_EQ((std::vector<CDXUTDialog*>{&dialog_, &second}), manager_.GetDialogs());
    }
    // The second dialog left the list when it was destroyed at the end of the block.
    EXPECT_EQ(1u, manager_.GetDialogs().size());
    {
        auto earlyManager = std::make_unique<CDXUTDialogResourceManager>();
        CDXUTDialog outliving;
        outliving.Init(earlyManager.get(), true);
        // The manager goes first here. It must clear the dialog's pointer, or the dialog's
        // destructor would later reach into freed memory.
        earlyManager.reset();
        EXPECT_EQ(nullptr, outliving.GetManager());
    }
}

TEST_F(DialogTest, RenderingNeedsAFrameAndStaysInsideTheDialog)
{
    // No ImGui context has been made yet, so drawing is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, dialog_.OnRender(0.016f));

    testing_support::ImGuiTestContext ui(800.0f, 600.0f);
    ui.BeginFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // The list may already hold vertices, so only those added from this index on are checked.
    const int before = list->VtxBuffer.Size;
    ASSERT_EQ(S_OK, dialog_.OnRender(0.016f));
    ASSERT_GT(list->VtxBuffer.Size, before);
    for (int i = before; i < list->VtxBuffer.Size; ++i)
    {
        const ImVec2 p = list->VtxBuffer[i].pos;
        // The dialog spans x 630 to 800 and y 0 to 170; one pixel more on each side leaves room
        // for smoothed edges.
        EXPECT_GE(p.x, 629.0f);
        EXPECT_LE(p.x, 801.0f);
        EXPECT_GE(p.y, -1.0f);
        EXPECT_LE(p.y, 171.0f);
    }
    const int drawn = list->VtxBuffer.Size;
    dialog_.SetVisible(false);
    // Drawing a hidden dialog succeeds but adds no vertices.
    ASSERT_EQ(S_OK, dialog_.OnRender(0.016f));
    EXPECT_EQ(drawn, list->VtxBuffer.Size);
    ui.EndFrame();
}

} // namespace
