// This file contains the menu-resource registry and the Dear ImGui menu bar declared in
// menu_bar.h. The registry owns one PlatformMenu per resource number for the life of the process,
// so handles never dangle; drawing reads the resource and changes nothing in it.
#include "platform/win32/menu_bar.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"

#include <imgui.h>
#include <imgui_internal.h> // for: the menu bar line's text base offset

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// Keeps the registered menu resources, draws them as an ImGui main menu bar, and turns key presses
// into menu movement or a chosen command. Key handling and drawing meet in one shared keyboard
// state: a key press only records which menu, submenu and item it wants, and the next DrawMenuBar
// opens them and writes back what is really open. Mouse hovering changes the same state, so both
// inputs move one highlight. The menu functions at the end work on the registry alone, and a
// graying made there shows in the next frame drawn. Neither the registry nor the keyboard state is
// locked.
struct PlatformMenu
{
    // Replaced as a whole when its number is registered again, so pointers to its popups or items
    // do not outlive that call, while the handle does.
    platform::MenuResource resource;
};

namespace platform
{
namespace
{

struct MenuRegistry
{
    // The menus are held by pointer because their addresses are the handles given out. The map's
    // order also decides which prompt LoadStringW finds first: the lowest resource number wins.
    std::map<WORD, std::unique_ptr<PlatformMenu>> menus;
};

MenuRegistry& Registry()
{
    static MenuRegistry registry;
    return registry;
}

// Where the keyboard stands in the menus, kept from frame to frame. The mouse moves it too: the
// item it hovers is the highlighted one.
struct MenuKeyboard
{
    // This and `requestSubmenu` last for one drawn frame: DrawMenuBar takes them and clears them
    // before it draws.
    int requestedPopup = -1;     // the menu the keyboard opens in the next frame
    int openPopup = -1;          // the menu open in the last frame drawn
    int highlighted = -1;        // its item the keyboard or the mouse stands on
    bool requestSubmenu = false; // the highlighted item's submenu opens in the next frame
    bool submenuOpen = false;    // the highlighted item's submenu is open
    int submenuHighlighted = -1; // the item of that submenu the keyboard stands on
};

// There is one state for the whole program, not one per menu handle.
MenuKeyboard& Keyboard()
{
    static MenuKeyboard keyboard;
    return keyboard;
}

// Letters of the menus' texts that the menu font lacks, gathered while the bar is drawn for the UI
// layer, which adds them to the font between frames (each letter once).
std::u16string& MissingLetters()
{
    static std::u16string letters;
    return letters;
}

// Letters beyond the 16-bit range are drawn as the font's box by Dear ImGui and are not asked for.
void NoteMissingLetters(const ImFont& font, std::u16string_view text, std::u16string& missing)
{
    for (const char16_t unit : text)
    {
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        // Control characters are skipped, which covers the tab before an accelerator. The lookup
        // without fallback matters: the ordinary one would return the replacement glyph and no
        // letter would ever count as missing.
        if (unit >= 0x20 && !surrogate && !font.FindGlyphNoFallback(static_cast<ImWchar>(unit)) &&
            missing.find(unit) == std::u16string::npos)
            missing.push_back(unit);
    }
}

// Calls itself for each submenu, at any depth; an empty submenu ends the descent.
void NoteMissingLetters(const ImFont& font, const std::vector<MenuItem>& items, std::u16string& missing)
{
    for (const MenuItem& item : items)
    {
        NoteMissingLetters(font, item.text, missing);
        NoteMissingLetters(font, item.submenu, missing);
    }
}

// A menu text taken apart: the label shown, where its mnemonic letter stands in it (UTF-8 byte
// offsets, -1 without one), that letter as a virtual key, and the accelerator after a tab.
struct MenuText
{
    std::string label;
    // Begin and end enclose the letter's bytes, end excluded. "&Öffnen" gives 0 and 2, as the
    // letter takes two bytes in UTF-8; `mnemonicKey` stays 0 because it is not an ASCII letter.
    int mnemonicBegin = -1;
    int mnemonicEnd = -1;
    UINT mnemonicKey = 0;
    std::string accelerator;
};

// "Save &As...\tCtrl+S" comes apart into the label "Save As...", a mnemonic from byte 5 to 6 with
// the key 'A', and the accelerator "Ctrl+S".
MenuText SplitMenuText(std::u16string_view text)
{
    MenuText parts;
    const std::size_t tab = text.find(u'\t');
    const std::u16string_view shownText = text.substr(0, tab);
    std::u16string shown;
    std::size_t mnemonic = std::u16string::npos;
    for (std::size_t i = 0; i < shownText.size(); ++i)
    {
        // A doubled ampersand is a literal one. The first single ampersand marks the character
        // after it; later single ones, and one at the very end, are dropped from the label without
        // marking anything.
        if (shownText[i] == u'&')
        {
            if (i + 1 < shownText.size() && shownText[i + 1] == u'&')
            {
                shown.push_back(u'&');
                ++i;
            }
            else if (mnemonic == std::u16string::npos && i + 1 < shownText.size())
                mnemonic = shown.size();
            continue;
        }
        shown.push_back(shownText[i]);
    }
    parts.label = WideToUtf8(shown);
    if (mnemonic != std::u16string::npos)
    {
        // The position was counted in UTF-16 units, but drawing needs byte offsets into the UTF-8
        // label, so the text before the letter and the text including it are converted and
        // measured.
        parts.mnemonicBegin = static_cast<int>(WideToUtf8(shown.substr(0, mnemonic)).size());
        parts.mnemonicEnd = static_cast<int>(WideToUtf8(shown.substr(0, mnemonic + 1)).size());
        // This index exists: a mnemonic is marked only when another character follows, and that
        // character is not an ampersand, so the loop has appended it.
        const char16_t letter = shown[mnemonic];
        // Upper case is required for comparing with virtual keys: lower-case values belong to
        // other keys, 0x61 being both 'a' and VK_NUMPAD1.
        if (letter >= u'a' && letter <= u'z')
            parts.mnemonicKey = static_cast<UINT>(letter - u'a' + u'A');
        else if ((letter >= u'A' && letter <= u'Z') || (letter >= u'0' && letter <= u'9'))
            parts.mnemonicKey = static_cast<UINT>(letter);
    }
    if (tab != std::u16string_view::npos)
        parts.accelerator = WideToUtf8(text.substr(tab + 1));
    return parts;
}

// An item with neither a command id nor a submenu cannot be chosen; id 0 serves throughout as
// "nothing chosen".
bool IsChoosable(const MenuItem& item)
{
    return !item.separator && !item.grayed && (item.id != 0 || !item.submenu.empty());
}

// Accepts the -1 that stands for "no highlight" and gives null for it, as for an index past the
// end.
const MenuItem* ItemAt(const std::vector<MenuItem>& items, int index)
{
    return index >= 0 && index < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(index)]
                                                                : nullptr;
}

// The next choosable item from `from` in direction `step`, wrapping around; -1 when there is none.
int NextChoosable(const std::vector<MenuItem>& items, int from, int step)
{
    const int count = static_cast<int>(items.size());
    // Without a starting item the walk begins just outside the list, so that the first step lands
    // on the first or the last item.
    int index = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int tried = 0; tried < count; ++tried)
    {
        // Adding `count` keeps the remainder from going negative: from item 0 of 5 with step -1 it
        // is (0 - 1 + 5) % 5 = 4. The last try comes back to the starting item, so a sole
        // choosable item is found again. With an empty list the loop never runs, and so never
        // divides by zero.
        index = (index + step + count) % count;
        if (IsChoosable(items[static_cast<std::size_t>(index)]))
            return index;
    }
    return -1;
}

