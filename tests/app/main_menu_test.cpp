// Tests of the main menu resource: the three menus in bar order with their items, ids,
// separators and grayed items (Undo and Redo with nothing to play), and the prompt stored under every
// command but "Scan 3D Model".
#include "app/main_menu.h"

#include "platform/win32/menu_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One expected row of a popup, compared field by field with the platform's item at the same place.
// An id of 0 does not mark a separator by itself, since Recent &Books has id 0 too; the empty text
// does.
struct Item
{
    std::u16string text; // empty for a separator
    UINT id;
    bool grayed;
};

} // namespace

TEST(MainMenu, HoldsTheFileViveruziViewAndHelpMenusWithTheirPrompts)
{
    RegisterMainMenu();
    // The ASSERT on the next line ends the test on a null resource, because the size check and the
    // loops below read through this pointer.
    const platform::MenuResource* menu = platform::MenuResourceOf(LoadMenuW(nullptr, MAKEINTRESOURCEW(113)));
    ASSERT_NE(nullptr, menu);
    // Popups and items are compared by index, so the order here is part of the test, as are the &
    // and tab characters in each text. The ids do not rise with the position: 40067 stands between
    // 40031 and 40055.
    const std::vector<std::pair<std::u16string, std::vector<Item>>> expected = {
        {u"&File",
         {{u"&Open Viveruzi\tCtrl+O", 40029, false},
          {u"&Save Viveruzi\tCtrl+S", 40030, false},
          {u"Save&As Viveruzi\tCtrl+Shift+S", 40031, false},
          {u"Recent &Books", 0, false},
          {u"", 0, false},
          {u"Save &Picture...\tCtrl+P", 40067, false},
          {u"", 0, false},
          {u"Scan 3D Model", 40055, true},
          {u"&Print 3D Model", 40032, true},
          {u"S&hare Viveruzi", 40033, true},
          {u"", 0, false},
          {u"&Exit\tCtrl+Q", 40034, false}}},
        {u"&Viveruzi",
         {{u"&Undo\tCtrl+Z", 40064, true},
          {u"&Redo\tCtrl+Shift+Z", 40065, true},
          {u"", 0, false},
          {u"Add to &Previous Chain", 40035, false},
          {u"Add to Next &Chain", 40036, false},
          {u"Add to Previous &Object", 40037, false},
          {u"Add to &Next Object", 40038, false},
          {u"", 0, false},
          {u"&Delete Object", 40039, false},
          // Grayed while no object in front stands for a missing file (here: no book at all).
          {u"&Locate Model File...", 40066, true},
          {u"", 0, false},
          {u"Exch Previous Chain", 40040, false},
          {u"Exch Next Chain", 40041, false},
          {u"Exch Previous Object", 40042, false},
          {u"Exch Next Object", 40043, false}}},
        {u"V&iew", {{u"&Overview\tTab", 40068, false}}},
        {u"&Help", {{u"", 0, false}, {u"&About", 40054, false}}},
    };
    // Both size checks are ASSERTs because the loops index one list by the length of the other; a
    // missing popup or item must end the test before an access past the end.
    ASSERT_EQ(expected.size(), menu->popups.size());
    for (std::size_t p = 0; p < expected.size(); ++p)
    {
        const platform::MenuPopup& popup = menu->popups[p];
        EXPECT_EQ(expected[p].first, popup.text);
        ASSERT_EQ(expected[p].second.size(), popup.items.size()) << p;
        for (std::size_t i = 0; i < popup.items.size(); ++i)
        {
            const Item& want = expected[p].second[i];
            const platform::MenuItem& item = popup.items[i];
            // The separator flag is derived from the text, so Recent &Books must be an ordinary
            // item even though its id is 0.
            EXPECT_EQ(want.text.empty(), item.separator) << p << " " << i;
            EXPECT_EQ(want.text, item.text);
            EXPECT_EQ(want.id, item.id);
            EXPECT_EQ(want.grayed, item.grayed);
        }
    }

    // One row for each nonzero id in the menus above except 40055, which is checked on its own at
    // the end. A new command therefore needs a row in both tables.
    const std::vector<std::pair<UINT, std::u16string>> prompts = {
        {40029, u"Open Tavrin Carouse File"},
        {40030, u"Save current Tavrin Viveruzi File"},
        {40031, u"Save Tavrin Viveruzi File As ..."},
        {40067, u"Save the picture of the window"},
        {40032, u"Print Current 3D Model"},
        {40033, u"Share Tavrin Viveruzi File"},
        {40034, u"Exit"},
        {40035, u"Add a new chain in previous"},
        {40036, u"Add a new chain in next"},
        {40037, u"Add new object in previous"},
        {40038, u"Add new object in next"},
        {40039, u"Delete current object"},
        {40040, u"Exchange with previous chain"},
        {40041, u"Exchange next chain"},
        {40042, u"Exchange with previous object"},
        {40043, u"Exchange with next object"},
        {40066, u"Locate the missing file of the current object"},
        {40054, u"About"},
        {40064, u"Undo the last change of the book"},
        {40065, u"Redo the last change undone"},
        {40068, u"Show every chain of the book at a glance"},
    };
    WCHAR buffer[64];
    for (const auto& [id, text] : prompts)
    {
        // LoadStringW returns the number of characters copied, 0 when there is no string. Stopping
        // there keeps the comparison from reading the prompt left in the buffer by the previous
        // turn. The buffer must stay longer than the longest prompt, as LoadStringW cuts what does
        // not fit.
        ASSERT_GT(LoadStringW(nullptr, id, buffer, 64), 0) << id;
        EXPECT_EQ(text, std::u16string(buffer));
    }
    // The scan command is in the menu but has no prompt, so the lookup copies nothing.
    EXPECT_EQ(0, LoadStringW(nullptr, 40055, buffer, 64));
}
