// Tests of the dialogs on a headless GL context: the resource manager's font follows the device
// events and counts as a device object, and a dialog draws its button and text inside its own
// rectangle of the back buffer and nothing elsewhere.
#include "platform/ui/dialogs.h"

#include "tests/support/imgui_gl_test.h"

#include <gtest/gtest.h>

namespace
{

using DialogRenderTest = testing_support::ImGuiGLTest;

TEST_F(DialogRenderTest, ManagerFontFollowsTheDeviceAndFitsTheProgramsButton)
{
    const ULONG before = platform::CountLiveDeviceObjects(gl_.Device());
    CDXUTDialogResourceManager manager;
    ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(gl_.Device()));
    ASSERT_NE(nullptr, manager.GetFont());
    EXPECT_EQ(before + 1, platform::CountLiveDeviceObjects(gl_.Device()));
    RECT text{0, 0, 0, 0};
    manager.GetFont()->DrawTextW(nullptr, u"Toggle Fullscreen", -1, &text, DT_CALCRECT | DT_SINGLELINE, 0);
    EXPECT_LE(text.right, 125 - 8) << "the button is 125 pixels wide";
    EXPECT_EQ(S_OK, manager.OnD3D9ResetDevice());
    manager.OnD3D9LostDevice();
    manager.OnD3D9DestroyDevice();
    EXPECT_EQ(nullptr, manager.GetFont());
    EXPECT_EQ(before, platform::CountLiveDeviceObjects(gl_.Device()));
}

TEST_F(DialogRenderTest, ButtonAndTextAreDrawnInsideTheDialogOnly)
{
    CDXUTDialogResourceManager manager;
    ASSERT_EQ(S_OK, manager.OnD3D9CreateDevice(gl_.Device()));
    CDXUTDialog dialog;
    dialog.Init(&manager);
    ASSERT_EQ(S_OK, dialog.AddButton(1, u"Toggle Fullscreen", 5, 5, 125, 42));
    dialog.SetLocation(100, 10);
    dialog.SetSize(140, 60);

    BeginFrame();
    ASSERT_EQ(S_OK, dialog.OnRender(0.016f));
    RenderFrame();
    const test::Pixel fill = gl_.ReadPixel(110, 20);
    EXPECT_GT(fill.b, fill.r) << "the button's face";
    EXPECT_GT(fill.b, 40);
    bool white = false;
    for (int x = 110; x < 225 && !white; ++x)
    {
        for (int y = 25; y < 50 && !white; ++y)
        {
            const test::Pixel p = gl_.ReadPixel(x, y);
            white = p.r > 160 && p.g > 160 && p.b > 160;
        }
    }
    EXPECT_TRUE(white) << "the label";
    EXPECT_FALSE(AnyLit(0, 0, 104, 96));
    EXPECT_FALSE(AnyLit(104, 58, 240, 96));

    dialog.SetVisible(false);
    BeginFrame();
    ASSERT_EQ(S_OK, dialog.OnRender(0.016f));
    RenderFrame();
    EXPECT_FALSE(AnyLit(0, 0, 240, 96));
    manager.OnD3D9DestroyDevice();
}

} // namespace