// The first choosable match wins, so a grayed item does not hide a later one with the same letter.
// Items without a mnemonic hold key 0, so `virtualKey` must not be 0.
int ItemWithMnemonic(const std::vector<MenuItem>& items, UINT virtualKey)
{
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (IsChoosable(items[i]) && SplitMenuText(items[i].text).mnemonicKey == virtualKey)
            return static_cast<int>(i);
    }
    return -1;
}

int PopupWithMnemonic(const MenuResource& resource, UINT virtualKey)
{
    for (std::size_t i = 0; i < resource.popups.size(); ++i)
    {
        if (SplitMenuText(resource.popups[i].text).mnemonicKey == virtualKey)
            return static_cast<int>(i);
    }
    return -1;
}

// Only records the wish; the menu opens when DrawMenuBar next runs. `popup` must be a valid index.
// The highlight goes to the first choosable item, or to -1 if there is none.
void OpenByKeyboard(const MenuResource& resource, int popup)
{
    MenuKeyboard& keyboard = Keyboard();
    keyboard.requestedPopup = popup;
    keyboard.highlighted = NextChoosable(resource.popups[static_cast<std::size_t>(popup)].items, -1, 1);
    keyboard.requestSubmenu = false;
    keyboard.submenuOpen = false;
    keyboard.submenuHighlighted = -1;
}

