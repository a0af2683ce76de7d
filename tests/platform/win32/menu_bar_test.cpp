// Tests of menu resources and the Dear ImGui menu bar: the registry hands out stable handles,
// prompts are found by id, labels lose their mnemonic markers, and clicking through a drawn menu
// chooses exactly the enabled items' ids, in order, never a grayed one; the letters the font lacks
// are gathered for the UI layer.
#include "platform/win32/menu_bar.h"

#include "tests/support/imgui_test_context.h"

#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <utility>
#include <vector>

namespace
{

using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuResource;

// The tests rely on this menu's layout by position as well as by id: one overwrites File's first
// item and gives Help's second a submenu, another inserts an entry at File's index 2. The
// separators and the grayed 103 are there to be skipped, and Help starts with a separator so that
// its first usable item is not at index 0. Only 101 and 104 have prompts.
MenuResource FileMenu()
{
    MenuResource resource;
    resource.popups.push_back(
        MenuPopup{u"&File",
                  {MenuItem{u"&Open", 101}, MenuItem{u"Save&As", 102}, MenuItem{u"", 0, true},
                   MenuItem{u"&Print", 103, false, true}, MenuItem{u"&Exit", 104}}});
    resource.popups.push_back(MenuPopup{u"&Help", {MenuItem{u"", 0, true}, MenuItem{u"&About", 105}}});
    resource.prompts = {{101, u"Open a file"}, {104, u"Exit"}};
    return resource;
}

TEST(MenuResource, RegisteredMenuIsLoadedByNumberAndKeepsItsHandleWhenReplaced)
{
    // The number identifies the menu, not its content: both loads give one handle, and the later
    // registration under 7001 swaps the content behind that handle.
    platform::RegisterMenuResource(7001, FileMenu());
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7001));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(menu, LoadMenuW(nullptr, MAKEINTRESOURCEW(7001)));
    EXPECT_EQ(nullptr, LoadMenuW(nullptr, MAKEINTRESOURCEW(7002)));
    EXPECT_EQ(nullptr, LoadMenuW(nullptr, u"named"));
    // The address of a local is a non-null handle that was never issued, so the lookup has to
    // recognise its own handles rather than follow the pointer.
    EXPECT_EQ(nullptr, platform::MenuResourceOf(reinterpret_cast<HMENU>(&menu)));

    MenuResource replacement;
    replacement.popups.push_back(MenuPopup{u"&Only", {MenuItem{u"One", 1}}});
    platform::RegisterMenuResource(7001, replacement);
    ASSERT_EQ(menu, LoadMenuW(nullptr, MAKEINTRESOURCEW(7001)));
    ASSERT_EQ(1u, platform::MenuResourceOf(menu)->popups.size());
    EXPECT_EQ(u"&Only", platform::MenuResourceOf(menu)->popups[0].text);
    EXPECT_TRUE(DestroyMenu(menu));
    // DestroyMenu reports success, yet the resource stays reachable through the handle.
    EXPECT_NE(nullptr, platform::MenuResourceOf(menu));
}

TEST(MenuResource, PromptsAreFoundByIdAndCutToTheBuffer)
{
    platform::RegisterMenuResource(7003, FileMenu());
    WCHAR buffer[32] = {u'x'};
    EXPECT_EQ(11, LoadStringW(nullptr, 101, buffer, 32));
    EXPECT_EQ(std::u16string(u"Open a file"), std::u16string(buffer));
    // The size counts the terminator: room for 5 leaves 4 letters, so "Open a file" is cut to
    // "Open" and 4 is returned.
    EXPECT_EQ(4, LoadStringW(nullptr, 101, buffer, 5));
    EXPECT_EQ(std::u16string(u"Open"), std::u16string(buffer));
    // 103 is a menu item without a prompt. The buffer is emptied as well, so the "Open" left by
    // the previous call cannot be mistaken for its text.
    EXPECT_EQ(0, LoadStringW(nullptr, 103, buffer, 32));
    EXPECT_EQ(u'\0', buffer[0]);
}

TEST(MenuResource, LabelsDropMnemonicMarkers)
{
    EXPECT_EQ("Open Viveruzi", platform::MenuLabel(u"&Open Viveruzi"));
    EXPECT_EQ("SaveAs", platform::MenuLabel(u"Save&As"));
    // A doubled marker stands for one real ampersand, while a marker with nothing after it simply
    // vanishes.
    EXPECT_EQ("Fish & Chips", platform::MenuLabel(u"Fish && Chips"));
    EXPECT_EQ("", platform::MenuLabel(u"&"));
}

