// This file contains the mapping from SDL's keys to the platform's virtual-key codes and keyboard
// scan codes, and the key-state query that the program asks for Ctrl. Keys without a virtual-key
// code map to 0, which the message translation drops; nothing here fails.
#pragma once

#include "platform/core/win_types.h"

#include <SDL.h>

#include <optional>

namespace platform
{

// A key as a key message carries it.
struct VirtualKey
{
    UINT code = 0;         // VK_* or an upper-case letter or digit; 0 for keys the platform has no code for
    UINT scanCode = 0;     // set-1 scan code of the key (bits 16-23 of the message's lParam)
    bool extended = false; // the key is one of the extended keys (bit 24 of lParam)
};

// The virtual key of an SDL key: letters and digits follow the keyboard layout (`keysym.sym`),
// every other key its position (`keysym.scancode`). Shift, Ctrl and Alt map to VK_SHIFT,
// VK_CONTROL and VK_MENU, as key messages carry them.
VirtualKey VirtualKeyFromSdl(const SDL_Keysym& keysym);

// While a key message is handled, GetKeyState answers Shift, Ctrl, Alt and the toggles from the
// state recorded with it, as the platform's key state follows the messages taken from the queue:
// a key released before the message is handled still reads as down. None goes back to the
// keyboard's present state.
void SetMessageKeyMods(std::optional<SDL_Keymod> mods);

} // namespace platform

// The state of a virtual key at the moment of the call: the high bit (the value is negative) when
// the key is down, bit 0 when a toggle key (Caps Lock, Num Lock, Scroll Lock) is on. Covers the
// generic and left/right Shift, Ctrl and Alt, the mouse buttons and every key VirtualKeyFromSdl
// maps; 0 for other codes.
short GetKeyState(int virtualKey);
// As GetKeyState: this platform has one keyboard state, so both queries answer the same.
short GetAsyncKeyState(int virtualKey);
