// This file contains the platform's side of a window handle: what a window is (its SDL window,
// title, class, icon, menu and window procedure), the registry that tells live windows from
// destroyed or unknown handles, and the queue of posted messages. A handle that is not registered
// is never dereferenced, so stale handles fail cleanly.
#pragma once

#include "platform/core/win_types.h"
#include "platform/win32/message_translation.h"

#include <SDL.h>

#include <string>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct PlatformWindow
{
    SDL_Window* sdl = nullptr;
    std::u16string title;
    std::u16string className;
    HICON icon = nullptr;
    HMENU menu = nullptr;      // the menu given at creation, kept while it is detached
    bool menuAttached = false; // drawn above the client area (windowed mode)
    bool destroyed = false;
    bool acceptsFiles = false; // files dropped on it arrive as WM_DROPFILES
    WNDPROC procedure = nullptr;
};

namespace platform
{

// Makes the window reachable for messages. The caller keeps the window's memory.
void RegisterWindow(HWND window);
// Makes the window unknown: later messages to it fail, queued ones are dropped.
void UnregisterWindow(HWND window);
// The window is registered and not destroyed.
bool IsLiveWindow(HWND window);
// Queues `message` with what it carries (PostMessageW for a message with a recorded key state).
void PostWindowMessage(const WindowMessage& message);
// Takes the oldest posted message; false when the queue is empty.
bool TakePostedMessage(WindowMessage& message);
// Drops every posted message and the capture, as at the end of a run.
void ClearMessageState();

} // namespace platform