// Opens the submenu of whatever `highlighted` points at, so the caller must have put the highlight
// on `item` before.
void OpenSubmenuByKeyboard(const MenuItem& item)
{
    MenuKeyboard& keyboard = Keyboard();
    keyboard.requestSubmenu = true;
    keyboard.submenuHighlighted = NextChoosable(item.submenu, -1, 1);
}

// A submenu is opened rather than chosen. Only a real choice returns the item's id together with a
// true third value; a missing or grayed item still reports the key as used, with id 0.
MenuKeyResult ChooseItem(const MenuItem* item)
{
    if (!item || !IsChoosable(*item))
        return {true, 0, false};
    if (!item->submenu.empty())
    {
        OpenSubmenuByKeyboard(*item);
        return {true, 0, false};
    }
    return {true, item->id, true};
}

// Handles a key while the submenu of `parent`, the highlighted item of menu `popup`, is open or
// about to open. The submenu's own mnemonics are tried before the bar's, so a letter used in both
// picks the submenu's item.
MenuKeyResult SubmenuKey(const MenuResource& resource, int popup, const MenuItem& parent, UINT virtualKey,
                         bool alt)
{
    MenuKeyboard& keyboard = Keyboard();
    const int popups = static_cast<int>(resource.popups.size());
    switch (virtualKey)
    {
    case VK_UP:
    case VK_DOWN:
        keyboard.submenuHighlighted =
            NextChoosable(parent.submenu, keyboard.submenuHighlighted, virtualKey == VK_DOWN ? 1 : -1);
        return {true, 0, false};
    case VK_LEFT:
    {
        // Opening the menu again closes its submenu; the keyboard stays on the submenu's item.
        const int item = keyboard.highlighted;
        // This call moves the highlight to the first choosable item, which is why the old one was
        // saved above and is put back below.
        OpenByKeyboard(resource, popup);
        keyboard.highlighted = item;
        return {true, 0, false};
    }
    case VK_RIGHT:
        OpenByKeyboard(resource, (popup + 1) % popups);
        return {true, 0, false};
    case VK_RETURN:
    {
        const MenuItem* item = ItemAt(parent.submenu, keyboard.submenuHighlighted);
        return item && IsChoosable(*item) ? MenuKeyResult{true, item->id, true}
                                          : MenuKeyResult{true, 0, false};
    }
    default:
        break;
    }
    const int withMnemonic = ItemWithMnemonic(parent.submenu, virtualKey);
    if (withMnemonic >= 0)
        return {true, parent.submenu[static_cast<std::size_t>(withMnemonic)].id, true};
    if (alt)
    {
        const int target = PopupWithMnemonic(resource, virtualKey);
        if (target >= 0)
            OpenByKeyboard(resource, target);
    }
    return {true, 0, false};
}

