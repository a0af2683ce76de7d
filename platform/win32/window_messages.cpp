// This file contains the posting and sending of window messages, the default processing, window
// destruction and mouse capture over the registry of live windows. The queue and the capture are
// process-wide, as the platform's are per thread (the program has one thread).
#include "platform/win32/dropped_files.h"
#include "platform/win32/win_user.h"
#include "platform/win32/window_registry.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace platform
{
namespace
{

// A handle is looked up in one list before anything is read through it, so an unknown pointer is
// compared but not followed. Posted messages wait in arrival order until TakePostedMessage hands
// them out, while sent ones run the window's procedure inside the call. DestroyWindow only marks a
// window, which stays listed until UnregisterWindow but no longer counts as live. Procedures can
// call back into these functions, so capture changes are stored before the window losing it is
// told.
struct MessageState
{
    std::vector<HWND> windows;
    std::deque<WindowMessage> posted;
    HWND capture = nullptr;
};

MessageState& State()
{
    static MessageState state;
    return state;
}

bool IsRegistered(HWND window)
{
    const auto& windows = State().windows;
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

void RegisterWindow(HWND window)
{
    if (window && !IsRegistered(window))
        State().windows.push_back(window);
}

void UnregisterWindow(HWND window)
{
    MessageState& state = State();
    std::erase(state.windows, window);
    // A window created later at the same address would otherwise receive these messages.
    std::erase_if(state.posted, [window](const WindowMessage& message) { return message.window == window; });
    if (state.capture == window)
        state.capture = nullptr;
}

bool IsLiveWindow(HWND window)
{
    // The lookup must come first: it keeps `destroyed` from being read through an unknown or null
    // handle.
    return IsRegistered(window) && !window->destroyed;
}

void PostWindowMessage(const WindowMessage& message)
{
    if (!message.window || IsLiveWindow(message.window))
        State().posted.push_back(message);
}

bool TakePostedMessage(WindowMessage& message)
{
    MessageState& state = State();
    if (state.posted.empty())
        return false;
    message = state.posted.front();
    state.posted.pop_front();
    return true;
}

void ClearMessageState()
{
    MessageState& state = State();
    state.posted.clear();
    // Unlike ReleaseCapture, this sends no WM_CAPTURECHANGED, so no window procedure runs here.
    if (state.capture)
        SDL_CaptureMouse(SDL_FALSE);
    state.capture = nullptr;
}

} // namespace platform

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !platform::IsLiveWindow(window))
        return FALSE;
    platform::State().posted.push_back({window, message, wParam, lParam});
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!platform::IsLiveWindow(window) || !window->procedure)
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    // With no window attached, the message survives the purge in DestroyWindow, even when posted
    // from a WM_DESTROY handler.
    platform::State().posted.push_back({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    // A drop nobody took is freed here; one already finished is left alone.
    if (message == WM_DROPFILES)
        DragFinish(reinterpret_cast<HDROP>(wParam));
    return 0;
}

BOOL DestroyWindow(HWND window)
{
    if (!platform::IsLiveWindow(window))
        return FALSE;
    // Done while the window is still live, or SendMessageW would not deliver its
    // WM_CAPTURECHANGED.
    if (platform::State().capture == window)
        ReleaseCapture();
    // The flag is set only afterwards, because SendMessageW answers 0 for a destroyed window
    // without calling its procedure.
    SendMessageW(window, WM_DESTROY, 0, 0);
    window->destroyed = true;
    if (window->sdl)
        SDL_HideWindow(window->sdl);
    // Purging last also drops what the WM_DESTROY handler posted to this window.
    std::erase_if(platform::State().posted,
                  [window](const platform::WindowMessage& queued) { return queued.window == window; });
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return platform::IsLiveWindow(window) ? TRUE : FALSE;
}

HWND SetCapture(HWND window)
{
    if (!platform::IsLiveWindow(window))
        return nullptr;
    platform::MessageState& state = platform::State();
    const HWND previous = state.capture;
    state.capture = window;
    SDL_CaptureMouse(SDL_TRUE); // refused by some video drivers; the window still gets our messages
    if (previous)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture()
{
    platform::MessageState& state = platform::State();
    const HWND previous = state.capture;
    if (!previous)
        return TRUE;
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again returns at
    // once instead of recursing.
    state.capture = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
    SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return platform::State().capture;
}
