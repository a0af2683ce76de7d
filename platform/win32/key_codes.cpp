// This file contains the table from SDL's scan codes to the platform's virtual-key and set-1 scan
// codes, and the key-state queries built on SDL's keyboard and mouse state. It keeps no state.
#include "platform/win32/key_codes.h"

#include "platform/win32/win_messages.h"

#include <array>

namespace platform
{
namespace
{

// Translates SDL keys into virtual-key codes with set-1 scan codes, and answers whether a virtual
// key is down or toggled. Both directions use one table: a key event is looked up by its SDL scan
// code, while a state query searches by virtual-key code and asks SDL about the keys it finds.
// Letters and digits go through the keyboard layout first and use the table's position only as a
// fallback. Modifier and toggle answers come from the state set with SetMessageKeyMods for as long
// as one is set, and from SDL's present state otherwise.
struct KeyEntry
{
    // Unique in the table, so a lookup by this field has at most one answer.
    SDL_Scancode sdl;
    // Not unique: Return and keypad Enter share VK_RETURN, and the left and right Shift keys share
    // VK_SHIFT. A search by code has to look at every entry.
    UINT code;
    // Shared by pairs of keys that only `extended` tells apart: 0x47 is keypad 7 without the flag
    // and Home with it.
    UINT scanCode;
    bool extended;
};

// Keys by position. Letters and digits appear too, for layouts whose letters are not ASCII.
constexpr std::array kKeys = {
    KeyEntry{SDL_SCANCODE_A, 'A', 0x1E, false},
    KeyEntry{SDL_SCANCODE_B, 'B', 0x30, false},
    KeyEntry{SDL_SCANCODE_C, 'C', 0x2E, false},
    KeyEntry{SDL_SCANCODE_D, 'D', 0x20, false},
    KeyEntry{SDL_SCANCODE_E, 'E', 0x12, false},
    KeyEntry{SDL_SCANCODE_F, 'F', 0x21, false},
    KeyEntry{SDL_SCANCODE_G, 'G', 0x22, false},
    KeyEntry{SDL_SCANCODE_H, 'H', 0x23, false},
    KeyEntry{SDL_SCANCODE_I, 'I', 0x17, false},
    KeyEntry{SDL_SCANCODE_J, 'J', 0x24, false},
    KeyEntry{SDL_SCANCODE_K, 'K', 0x25, false},
    KeyEntry{SDL_SCANCODE_L, 'L', 0x26, false},
    KeyEntry{SDL_SCANCODE_M, 'M', 0x32, false},
    KeyEntry{SDL_SCANCODE_N, 'N', 0x31, false},
    KeyEntry{SDL_SCANCODE_O, 'O', 0x18, false},
    KeyEntry{SDL_SCANCODE_P, 'P', 0x19, false},
    KeyEntry{SDL_SCANCODE_Q, 'Q', 0x10, false},
    KeyEntry{SDL_SCANCODE_R, 'R', 0x13, false},
    KeyEntry{SDL_SCANCODE_S, 'S', 0x1F, false},
    KeyEntry{SDL_SCANCODE_T, 'T', 0x14, false},
    KeyEntry{SDL_SCANCODE_U, 'U', 0x16, false},
    KeyEntry{SDL_SCANCODE_V, 'V', 0x2F, false},
    KeyEntry{SDL_SCANCODE_W, 'W', 0x11, false},
    KeyEntry{SDL_SCANCODE_X, 'X', 0x2D, false},
    KeyEntry{SDL_SCANCODE_Y, 'Y', 0x15, false},
    KeyEntry{SDL_SCANCODE_Z, 'Z', 0x2C, false},
    KeyEntry{SDL_SCANCODE_1, '1', 0x02, false},
    KeyEntry{SDL_SCANCODE_2, '2', 0x03, false},
    KeyEntry{SDL_SCANCODE_3, '3', 0x04, false},
    KeyEntry{SDL_SCANCODE_4, '4', 0x05, false},
    KeyEntry{SDL_SCANCODE_5, '5', 0x06, false},
    KeyEntry{SDL_SCANCODE_6, '6', 0x07, false},
    KeyEntry{SDL_SCANCODE_7, '7', 0x08, false},
    KeyEntry{SDL_SCANCODE_8, '8', 0x09, false},
    KeyEntry{SDL_SCANCODE_9, '9', 0x0A, false},
    KeyEntry{SDL_SCANCODE_0, '0', 0x0B, false},
    KeyEntry{SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    KeyEntry{SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    KeyEntry{SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    KeyEntry{SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    KeyEntry{SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    KeyEntry{SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    KeyEntry{SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    KeyEntry{SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    KeyEntry{SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    KeyEntry{SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    KeyEntry{SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    KeyEntry{SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    KeyEntry{SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    KeyEntry{SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    KeyEntry{SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    KeyEntry{SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    KeyEntry{SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    KeyEntry{SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    KeyEntry{SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    KeyEntry{SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    KeyEntry{SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    KeyEntry{SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    KeyEntry{SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    KeyEntry{SDL_SCANCODE_F6, VK_F6, 0x40, false},
    KeyEntry{SDL_SCANCODE_F7, VK_F7, 0x41, false},
    KeyEntry{SDL_SCANCODE_F8, VK_F8, 0x42, false},
    KeyEntry{SDL_SCANCODE_F9, VK_F9, 0x43, false},
    KeyEntry{SDL_SCANCODE_F10, VK_F10, 0x44, false},
    KeyEntry{SDL_SCANCODE_F11, VK_F11, 0x57, false},
    KeyEntry{SDL_SCANCODE_F12, VK_F12, 0x58, false},
    KeyEntry{SDL_SCANCODE_F13, VK_F13, 0x64, false},
    KeyEntry{SDL_SCANCODE_F14, VK_F14, 0x65, false},
    KeyEntry{SDL_SCANCODE_F15, VK_F15, 0x66, false},
    KeyEntry{SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    KeyEntry{SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    KeyEntry{SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    KeyEntry{SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    KeyEntry{SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    KeyEntry{SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    KeyEntry{SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    KeyEntry{SDL_SCANCODE_END, VK_END, 0x4F, true},
    KeyEntry{SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    KeyEntry{SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    KeyEntry{SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    KeyEntry{SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    KeyEntry{SDL_SCANCODE_UP, VK_UP, 0x48, true},
    KeyEntry{SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    KeyEntry{SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    KeyEntry{SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    KeyEntry{SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    KeyEntry{SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    KeyEntry{SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    KeyEntry{SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    KeyEntry{SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    KeyEntry{SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    KeyEntry{SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    KeyEntry{SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    KeyEntry{SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    KeyEntry{SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    KeyEntry{SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    KeyEntry{SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    KeyEntry{SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    KeyEntry{SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    KeyEntry{SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    KeyEntry{SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    KeyEntry{SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    KeyEntry{SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    KeyEntry{SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    KeyEntry{SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    KeyEntry{SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    KeyEntry{SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    KeyEntry{SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// Returns a pointer into the constant table, so it stays valid for the whole run; null for a key
// that has no entry.
const KeyEntry* EntryOf(SDL_Scancode scancode)
{
    for (const KeyEntry& entry : kKeys)
    {
        if (entry.sdl == scancode)
            return &entry;
    }
    return nullptr;
}

bool ScancodeDown(SDL_Scancode scancode)
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // SDL's array has `count` entries indexed by scan code, so the range is checked before the
    // read; a scan code outside it counts as up.
    return keys && scancode >= 0 && scancode < count && keys[scancode] != 0;
}

// The search goes on after an entry whose key is up, because another key may carry the same code:
// with only keypad Enter held, the Return entry fails and the later keypad entry answers true for
// VK_RETURN.
bool AnyScancodeDownFor(UINT code)
{
    for (const KeyEntry& entry : kKeys)
    {
        if (entry.code == code && ScancodeDown(entry.sdl))
            return true;
    }
    return false;
}

// Empty means that no key message is being handled. An optional is needed because KMOD_NONE is
// itself a valid recorded state: a message that came with no modifier held.
std::optional<SDL_Keymod>& MessageKeyMods()
{
    static std::optional<SDL_Keymod> mods;
    return mods;
}

SDL_Keymod CurrentMods()
{
    return MessageKeyMods() ? *MessageKeyMods() : SDL_GetModState();
}

// Modifiers are answered from the modifier state, mouse buttons from SDL's mouse state, and the
// remaining keys from the keyboard array. Only the modifiers follow a recorded message state;
// buttons and ordinary keys are read as they are now.
bool VirtualKeyDown(UINT code)
{
    const SDL_Keymod mods = CurrentMods();
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    switch (code)
    {
    // The left and right codes have no entry in the table, which carries only the generic ones, so
    // they must be answered here. The generic masks cover both sides.
    case VK_SHIFT:
        return (mods & KMOD_SHIFT) != 0;
    case VK_LSHIFT:
        return (mods & KMOD_LSHIFT) != 0;
    case VK_RSHIFT:
        return (mods & KMOD_RSHIFT) != 0;
    case VK_CONTROL:
        return (mods & KMOD_CTRL) != 0;
    case VK_LCONTROL:
        return (mods & KMOD_LCTRL) != 0;
    case VK_RCONTROL:
        return (mods & KMOD_RCTRL) != 0;
    case VK_MENU:
        return (mods & KMOD_ALT) != 0;
    case VK_LMENU:
        return (mods & KMOD_LALT) != 0;
    case VK_RMENU:
        return (mods & KMOD_RALT) != 0;
    case VK_LBUTTON:
        return (buttons & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON:
        return (buttons & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON:
        return (buttons & SDL_BUTTON_MMASK) != 0;
    case VK_XBUTTON1:
        return (buttons & SDL_BUTTON_X1MASK) != 0;
    case VK_XBUTTON2:
        return (buttons & SDL_BUTTON_X2MASK) != 0;
    default:
        break;
    }
    // This mirrors VirtualKeyFromSdl, so that a letter's message and its state query mean the same
    // key. On a French layout 'A' becomes 'a', which SDL finds at SDL_SCANCODE_Q, and that key is
    // the one tested.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
    {
        // SDL's key codes for letters are the lower-case ASCII values, so 'A' (65) becomes 'a'
        // (97); digits have the same value in both systems.
        const SDL_Keycode key = (code >= 'A' && code <= 'Z') ? static_cast<SDL_Keycode>(code - 'A' + 'a')
                                                             : static_cast<SDL_Keycode>(code);
        const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
        // A layout with no key for this letter or digit falls through to the table, which finds
        // the key by its position.
        if (scancode != SDL_SCANCODE_UNKNOWN)
            return ScancodeDown(scancode);
    }
    return AnyScancodeDownFor(code);
}

// Codes other than the three lock keys have no toggle state and answer false.
bool VirtualKeyToggled(UINT code)
{
    const SDL_Keymod mods = CurrentMods();
    switch (code)
    {
    case VK_CAPITAL:
        return (mods & KMOD_CAPS) != 0;
    case VK_NUMLOCK:
        return (mods & KMOD_NUM) != 0;
    case VK_SCROLL:
        return (mods & KMOD_SCROLL) != 0;
    default:
        return false;
    }
}

} // namespace

// The state stays in force until the next call, so whoever sets it for a message has to pass an
// empty value once the message is handled.
void SetMessageKeyMods(std::optional<SDL_Keymod> mods)
{
    MessageKeyMods() = mods;
}

// The position fills in all three fields first, then the layout may replace the code alone; scan
// code and extended flag stay those of the physical key. On a French layout the key at
// SDL_SCANCODE_Q gives 'Q' and 0x10, then its symbol 'a' changes the code to 'A' and leaves 0x10.
// Keypad digits have their own SDL symbols, outside the SDLK_0 to SDLK_9 range, and so keep their
// VK_NUMPAD codes.
VirtualKey VirtualKeyFromSdl(const SDL_Keysym& keysym)
{
    const KeyEntry* entry = EntryOf(keysym.scancode);
    VirtualKey key;
    if (entry)
        key = {entry->code, entry->scanCode, entry->extended};
    // Letters and digits follow the layout, as the platform's virtual keys do.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        key.code = static_cast<UINT>('A' + (keysym.sym - SDLK_a));
    else if (keysym.sym >= SDLK_0 && keysym.sym <= SDLK_9)
        key.code = static_cast<UINT>(keysym.sym);
    // A key with neither an entry nor a letter or digit symbol leaves with the zeros of a fresh
    // VirtualKey.
    return key;
}

} // namespace platform

short GetKeyState(int virtualKey)
{
    // Virtual-key codes fit in one byte and 0 is not a key, so anything else reads as up and not
    // toggled.
    if (virtualKey <= 0 || virtualKey > 0xFF)
        return 0;
    const UINT code = static_cast<UINT>(virtualKey);
    int state = 0;
    if (platform::VirtualKeyDown(code))
        state |= 0x8000;
    if (platform::VirtualKeyToggled(code))
        state |= 0x0001;
    // Bit 15 becomes the sign of the short: a key that is only down gives 0x8000, which is -32768,
    // and Caps Lock held while on gives 0x8001, which is -32767. A caller testing for a toggle has
    // to mask bit 0 rather than compare with 1.
    return static_cast<short>(static_cast<std::uint16_t>(state));
}

// Because it forwards, this query also takes modifiers and toggles from the state set by
// SetMessageKeyMods while there is one.
short GetAsyncKeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}
