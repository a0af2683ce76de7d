// Tests of menu resources and the Dear ImGui menu bar: the registry hands out stable handles,
// prompts are found by id, labels lose their mnemonic markers, and clicking through a drawn menu
// chooses exactly the enabled items' ids, in order, never a grayed one.
#include "platform/framework/menu_bar.h"

#include "imgui_test_context.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

namespace
{

using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuResource;

// A small two-popup menu is registered under a number, loaded back as a handle through Win32-style
// calls, and checked for lookup, prompts, labels and drawing. The drawing tests feed ImGui made-up
// mouse frames and collect the ids that DrawMenuBar returns. Registration has to come before the
// load, and each test uses its own number so that one test's menu does not replace another's.
MenuResource FileMenu()
{
    MenuResource resource;
    // Print (103) starts grayed through its last flag, which the click test relies on. The entry
    // without text has id 0, the value DrawMenuBar returns when nothing was chosen.
    resource.popups.push_back(
        MenuPopup{u"&File",
                  {MenuItem{u"&Open", 101}, MenuItem{u"Save&As", 102}, MenuItem{u"", 0, true},
                   MenuItem{u"&Print", 103, false, true}, MenuItem{u"&Exit", 104}}});
    resource.popups.push_back(MenuPopup{u"&Help", {MenuItem{u"", 0, true}, MenuItem{u"&About", 105}}});
    // Only 101 and 104 have prompts, which leaves 103 as a real item whose prompt lookup must
    // fail.
    resource.prompts = {{101, u"Open a file"}, {104, u"Exit"}};
    return resource;
}

TEST(MenuResource, RegisteredMenuIsLoadedByNumberAndKeepsItsHandleWhenReplaced)
{
    platform::RegisterMenuResource(7001, FileMenu());
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7001));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(menu, LoadMenuW(nullptr, MAKEINTRESOURCEW(7001)));
    EXPECT_EQ(nullptr, LoadMenuW(nullptr, MAKEINTRESOURCEW(7002)));
    EXPECT_EQ(nullptr, LoadMenuW(nullptr, u"named"));
    // The address of a local variable plays a handle the registry never gave out; the lookup must
    // answer null for it.
    EXPECT_EQ(nullptr, platform::MenuResourceOf(reinterpret_cast<HMENU>(&menu)));

    MenuResource replacement;
    replacement.popups.push_back(MenuPopup{u"&Only", {MenuItem{u"One", 1}}});
    platform::RegisterMenuResource(7001, replacement);
    ASSERT_EQ(menu, LoadMenuW(nullptr, MAKEINTRESOURCEW(7001)));
    ASSERT_EQ(1u, platform::MenuResourceOf(menu)->popups.size());
    EXPECT_EQ(u"&Only", platform::MenuResourceOf(menu)->popups[0].text);
    // Destroying reports success, yet the handle still resolves afterwards, because the registry
    // keeps the resource for later loads.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_NE(nullptr, platform::MenuResourceOf(menu));
}

TEST(MenuResource, PromptsAreFoundByIdAndCutToTheBuffer)
{
    platform::RegisterMenuResource(7003, FileMenu());
    WCHAR buffer[32] = {u'x'};
    EXPECT_EQ(11, LoadStringW(nullptr, 101, buffer, 32));
    EXPECT_EQ(std::u16string(u"Open a file"), std::u16string(buffer));
    // Room for 5 holds four characters and the terminator, so "Open a file" becomes "Open" and the
    // count excludes the terminator.
    EXPECT_EQ(4, LoadStringW(nullptr, 101, buffer, 5));
    EXPECT_EQ(std::u16string(u"Open"), std::u16string(buffer));
    EXPECT_EQ(0, LoadStringW(nullptr, 103, buffer, 32));
    // The buffer still held "Open", so this shows that a failed lookup empties it.
    EXPECT_EQ(u'\0', buffer[0]);
}