// A line under the mnemonic letter of a label whose text starts at `textPos`.
void UnderlineMnemonic(const MenuText& text, ImVec2 textPos, bool enabled)
{
    // Without a mnemonic both offsets are -1 and would point before the label's first byte.
    if (text.mnemonicBegin < 0)
        return;
    const char* label = text.label.c_str();
    // The line runs from the width of the text before the letter to the width including it, so it
    // fits the letter in a proportional font too.
    const float x0 = textPos.x + ImGui::CalcTextSize(label, label + text.mnemonicBegin).x;
    const float x1 = textPos.x + ImGui::CalcTextSize(label, label + text.mnemonicEnd).x;
    const float y = std::floor(textPos.y + ImGui::GetFont()->Ascent + 1.0f) + 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x0, y), ImVec2(x1, y),
                                        ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled));
}

// A bar menu's label starts half an item spacing right of the cursor, on the line's text base.
void DrawBarMnemonic(const MenuText& text)
{
    // Reads the cursor where the menu's label is about to be placed, so it must run before
    // BeginMenu moves the cursor on.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 textPos(cursor.x + std::floor(style.ItemSpacing.x * 0.5f),
                         cursor.y + ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset);
    UnderlineMnemonic(text, textPos, true);
}

// The highlight of the item the keyboard stands on, the width of the menu, drawn under the item.
void DrawKeyboardHighlight()
{
    // Must run before the item is submitted, since later shapes in a window's draw list cover
    // earlier ones. The content region is relative to the window, hence the added window position.
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float left = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    ImGui::GetWindowDrawList()->AddRectFilled(
        ImVec2(left - style.ItemSpacing.x * 0.5f, cursor.y - style.ItemSpacing.y * 0.5f),
        ImVec2(right + style.ItemSpacing.x * 0.5f,
               cursor.y + ImGui::GetTextLineHeight() + style.ItemSpacing.y * 0.5f),
        ImGui::GetColorU32(ImGuiCol_HeaderHovered));
}

// Draws the items of an open menu (or submenu); `highlighted` follows the mouse. The chosen id.
UINT DrawPopupItems(const std::vector<MenuItem>& items, int& highlighted, bool openHighlightedSubmenu)
{
    MenuKeyboard& keyboard = Keyboard();
    // Only a moving mouse takes the highlight. Otherwise a pointer resting on an item would pull
    // the highlight back in every frame and undo the arrow keys.
    const bool mouseMoved = ImGui::GetIO().MouseDelta.x != 0.0f || ImGui::GetIO().MouseDelta.y != 0.0f;
    // Tells the two levels apart by which field the caller passed by reference; a call with a copy
    // of `highlighted` would be taken for a submenu.
    const bool topLevel = &highlighted == &keyboard.highlighted;
    // Cleared here and set again below only if a submenu is really drawn, so after the loop it
    // tells the truth about this frame.
    if (topLevel)
        keyboard.submenuOpen = false;
    UINT chosen = 0;
    int itemIndex = 0;
    for (const MenuItem& item : items)
    {
        // Separators are counted too, so the number matches the item's place in the vector, which
        // is what the key handling uses.
        const int index = itemIndex++;
        // The index keeps items with equal labels apart in ImGui. Each path through the loop body
        // must pop it, including the early one for separators.
        ImGui::PushID(index);
        if (item.separator)
        {
            ImGui::Separator();
            ImGui::PopID();
            continue;
        }
        const MenuText text = SplitMenuText(item.text);
        if (index == highlighted && IsChoosable(item))
            DrawKeyboardHighlight();
        UnderlineMnemonic(text, ImGui::GetCursorScreenPos(), IsChoosable(item));
        // A top-level item with neither id nor submenu is drawn as a disabled menu entry, since
        // IsChoosable is false for it.
        if (!item.submenu.empty() || (item.id == 0 && topLevel))
        {
            // OpenPopup and BeginMenu must see the same label under the same pushed index, or the
            // request would name a popup that BeginMenu does not look for.
            if (topLevel && openHighlightedSubmenu && index == highlighted)
                ImGui::OpenPopup(text.label.c_str());
            const bool open = ImGui::BeginMenu(text.label.c_str(), IsChoosable(item));
            if (mouseMoved && ImGui::IsItemHovered())
                highlighted = index;
            if (open)
            {
                if (topLevel)
                {
                    keyboard.submenuOpen = true;
                    // The item of an open submenu holds the highlight, because MenuKeyDown sends
                    // keys to a submenu only through the highlighted item.
                    highlighted = index;
                    if (const UINT id = DrawPopupItems(item.submenu, keyboard.submenuHighlighted, false))
                        chosen = id;
                }
                ImGui::EndMenu();
            }
        }
        else
        {
            if (ImGui::MenuItem(text.label.c_str(),
                                text.accelerator.empty() ? nullptr : text.accelerator.c_str(), false,
                                !item.grayed))
                chosen = item.id;
            if (mouseMoved && ImGui::IsItemHovered())
                highlighted = index;
        }
        ImGui::PopID();
    }
    return chosen;
}

