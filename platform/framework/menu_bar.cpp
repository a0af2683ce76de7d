// This file contains the menu-resource registry and the Dear ImGui menu bar declared in
// menu_bar.h. The registry owns one PlatformMenu per resource number for the life of the process,
// so handles never dangle; drawing reads the resource and changes nothing in it.
#include "platform/framework/menu_bar.h"

#include "platform/core/text_conversion.h"

#include <imgui.h>

#include <algorithm>
#include <map>
#include <memory>

// Menus are stored under a number, and the address of the stored object is itself the HMENU that
// LoadMenuW hands out. Calls that take a handle look it up in the registry before reading through
// it, so an unknown one gets a null, zero or failure result. EnableMenuItem writes the grayed flag
// into the stored resource, which DrawMenuBar reads on its next call. DrawMenuBar only returns the
// chosen command's id; acting on it is the caller's part. LoadStringW searches the prompts of the
// same registered menus.
struct PlatformMenu
{
    platform::MenuResource resource;
};

namespace platform
{
namespace
{

struct MenuRegistry
{
    std::map<WORD, std::unique_ptr<PlatformMenu>> menus;
};

MenuRegistry& Registry()
{
    static MenuRegistry registry;
    return registry;
}

// Compares addresses only and does not read through the handle, so a stale or foreign pointer is
// simply not found.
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
    auto& slot = Registry().menus[resourceId];
    // Registering a number again keeps the object and replaces its contents: handles already
    // loaded stay valid, but pointers into the old popups and items do not.
    if (!slot)
        slot = std::make_unique<PlatformMenu>();
    slot->resource = std::move(resource);
}

const MenuResource* MenuResourceOf(HMENU menu)
{
    return IsRegistered(menu) ? &menu->resource : nullptr;
}

// A single ampersand marks a mnemonic and is dropped; a doubled one stands for itself, so "Save &&
// E&xit" becomes "Save & Exit".
std::string MenuLabel(std::u16string_view text)
{
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'&')
        {
            if (i + 1 < text.size() && text[i + 1] == u'&')
            {
                shown.push_back(u'&');
                // Steps over the second of the pair; otherwise "&&&&" would give three ampersands
                // instead of two.
                ++i;
            }
            continue;
        }
        shown.push_back(text[i]);
    }
    return WideToUtf8(shown);
}

float MenuBarHeight(HMENU menu)
{
    if (!MenuResourceOf(menu))
        return 0.0f;
    const ImGuiIO& io = ImGui::GetIO();
    // Works from the font's own data, not the current font, so the height can be had before the
    // first frame. A 13-pixel font at scale 1 with a padding of 3 gives 19.
    const ImFont* font =
        io.FontDefault ? io.FontDefault : (io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]);
    const float fontSize = font ? font->FontSize * font->Scale * io.FontGlobalScale : 13.0f;
    return fontSize + ImGui::GetStyle().FramePadding.y * 2.0f;
}

UINT DrawMenuBar(HMENU menu)
{
    const MenuResource* resource = MenuResourceOf(menu);
    if (!resource || !ImGui::BeginMainMenuBar())
        return 0;
    // Zero means nothing was chosen, so an item with id 0 could not be told from no choice.
    UINT chosen = 0;
    int popupIndex = 0;
    for (const MenuPopup& popup : resource->popups)
    {
        // The index keeps popups with equal labels apart in Dear ImGui.
        ImGui::PushID(popupIndex++);
        if (ImGui::BeginMenu(MenuLabel(popup.text).c_str()))
        {
            int itemIndex = 0;
            for (const MenuItem& item : popup.items)
            {
                ImGui::PushID(itemIndex++);
                if (item.separator)
                    ImGui::Separator();
                else if (ImGui::MenuItem(MenuLabel(item.text).c_str(), nullptr, false, !item.grayed))
                    chosen = item.id;
                ImGui::PopID();
            }
            ImGui::EndMenu();
        }
        ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
    return chosen;
}

} // namespace platform

HMENU LoadMenuW(HINSTANCE, LPCWSTR name)
{
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    const auto number = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    auto& menus = platform::Registry().menus;
    auto found = menus.find(number);
    return found == menus.end() ? nullptr : found->second.get();
}

// Frees nothing: the registry keeps the menu, and the handle goes on working.
BOOL DestroyMenu(HMENU menu)
{
    return platform::IsRegistered(menu) ? TRUE : FALSE;
}

UINT EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    if (!platform::IsRegistered(menu) || (flags & 0x0400u) != 0) // MF_BYPOSITION is not offered
        return static_cast<UINT>(-1);
    for (platform::MenuPopup& popup : menu->resource.popups)
    {
        for (platform::MenuItem& item : popup.items)
        {
            if (!item.separator && item.id == id)
            {
                const UINT previous = item.grayed ? MF_GRAYED : MF_ENABLED;
                // Disabled and grayed are one state here, so a later call reports either as
                // MF_GRAYED.
                item.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
                return previous;
            }
        }
    }
    return static_cast<UINT>(-1);
}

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
            // Leaves room for the terminator: an 8-character prompt in a buffer of 5 is cut to 4,
            // and 4 is returned.
            const auto length =
                std::min<std::size_t>(prompt.text.size(), static_cast<std::size_t>(bufferSize) - 1);
            std::copy_n(prompt.text.begin(), length, buffer);
            buffer[length] = 0;
            return static_cast<int>(length);
        }
    }
    return 0;
}