// Clicks through the File menu row by row and returns the ids chosen, in order from the top.
std::vector<UINT> ClickDownTheFirstMenu(HMENU menu, testing_support::ImGuiTestContext& ui)
{
    // Half the bar's height is the middle of the bar, where the menu titles are clicked; twice
    // this value is the bar's lower edge, where the downward sweep starts.
    const float barY = platform::MenuBarHeight(menu) / 2.0f;
    auto click = [&](float x, float y)
    {
        UINT chosen = 0;
        // ImGui derives clicks from changes between frames, so the pointer first hovers with the
        // button up, then presses, then releases. An id may come back from whichever of the three
        // frames completes the choice.
        for (bool down : {false, true, false})
        {
            ui.BeginFrame(x, y, down);
            if (UINT id = platform::DrawMenuBar(menu))
                chosen = id;
            ui.EndFrame();
        }
        return chosen;
    };
    // ImGui names menu popups by depth, so this is whichever first-level menu is open. It is
    // looked up afresh each time because it does not exist until a menu has been opened.
    auto popup = [] { return ImGui::FindWindowByName("##Menu_00"); };
    std::vector<UINT> chosen;
    // Steps of 2 are finer than a row, so no row is jumped over; the limit of 200 ends the sweep
    // even if the popup's bottom is never reached.
    for (float y = barY * 2.0f; y < 200.0f; y += 2.0f)
    {
        // Choosing an item closes the popup, so it is opened again at the File title before the
        // next row is tried.
        if (!popup() || !popup()->Active)
            click(12.0f, barY);
        ImGuiWindow* window = popup();
        // A menu that will not open gives an empty list, which fails the caller's comparison
        // instead of passing with the rows found so far.
        if (!window || !window->Active)
            return {};
        if (y > window->Pos.y + window->Size.y)
            break;
        // Several steps fall on the same row and choose the same id again, so only a change is
        // recorded: 101, 101, 102 becomes 101, 102. Separators and grayed rows return 0 and add
        // nothing.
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

    // EnableMenuItem returns the state before the call, hence MF_GRAYED here although the item is
    // being enabled. The second sweep then finds 103 in its place, and an unknown id gives -1.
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
    // Asking for the height must not draw: ImGui would have created this window for any main menu
    // bar begun in this context.
    EXPECT_EQ(nullptr, ImGui::FindWindowByName("##MainMenuBar"));
}

TEST(MenuBar, LettersTheFontLacksInAnyMenuAreGatheredOnceEach)
{
    // The test context's font has ASCII only; the Help menu is closed and still counts.
    testing_support::ImGuiTestContext ui;
    MenuResource resource = FileMenu();
    // The seven Cyrillic letters contain U+0442 twice, so six are expected, in order of first
    // appearance. The marker, the tab and the ASCII shortcut add none.
    resource.popups[0].items[0].text = u"&\u041E\u0442\u043A\u0440\u044B\u0442\u044C\tCtrl+O";
    // This text sits in a submenu of the closed Help menu, so gathering has to walk the whole
    // tree. Its repeated first letter counts once, and the character above U+FFFF is left out.
    resource.popups[1].items[1].submenu = {MenuItem{u"\u6A21\u578B\u6A21 \U0001F600", 106}};
    platform::RegisterMenuResource(7006, resource);
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7006));
    ui.BeginFrame();
    platform::DrawMenuBar(menu);
    ui.EndFrame();
    EXPECT_EQ("\u041E\u0442\u043A\u0440\u044B\u044C\u6A21\u578B", platform::TakeMissingMenuLetters())
        << "each letter once, none beyond 16 bits";
    // Taking the letters empties the list, so a second call without a new draw has nothing to
    // give.
    EXPECT_EQ("", platform::TakeMissingMenuLetters());
    platform::RegisterMenuResource(7006, FileMenu());
    ui.BeginFrame();
    platform::DrawMenuBar(menu);
    ui.EndFrame();
    EXPECT_EQ("", platform::TakeMissingMenuLetters());
}

TEST(MenuResource, AcceleratorsFollowATabAndMnemonicsAreVirtualKeys)
{
    EXPECT_EQ("Open Viveruzi", platform::MenuLabel(u"&Open Viveruzi\tCtrl+O"));
    EXPECT_EQ("Ctrl+O", platform::MenuAccelerator(u"&Open Viveruzi\tCtrl+O"));
    EXPECT_EQ("", platform::MenuAccelerator(u"&Open Viveruzi"));
    EXPECT_EQ(static_cast<UINT>('O'), platform::MenuMnemonicKey(u"&Open Viveruzi\tCtrl+O"));
    EXPECT_EQ(static_cast<UINT>('A'), platform::MenuMnemonicKey(u"Save&As"));
    EXPECT_EQ(static_cast<UINT>('2'), platform::MenuMnemonicKey(u"Book &2"));
    // A doubled ampersand is text, not a mnemonic, so 0 is returned as for a label without any
    // marker.
    EXPECT_EQ(0u, platform::MenuMnemonicKey(u"Fish && Chips"));
    EXPECT_EQ(0u, platform::MenuMnemonicKey(u"Exch Next Chain"));
}

// One key step of a keyboard walk through the menus.
struct KeyStep
{
    UINT key;
    bool alt = false;
};