// The handle is only compared with the registered addresses; it is not dereferenced unless it is
// one of them.
bool IsRegistered(HMENU menu)
{
    if (!menu)
        return false;
    for (const auto& [number, entry] : Registry().menus)
    {
        if (entry.get() == menu)
            return true;
    }
    return false;
}

} // namespace

void RegisterMenuResource(WORD resourceId, MenuResource resource)
{
    // A number registered before keeps its PlatformMenu, so handles already loaded show the new
    // content. The gray states set in the old content go with it.
    auto& slot = Registry().menus[resourceId];
    if (!slot)
        slot = std::make_unique<PlatformMenu>();
    slot->resource = std::move(resource);
}

const MenuResource* MenuResourceOf(HMENU menu)
{
    return IsRegistered(menu) ? &menu->resource : nullptr;
}

std::string MenuLabel(std::u16string_view text)
{
    return SplitMenuText(text).label;
}

std::string MenuAccelerator(std::u16string_view text)
{
    return SplitMenuText(text).accelerator;
}

UINT MenuMnemonicKey(std::u16string_view text)
{
    return SplitMenuText(text).mnemonicKey;
}

// Computes the height from the default font and the style instead of measuring a drawn bar, so it
// does not depend on DrawMenuBar having run. An unregistered menu takes no room.
float MenuBarHeight(HMENU menu)
{
    if (!MenuResourceOf(menu))
        return 0.0f;
    const ImGuiIO& io = ImGui::GetIO();
    const ImFont* font =
        io.FontDefault ? io.FontDefault : (io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]);
    // Before a font is loaded 13 pixels are assumed; with a vertical frame padding of 3 the bar is
    // then 13 + 2 * 3 = 19 high.
    const float fontSize = font ? font->FontSize * font->Scale * io.FontGlobalScale : 13.0f;
    return fontSize + ImGui::GetStyle().FramePadding.y * 2.0f;
}