TEST(MenuResource, LabelsDropMnemonicMarkers)
{
    EXPECT_EQ("Open Viveruzi", platform::MenuLabel(u"&Open Viveruzi"));
    EXPECT_EQ("SaveAs", platform::MenuLabel(u"Save&As"));
    EXPECT_EQ("Fish & Chips", platform::MenuLabel(u"Fish && Chips"));
    EXPECT_EQ("", platform::MenuLabel(u"&"));
}

// Clicks through the File menu row by row and returns the ids chosen, in order from the top.
std::vector<UINT> ClickDownTheFirstMenu(HMENU menu, testing_support::ImGuiTestContext& ui)
{
    const float barY = platform::MenuBarHeight(menu) / 2.0f;
    auto click = [&](float x, float y)
    {
        UINT chosen = 0;
        // Hover, press, release: ImGui needs the pointer over an item before the press, and a menu
        // item is chosen on release. The id may come in one frame and 0 in the next, so only a
        // nonzero id is kept.
        for (bool down : {false, true, false})
        {
            ui.BeginFrame(x, y, down);
            if (UINT id = platform::DrawMenuBar(menu))
                chosen = id;
            ui.EndFrame();
        }
        return chosen;
    };
    // ImGui's internal window name for a first-level menu. The window outlives its closing, so
    // callers also test Active.
    auto popup = [] { return ImGui::FindWindowByName("##Menu_00"); };
    std::vector<UINT> chosen;
    // Starts at the bar's lower edge and moves 2 pixels at a time, finer than a row, so no item is
    // stepped over.
    for (float y = barY * 2.0f; y < 200.0f; y += 2.0f)
    {
        // Choosing an item closes the popup, so it is reopened when needed; clicking the bar while
        // it is open would close it.
        if (!popup() || !popup()->Active)
            click(12.0f, barY);
        ImGuiWindow* window = popup();
        if (!window || !window->Active)
            return {};
        if (y > window->Pos.y + window->Size.y)
            break;
        // Several steps land on the same row, so repeats in succession count once: 101, 101, 102
        // gives 101, 102.
        if (UINT id = click(window->Pos.x + 20.0f, y); id != 0 && (chosen.empty() || chosen.back() != id))
            chosen.push_back(id);
    }
    return chosen;
}

TEST(MenuBar, ClickingDownTheMenuChoosesEnabledItemsOnly)
{
    testing_support::ImGuiTestContext ui;
    platform::RegisterMenuResource(7004, FileMenu());
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7004));
    EXPECT_EQ((std::vector<UINT>{101, 102, 104}), ClickDownTheFirstMenu(menu, ui));

    // The return value is the state before the call, so MF_GRAYED confirms that 103 was grayed
    // during the first walk.
    EXPECT_EQ(MF_GRAYED, EnableMenuItem(menu, 103, MF_BYCOMMAND | MF_ENABLED));
    EXPECT_EQ((std::vector<UINT>{101, 102, 103, 104}), ClickDownTheFirstMenu(menu, ui));
    EXPECT_EQ(static_cast<UINT>(-1), EnableMenuItem(menu, 999, MF_GRAYED));
}

TEST(MenuBar, NullMenuDrawsNothingAndHasNoHeight)
{
    testing_support::ImGuiTestContext ui;
    ui.BeginFrame();
    EXPECT_EQ(0u, platform::DrawMenuBar(nullptr));
    ui.EndFrame();
    EXPECT_EQ(0.0f, platform::MenuBarHeight(nullptr));
    platform::RegisterMenuResource(7005, FileMenu());
    EXPECT_GT(platform::MenuBarHeight(LoadMenuW(nullptr, MAKEINTRESOURCEW(7005))), 10.0f);
    // Asking for a height draws nothing, so no menu bar window may exist in this context even
    // after a real menu was measured.
    EXPECT_EQ(nullptr, ImGui::FindWindowByName("##MainMenuBar"));
}

} // namespace