// Presses the keys one by one, drawing a frame after each as the loop does; the ids chosen and
// whether a menu was open at the end.
std::pair<std::vector<UINT>, bool> WalkTheMenus(HMENU menu, const std::vector<KeyStep>& steps)
{
    testing_support::ImGuiTestContext ui;
    // The keyboard state lives outside the ImGui context, so a new context alone would not clear
    // it; it is reset before the walk and again after it.
    platform::ResetMenuKeyboard();
    std::vector<UINT> chosen;
    auto frame = [&]
    {
        ui.BeginFrame();
        if (const UINT id = platform::DrawMenuBar(menu))
            chosen.push_back(id);
        ui.EndFrame();
    };
    frame();
    for (const KeyStep& step : steps)
    {
        // MenuKeyDown is told whether a menu is open, so this is read before each key. The two
        // flags make it true for a popup of any id at any level, submenus included.
        const bool open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
        const platform::MenuKeyResult result = platform::MenuKeyDown(menu, step.key, step.alt, open);
        // Closing is left to the caller: all popups go at once, and the keyboard state is reset
        // with them so that no selection outlives the menu.
        if (result.close)
        {
            ImGui::ClosePopupToLevel(0, true);
            platform::ResetMenuKeyboard();
        }
        if (result.chosen)
            chosen.push_back(result.chosen);
        // Two frames let a menu opened by the key appear and be laid out before the next key. An
        // id can come from the key itself or from drawing, so both paths feed the same list.
        frame();
        frame();
    }
    const bool open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    platform::ResetMenuKeyboard();
    return {chosen, open};
}

TEST(MenuKeyboard, F10AndAltWithAMnemonicOpenTheMenusAndTheKeysMoveAndChoose)
{
    MenuResource resource = FileMenu();
    MenuItem recent{u"&Recent", 0};
    recent.submenu = {MenuItem{u"&1 one.trvx", 201}, MenuItem{u"&2 two.trvx", 202}};
    // Index 2 puts the submenu between Save As and the separator. Two Downs from Open therefore
    // reach it, and a third passes the separator and the grayed Print to land on Exit.
    resource.popups[0].items.insert(resource.popups[0].items.begin() + 2, recent);
    platform::RegisterMenuResource(7006, resource);
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7006));
    // File: Open 101, SaveAs 102, Recent (1 201, 2 202), separator, Print (grayed), Exit 104.
    // Help: separator, About 105.
    const struct
    {
        const char* name;
        std::vector<KeyStep> steps;
        // For the case where Left closes a submenu: F10 selects Open, Up wraps to Exit, Up skips
        // to Recent, Enter opens it, Left returns to Recent, Up reaches Save As and Enter chooses
        // 102.
        std::vector<UINT> chosen;
        bool openAtTheEnd;
    } cases[] = {
        {"F10 then Enter chooses the first item", {{VK_F10}, {VK_RETURN}}, {101}, false},
        {"Down skips separators and grayed items",
         {{VK_F10}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}},
         {104},
         false},
        {"Up wraps to the last item", {{VK_F10}, {VK_UP}, {VK_RETURN}}, {104}, false},
        {"Alt with a menu's letter opens it", {{'H', true}, {VK_RETURN}}, {105}, false},
        {"Right and Left go to the neighbouring menus",
         {{VK_F10}, {VK_RIGHT}, {VK_RIGHT}, {VK_LEFT}, {VK_RETURN}},
         {105},
         false},
        {"an item's letter chooses it", {{'F', true}, {'A'}}, {102}, false},
        {"a grayed item's letter does nothing", {{VK_F10}, {'P'}}, {}, true},
        {"Escape closes", {{VK_F10}, {VK_ESCAPE}}, {}, false},
        {"F10 closes", {{VK_F10}, {VK_F10}}, {}, false},
        {"Right opens a submenu, Enter chooses in it",
         {{VK_F10}, {VK_DOWN}, {VK_DOWN}, {VK_RIGHT}, {VK_DOWN}, {VK_RETURN}},
         {202},
         false},
        {"Left closes the submenu only",
         {{VK_F10}, {VK_UP}, {VK_UP}, {VK_RETURN}, {VK_LEFT}, {VK_UP}, {VK_RETURN}},
         {102},
         false},
        {"a letter in a submenu chooses", {{VK_F10}, {'R'}, {'1'}}, {201}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto [chosen, open] = WalkTheMenus(menu, c.steps);
        EXPECT_EQ(c.chosen, chosen);
        EXPECT_EQ(c.openAtTheEnd, open);
    }
}

TEST(MenuKeyboard, KeysOfAClosedMenuBarReachTheWindow)
{
    testing_support::ImGuiTestContext ui;
    platform::RegisterMenuResource(7007, FileMenu());
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(7007));
    platform::ResetMenuKeyboard();
    // With no menu open, a letter without Alt, an Alt letter that no title has, arrows, Enter,
    // Escape and F10 with Alt are all left to the window; only then does an application see its
    // own keys.
    for (const KeyStep step : {KeyStep{'F'}, KeyStep{'Z', true}, KeyStep{VK_LEFT}, KeyStep{VK_RETURN},
                               KeyStep{VK_ESCAPE}, KeyStep{VK_F10, true}})
    {
        const platform::MenuKeyResult result = platform::MenuKeyDown(menu, step.key, step.alt, false);
        EXPECT_FALSE(result.taken) << step.key;
        EXPECT_EQ(0u, result.chosen);
    }
    EXPECT_FALSE(platform::MenuKeyDown(nullptr, VK_F10, false, false).taken);
}

} // namespace
