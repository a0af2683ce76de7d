// Tests of what the framework hands win32 about its main window: the client area follows the main
// window it was told of (its drawable size below the attached menu bar, or the back buffer's size
// while one is set) and is empty without one; the modal redraw runs what was installed, and nothing
// once it was removed.
#include "platform/win32/client_area.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/modal_redraw.h"
#include "platform/win32/window_registry.h"

#include "tests/support/imgui_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class MainWindowHandover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        window_.sdl = SDL_CreateWindow("client area", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
        ASSERT_NE(nullptr, window_.sdl) << SDL_GetError();
    }
    void TearDown() override
    {
        platform::SetClientWindow(nullptr);
        platform::ClearClientBackBuffer();
        if (window_.sdl)
            SDL_DestroyWindow(window_.sdl);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    PlatformWindow window_;
};

int g_redraws = 0;
void CountRedraw()
{
    ++g_redraws;
}

} // namespace

TEST_F(MainWindowHandover, WithoutAMainWindowTheAreaIsEmptyAtTheOrigin)
{
    platform::SetClientBackBuffer(800, 600);
    const platform::ClientArea area = platform::GetClientArea();
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(0, area.width);
    EXPECT_EQ(0, area.height);
    EXPECT_FLOAT_EQ(1.f, area.pixelsPerPoint);
    EXPECT_EQ(0, platform::MenuBarPixels());
}

TEST_F(MainWindowHandover, TheAreaIsTheDrawableBelowTheMenuBarUnlessABackBufferIsSet)
{
    platform::MenuResource resource;
    resource.popups.push_back(platform::MenuPopup{u"&File", {platform::MenuItem{u"&Open", 1}}});
    platform::RegisterMenuResource(7101, resource);
    window_.menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7101));
    window_.menuAttached = true;
    testing_support::ImGuiTestContext imgui;
    platform::SetClientWindow(&window_);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_.sdl, &drawableWidth, &drawableHeight);
    const float pixelsPerPoint = platform::PixelsPerPoint();
    const int menuBar = static_cast<int>(std::ceil(platform::MenuBarHeight(window_.menu) * pixelsPerPoint));
    ASSERT_GT(menuBar, 0);
    EXPECT_EQ(menuBar, platform::MenuBarPixels());

    platform::ClientArea area = platform::GetClientArea();
    EXPECT_EQ(menuBar, area.top);
    EXPECT_EQ(drawableWidth, area.width);
    EXPECT_EQ(drawableHeight - menuBar, area.height);
    EXPECT_FLOAT_EQ(pixelsPerPoint, area.pixelsPerPoint);

    platform::SetClientBackBuffer(100, 50);
    area = platform::GetClientArea();
    EXPECT_EQ(menuBar, area.top);
    EXPECT_EQ(100, area.width);
    EXPECT_EQ(50, area.height);

    // Full screen detaches the menu: the back buffer starts at the window's top edge.
    window_.menuAttached = false;
    EXPECT_EQ(0, platform::GetClientArea().top);

    platform::ClearClientBackBuffer();
    area = platform::GetClientArea();
    EXPECT_EQ(drawableWidth, area.width);
    EXPECT_EQ(drawableHeight, area.height);
}

TEST(ModalRedrawHook, RunsWhatWasInstalledUntilItIsRemoved)
{
    g_redraws = 0;
    platform::RedrawBehindModalDialog();
    EXPECT_EQ(0, g_redraws);
    platform::SetModalRedraw(CountRedraw);
    platform::RedrawBehindModalDialog();
    platform::RedrawBehindModalDialog();
    EXPECT_EQ(2, g_redraws);
    platform::SetModalRedraw(nullptr);
    platform::RedrawBehindModalDialog();
    EXPECT_EQ(2, g_redraws);
}
