// This file contains the main menu's table: the four menus in bar order with their items (the
// accelerators shown after a tab), the prompt texts stored under the command ids, and the
// accelerator table of the file commands. The prompts travel with the resource although the
// program shows none of them (it has no status bar); the grayed items cannot be chosen.
#include "app/main_menu.h"

#include "input/command_ids.h"
#include "input/relocate_commands.h"
#include "input/undo_commands.h"
#include "input/undo_history.h"
#include "app/recent_books.h"

#include "platform/win32/accelerators.h"
#include "platform/win32/menu_bar.h"

#include <iterator>

namespace
{

// Makes a row that sends `id` when chosen. What follows the tab in `text` is only shown: the key
// itself works through the table in MainAccelerators, so a changed shortcut must be changed in
// both places. The & marks the letter that picks the row from the keyboard.
platform::MenuItem Command(const char16_t* text, int id, bool grayed = false)
{
    platform::MenuItem item;
    item.text = text;
    item.id = static_cast<UINT>(id);
    item.grayed = grayed;
    return item;
}

platform::MenuItem Separator()
{
    platform::MenuItem item;
    item.separator = true;
    return item;
}

// Builds the whole menu from the state at the moment of the call. The recent books, the Undo and
// Redo texts and the grayed rows are a snapshot, so RegisterMainMenu has to run again when they
// change; only the Locate row is kept current in between, by UpdateMainMenuItems.
platform::MenuResource MainMenu()
{
    platform::MenuResource menu;
    // The rows given a literal true (scan, print, share) start grayed whatever the book holds, and
    // nothing in this file enables them.
    menu.popups.push_back(
        {u"&File",
         {Command(u"&Open Viveruzi\tCtrl+O", IDM_OPEN_BOOK),
          Command(u"&Save Viveruzi\tCtrl+S", IDM_SAVE_BOOK),
          Command(u"Save&As Viveruzi\tCtrl+Shift+S", IDM_SAVE_BOOK_AS), RecentBooksMenuItem(), Separator(),
          Command(u"Save &Picture...\tCtrl+P", IDM_SAVE_PICTURE), Separator(),
          Command(u"Scan 3D Model", IDM_SCAN_MODEL, true), Command(u"&Print 3D Model", IDM_PRINT_MODEL, true),
          Command(u"S&hare Viveruzi", IDM_SHARE_BOOK, true), Separator(),
          Command(u"&Exit\tCtrl+Q", IDM_EXIT)}});
    // The third argument of Command means grayed, so the Can... tests are negated. The Locate row
    // uses the same test as UpdateMainMenuItems, so a rebuilt menu and the update of the next
    // frame agree.
    menu.popups.push_back({u"&Viveruzi",
                           {Command(UndoMenuText().c_str(), IDM_UNDO, !CanUndo()),
                            Command(RedoMenuText().c_str(), IDM_REDO, !CanRedo()), Separator(),
                            Command(u"Add to &Previous Chain", IDM_ADD_PREVIOUS_CHAIN),
                            Command(u"Add to Next &Chain", IDM_ADD_NEXT_CHAIN),
                            Command(u"Add to Previous &Object", IDM_ADD_PREVIOUS_OBJECT),
                            Command(u"Add to &Next Object", IDM_ADD_NEXT_OBJECT), Separator(),
                            Command(u"&Delete Object", IDM_DELETE_OBJECT),
                            Command(u"&Locate Model File...", IDM_LOCATE_MODEL, !CanLocateFrontModel()),
                            Separator(), Command(u"Exch Previous Chain", IDM_EXCHANGE_PREVIOUS_CHAIN),
                            Command(u"Exch Next Chain", IDM_EXCHANGE_NEXT_CHAIN),
                            Command(u"Exch Previous Object", IDM_EXCHANGE_PREVIOUS_OBJECT),
                            Command(u"Exch Next Object", IDM_EXCHANGE_NEXT_OBJECT)}});
    // Tab is shown here but has no entry in MainAccelerators, so that table does not turn the key
    // into IDM_OVERVIEW.
    menu.popups.push_back({u"V&iew", {Command(u"&Overview\tTab", IDM_OVERVIEW)}});
    menu.popups.push_back({u"&Help", {Separator(), Command(u"&About", IDM_ABOUT)}});

    // Each text is tied to its command by id, not by position, so this order need not follow the
    // order of the menus.
    const struct
    {
        int id;
        const char16_t* text;
    } prompts[] = {
        {IDM_OPEN_BOOK, u"Open Tavrin Carouse File"},
        {IDM_SAVE_BOOK, u"Save current Tavrin Viveruzi File"},
        {IDM_SAVE_BOOK_AS, u"Save Tavrin Viveruzi File As ..."},
        {IDM_SAVE_PICTURE, u"Save the picture of the window"},
        {IDM_PRINT_MODEL, u"Print Current 3D Model"},
        {IDM_SHARE_BOOK, u"Share Tavrin Viveruzi File"},
        {IDM_EXIT, u"Exit"},
        {IDM_ADD_PREVIOUS_CHAIN, u"Add a new chain in previous"},
        {IDM_ADD_NEXT_CHAIN, u"Add a new chain in next"},
        {IDM_ADD_PREVIOUS_OBJECT, u"Add new object in previous"},
        {IDM_ADD_NEXT_OBJECT, u"Add new object in next"},
        {IDM_DELETE_OBJECT, u"Delete current object"},
        {IDM_LOCATE_MODEL, u"Locate the missing file of the current object"},
        {IDM_EXCHANGE_PREVIOUS_CHAIN, u"Exchange with previous chain"},
        {IDM_EXCHANGE_NEXT_CHAIN, u"Exchange next chain"},
        {IDM_EXCHANGE_PREVIOUS_OBJECT, u"Exchange with previous object"},
        {IDM_EXCHANGE_NEXT_OBJECT, u"Exchange with next object"},
        {IDM_ABOUT, u"About"},
        {IDM_UNDO, u"Undo the last change of the book"},
        {IDM_REDO, u"Redo the last change undone"},
        {IDM_OVERVIEW, u"Show every chain of the book at a glance"},
    };
    // The ids are held as int, and a braced list refuses to narrow an int variable to UINT, hence
    // the cast.
    for (const auto& prompt : prompts)
        menu.prompts.push_back({static_cast<UINT>(prompt.id), prompt.text});
    return menu;
}

} // namespace