// Returns the id of the item chosen with the mouse in this frame, or 0. Commands chosen by key are
// returned by MenuKeyDown instead.
UINT DrawMenuBar(HMENU menu)
{
    const MenuResource* resource = MenuResourceOf(menu);
    // When the bar does not begin, EndMainMenuBar must not be called; the keyboard's requests are
    // left as they are for a later frame.
    if (!resource || !ImGui::BeginMainMenuBar())
        return 0;
    // Every text of the menus, open or not, so that a menu shows its letters when it first opens.
    if (const ImFont* font = ImGui::GetFont())
        for (const MenuPopup& popup : resource->popups)
        {
            NoteMissingLetters(*font, popup.text, MissingLetters());
            NoteMissingLetters(*font, popup.items, MissingLetters());
        }
    MenuKeyboard& keyboard = Keyboard();
    // The requests are copied and cleared first, so each opens its menu once and does not force it
    // open again after the user closes it.
    const int requested = keyboard.requestedPopup;
    const bool requestedSubmenu = keyboard.requestSubmenu;
    keyboard.requestedPopup = -1;
    keyboard.requestSubmenu = false;
    const int previouslyOpen = keyboard.openPopup;
    // Found anew in each frame from what BeginMenu reports, so a menu closed by a click elsewhere
    // is noticed.
    keyboard.openPopup = -1;
    UINT chosen = 0;
    int popupIndex = 0;
    for (const MenuPopup& popup : resource->popups)
    {
        const int index = popupIndex++;
        ImGui::PushID(index);
        const MenuText text = SplitMenuText(popup.text);
        DrawBarMnemonic(text);
        if (index == requested)
            ImGui::OpenPopup(text.label.c_str());
        if (ImGui::BeginMenu(text.label.c_str()))
        {
            keyboard.openPopup = index;
            // A menu the keyboard asked for keeps the highlight that OpenByKeyboard chose. One the
            // mouse opened starts without a highlight, as the old index belonged to another menu.
            if (index != previouslyOpen && index != requested)
                keyboard.highlighted = -1; // the mouse opened it
            if (const UINT id = DrawPopupItems(popup.items, keyboard.highlighted, requestedSubmenu))
                chosen = id;
            ImGui::EndMenu();
        }
        ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
    // With all menus closed the old highlight is dropped, so it cannot act on the next menu
    // opened.
    if (keyboard.openPopup < 0 && keyboard.requestedPopup < 0)
        ResetMenuKeyboard();
    return chosen;
}

// Hands each letter over and forgets it; a letter the font still lacks at the next drawing is
// gathered again.
std::string TakeMissingMenuLetters()
{
    std::string letters = WideToUtf8(MissingLetters());
    MissingLetters().clear();
    return letters;
}

// Works through the key in a fixed order: open a menu if none is open, close on F10 or Escape,
// pass the key to an open submenu, then move or choose in the current menu. The highlight moves at
// once, while menus open with the next frame.
MenuKeyResult MenuKeyDown(HMENU menu, UINT virtualKey, bool alt, bool menuOpen)
{
    const MenuResource* resource = MenuResourceOf(menu);
    MenuKeyboard& keyboard = Keyboard();
    if (!resource || resource->popups.empty())
        return {};
    const int popups = static_cast<int>(resource->popups.size());
    // A requested menu counts as open, so a second key that arrives before the next frame already
    // acts inside it.
    if (!menuOpen && keyboard.requestedPopup < 0)
    {
        int target = -1;
        if (virtualKey == VK_F10 && !alt)
            target = 0;
        else if (alt)
            target = PopupWithMnemonic(*resource, virtualKey);
        if (target < 0)
            return {};
        OpenByKeyboard(*resource, target);
        return {true, 0, false};
    }
    // Tested before the submenu gets the key, so either key ends the whole menu and not just one
    // level.
    if (virtualKey == VK_F10 || virtualKey == VK_ESCAPE)
        return {true, 0, true};
    // The request is newer than the last drawn frame. With menu 0 of 4 open, two presses of Right
    // between frames request 1 and then, counting from 1, request 2.
    const int current = keyboard.requestedPopup >= 0 ? keyboard.requestedPopup : keyboard.openPopup;
    if (current < 0 || current >= popups)
        return {true, 0, false};
    const std::vector<MenuItem>& items = resource->popups[static_cast<std::size_t>(current)].items;
    const MenuItem* highlighted = ItemAt(items, keyboard.highlighted);
    if (highlighted && !highlighted->submenu.empty() && (keyboard.submenuOpen || keyboard.requestSubmenu))
        return SubmenuKey(*resource, current, *highlighted, virtualKey, alt);

    switch (virtualKey)
    {
    case VK_UP:
    case VK_DOWN:
        keyboard.highlighted = NextChoosable(items, keyboard.highlighted, virtualKey == VK_DOWN ? 1 : -1);
        return {true, 0, false};
    case VK_LEFT:
        // Adding `popups` before the subtraction wraps to the left: from menu 0 of 3 it gives (0 +
        // 3 - 1) % 3 = 2.
        OpenByKeyboard(*resource, (current + popups - 1) % popups);
        return {true, 0, false};
    case VK_RIGHT:
        if (highlighted && !highlighted->submenu.empty())
            OpenSubmenuByKeyboard(*highlighted);
        else
            OpenByKeyboard(*resource, (current + 1) % popups);
        return {true, 0, false};
    case VK_RETURN:
        return ChooseItem(highlighted);
    default:
        break;
    }
    const int withMnemonic = ItemWithMnemonic(items, virtualKey);
    if (withMnemonic >= 0)
    {
        // Set before ChooseItem, because a submenu that it opens belongs to the highlighted item.
        keyboard.highlighted = withMnemonic;
        return ChooseItem(ItemAt(items, withMnemonic));
    }
    if (alt)
    {
        const int target = PopupWithMnemonic(*resource, virtualKey);
        if (target >= 0)
            OpenByKeyboard(*resource, target);
    }
    // While a menu is open, keys that match nothing are still reported as used, so they do not act
    // on the program behind it.
    return {true, 0, false};
}

void ResetMenuKeyboard()
{
    Keyboard() = MenuKeyboard{};
}

} // namespace platform

