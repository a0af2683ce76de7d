// This file contains the translation of SDL's events into the platform's window messages: keys and
// system keys with virtual-key codes and the Alt state, mouse moves, buttons, double-clicks and
// wheel turns in client coordinates (real pixels, below the menu bar), size changes, closing, and
// the files of one drop gathered into one WM_DROPFILES.
// It decides and packs only; posting the messages is the caller's. Events it has no message for
// produce none.
#pragma once

#include "platform/core/win_types.h"

#include <SDL.h>

#include <optional>

#include <array>
#include <string>
#include <vector>

namespace platform
{

// One window message as the window procedure receives it.
struct WindowMessage
{
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Shift, Ctrl, Alt and the toggles as they were at a key event, which GetKeyState answers while
    // the message is handled; none for other messages (GetKeyState then reads the keyboard).
    std::optional<SDL_Keymod> keyMods = std::nullopt;
};

// Where the window and its client area are when an event is translated.
struct TranslationContext
{
    HWND window = nullptr;
    Uint32 sdlWindowId = 0; // events of other windows are not ours
    int clientTop = 0;      // pixels of menu bar above the client area
    int clientWidth = 0;    // client area (back buffer) in pixels
    int clientHeight = 0;
    float pixelsPerPoint = 1.f; // SDL's window coordinates times this give pixels
    int screenX = 0;            // the client area's top-left corner on the screen, in pixels
    int screenY = 0;
    bool captured = false;        // the window holds the mouse capture: points outside still count
    bool menuWantsMouse = false;  // a menu of the bar is open: the mouse belongs to it
    bool menuHasKeyboard = false; // a menu of the bar is open: the keys belong to it
    bool acceptsFiles = false;    // files dropped on the window become WM_DROPFILES
};

// What translation remembers between events: the keys that are down (to mark auto-repeat), whether
// Alt was pressed alone, the mouse buttons, and the part of a wheel notch not yet sent.
class MessageTranslator
{
public:
    // Appends the messages `event` stands for to `out`.
    void Translate(const SDL_Event& event, const TranslationContext& context,
                   std::vector<WindowMessage>& out);
    // Forgets every key and button, as after a loss of focus.
    void Reset();

private:
    void TranslateKey(const SDL_KeyboardEvent& key, const TranslationContext& context,
                      std::vector<WindowMessage>& out);
    void TranslateButton(const SDL_MouseButtonEvent& button, const TranslationContext& context,
                         std::vector<WindowMessage>& out);
    void TranslateWheel(const SDL_MouseWheelEvent& wheel, const TranslationContext& context,
                        std::vector<WindowMessage>& out);
    void TranslateDrop(const SDL_DropEvent& drop, const TranslationContext& context,
                       std::vector<WindowMessage>& out);
    WPARAM MouseKeyState() const;

    std::array<bool, SDL_NUM_SCANCODES> keysDown_{};
    bool altAlone_ = false;
    Uint32 buttons_ = 0; // SDL_BUTTON masks
    float wheelRemainder_ = 0.f;
    float horizontalWheelRemainder_ = 0.f;
    bool dropping_ = false;               // between the begin and the end of a drop
    std::vector<std::u16string> dropped_; // the files of the drop so far
};

} // namespace platform