void RegisterMainMenu()
{
    platform::RegisterMenuResource(IDR_MAINMENU, MainMenu());
}

void UpdateMainMenuItems()
{
    // This relies on LoadMenuW giving the handle the window already uses rather than a new copy;
    // otherwise the change would not be seen and each frame would make another menu. MF_BYCOMMAND
    // finds the row by its id inside the popups, so rows can be moved without a change here.
    EnableMenuItem(LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_MAINMENU)), IDM_LOCATE_MODEL,
                   MF_BYCOMMAND | (CanLocateFrontModel() ? MF_ENABLED : MF_GRAYED));
}

HACCEL MainAccelerators()
{
    // With FVIRTKEY the key is a virtual-key code, which for letters equals the capital: 'S' is
    // 0x53, while a small 's' would be 0x73, the code of F4. The modifiers must match exactly, so
    // Ctrl+S and Ctrl+Shift+S stay apart whatever their order here. Two entries may share a
    // command, as both Redo keys do.
    static const ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'O', IDM_OPEN_BOOK},
        {FVIRTKEY | FCONTROL, 'S', IDM_SAVE_BOOK},
        {FVIRTKEY | FCONTROL | FSHIFT, 'S', IDM_SAVE_BOOK_AS},
        {FVIRTKEY | FCONTROL, 'P', IDM_SAVE_PICTURE},
        {FVIRTKEY | FCONTROL, 'Q', IDM_EXIT},
        {FVIRTKEY | FCONTROL, 'Z', IDM_UNDO},
        {FVIRTKEY | FCONTROL | FSHIFT, 'Z', IDM_REDO},
        {FVIRTKEY | FCONTROL, 'Y', IDM_REDO},
    };
    // Created on the first call and handed out again on later ones. The count comes from the
    // array, so a new entry needs no other change; a creation that fails leaves a null handle for
    // the rest of the run.
    static const HACCEL table = CreateAcceleratorTableW(entries, static_cast<int>(std::size(entries)));
    return table;
}
