// This file contains the window's title calls: the title is kept with the window and handed to SDL,
// which shows it on the desktop's frame and task bar. A window that does not exist or was destroyed
// is left alone and the call answers FALSE or 0.
#include "platform/core/text_conversion.h"
#include "platform/win32/win_user.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!text || !IsWindow(window))
        return FALSE;
    window->title = text;
    if (window->sdl)
        SDL_SetWindowTitle(window->sdl, platform::WideToUtf8(window->title).c_str());
    return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR text, int size)
{
    if (!text || size <= 0 || !IsWindow(window))
        return 0;
    const auto length = std::min<std::size_t>(window->title.size(), static_cast<std::size_t>(size) - 1);
    std::copy_n(window->title.begin(), length, text);
    text[length] = 0;
    return static_cast<int>(length);
}
