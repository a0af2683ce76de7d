// This file contains menu resources as data and the window's menu bar drawn with Dear ImGui. The
// program registers its menu table and prompt texts under a resource number; LoadMenuW hands out a
// handle to it, and the window draws it each frame with DrawMenuBar, which answers the chosen
// command id. Registering again under the same number replaces the contents behind the same
// handle; nothing here fails beyond answering none for an unknown resource.
#pragma once

#include "platform/core/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((reinterpret_cast<std::uintptr_t>(r) >> 16) == 0)
#endif

// EnableMenuItem flags.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;

namespace platform
{

// One entry of a drop-down menu: a command with its text, a separator (no text, no id), or a
// submenu (its items; no id of its own).
struct MenuItem
{
    std::u16string text; // '&' before the mnemonic letter, "&&" for a literal '&'; after a tab, the
                         // accelerator shown at the right ("&Open\tCtrl+O")
    UINT id = 0;
    bool separator = false;
    bool grayed = false;                // shown disabled; cannot be chosen
    std::vector<MenuItem> submenu = {}; // a submenu without items is shown disabled
};

// One drop-down menu on the bar.
struct MenuPopup
{
    std::u16string text;
    std::vector<MenuItem> items;
};

// A command id's prompt text from the string table stored with the menu.
struct MenuPrompt
{
    UINT id = 0;
    std::u16string text;
};

// A menu resource: the drop-down menus in bar order and the prompts of its commands.
struct MenuResource
{
    std::vector<MenuPopup> popups;
    std::vector<MenuPrompt> prompts;
};

// Makes `resource` the menu resource numbered `resourceId`; an earlier one under that number is
// replaced, and handles already given out for it show the new contents.
void RegisterMenuResource(WORD resourceId, MenuResource resource);
// The resource behind a handle from LoadMenuW; null for a null or unknown handle.
const MenuResource* MenuResourceOf(HMENU menu);
// The label Dear ImGui shows for a menu text: '&' markers removed, "&&" shown as '&', the
// accelerator after a tab left out, UTF-8.
std::string MenuLabel(std::u16string_view text);
// The accelerator text after the tab of a menu text (UTF-8), empty when it has none.
std::string MenuAccelerator(std::u16string_view text);
// The mnemonic letter of a menu text as its virtual key (upper case), 0 when it has none.
UINT MenuMnemonicKey(std::u16string_view text);
// Height of the menu bar in Dear ImGui's display units with the current context's font and style;
// 0 for a null menu. Needs a current ImGui context.
float MenuBarHeight(HMENU menu);
// Draws `menu` as the main menu bar of the current ImGui frame and returns the id of the item
// chosen in this frame, 0 when none was (grayed items never are). Draws nothing for a null menu.
// Mnemonic letters are underlined; the item the keyboard stands on is highlighted.
UINT DrawMenuBar(HMENU menu);
// The letters (UTF-8) of the drawn menus' texts that the current ImGui font lacked, gathered since
// the last call, for the UI layer to add to the font between frames; empty when none did.
std::string TakeMissingMenuLetters();

// What a key press did to the menu bar.
struct MenuKeyResult
{
    bool taken = false; // the key belongs to the menus and goes nowhere else
    UINT chosen = 0;    // the command chosen with it, 0 for none
    bool close = false; // the menus close (a choice, or F10)
};
// Offers a key press (a virtual key, Alt held or not) to the menu bar of `menu`; `menuOpen` tells
// whether one of its menus is open now. Closed: F10 opens the first menu, Alt with a menu's
// mnemonic opens that menu. Open: Up and Down move among the enabled items, Left and Right go to
// the neighbouring menu (or close and open a submenu), Enter or an item's mnemonic chooses, F10
// and Escape close; every other key is taken too. Opening takes effect in the next drawn menu bar.
MenuKeyResult MenuKeyDown(HMENU menu, UINT virtualKey, bool alt, bool menuOpen);
// Forgets where the keyboard stands in the menus (they were closed).
void ResetMenuKeyboard();

} // namespace platform

// The handle of the registered menu resource named by MAKEINTRESOURCEW(number); null when none is
// registered under that number or the name is not a number. The handle lives as long as the
// process; `instance` is not consulted (the program is one module).
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// Handles from LoadMenuW belong to the registry; always TRUE for a known handle, FALSE otherwise.
BOOL DestroyMenu(HMENU menu);
// Sets the grayed state of the item with command id `id` (MF_BYCOMMAND only). Returns the previous
// state (MF_ENABLED or MF_GRAYED), or (UINT)-1 when the menu has no such item.
UINT EnableMenuItem(HMENU menu, UINT id, UINT flags);
// Copies the prompt text of command `id` from any registered menu resource into `buffer` (size in
// units, terminator included), cut to fit; returns the units copied, 0 when there is none.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferSize);