HMENU LoadMenuW(HINSTANCE, LPCWSTR name)
{
    // Menus are known by number only: the name must be a number packed into the pointer, not the
    // address of a text. Null would pass as number 0 and is refused first.
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    const auto number = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    auto& menus = platform::Registry().menus;
    // A lookup with find leaves the map unchanged, whereas the index operator would add an empty
    // entry for an unknown number, which the loops over the registry then dereference.
    auto found = menus.find(number);
    return found == menus.end() ? nullptr : found->second.get();
}

// Frees nothing, since the registry owns the menu and repeated loads of a number share one handle.
// The menu can be loaded and drawn afterwards as before.
BOOL DestroyMenu(HMENU menu)
{
    return platform::IsRegistered(menu) ? TRUE : FALSE;
}

UINT EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    if (!platform::IsRegistered(menu) || (flags & 0x0400u) != 0) // MF_BYPOSITION is not offered
        return static_cast<UINT>(-1);
    // Searches the items directly in the bar's menus and changes the first one with this id.
    for (platform::MenuPopup& popup : menu->resource.popups)
    {
        for (platform::MenuItem& item : popup.items)
        {
            if (!item.separator && item.id == id)
            {
                // The old state is read before it is overwritten, since the caller gets it back.
                // Disabled and grayed are one state here, so an item set with MF_DISABLED later
                // reports MF_GRAYED.
                const UINT previous = item.grayed ? MF_GRAYED : MF_ENABLED;
                item.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
                return previous;
            }
        }
    }
    return static_cast<UINT>(-1);
}

// The texts come from the prompts of all registered menus. An unknown id leaves an empty string in
// the buffer and returns 0.
int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    buffer[0] = 0;
    for (const auto& [number, menu] : platform::Registry().menus)
    {
        for (const platform::MenuPrompt& prompt : menu->resource.prompts)
        {
            if (prompt.id != id)
                continue;
            // One place is kept for the terminator: a prompt of 20 units in a buffer of 8 is cut
            // to 7, the zero goes to index 7, and 7 is returned. The size was checked to be at
            // least 1, so the subtraction cannot wrap.
            const auto length =
                std::min<std::size_t>(prompt.text.size(), static_cast<std::size_t>(bufferSize) - 1);
            std::copy_n(prompt.text.begin(), length, buffer);
            buffer[length] = 0;
            return static_cast<int>(length);
        }
    }
    return 0;
}
