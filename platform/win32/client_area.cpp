// This file contains the main window's client area. Only the main window and the back buffer's size
// are kept, as the framework set them; everything else (the window's scale, its drawable size, the
// menu bar's height) is read when asked, so a window moved to another screen or resized by the
// desktop is described as it is now.
#include "platform/win32/client_area.h"

#include "platform/win32/menu_bar.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{

struct ClientAreaState
{
    HWND window = nullptr;
    bool hasBackBuffer = false;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
};

ClientAreaState& State()
{
    static ClientAreaState state;
    return state;
}

} // namespace

void SetClientWindow(HWND window)
{
    State().window = window;
}

void SetClientBackBuffer(int width, int height)
{
    ClientAreaState& state = State();
    state.hasBackBuffer = true;
    state.backBufferWidth = width;
    state.backBufferHeight = height;
}

void ClearClientBackBuffer()
{
    ClientAreaState& state = State();
    state.hasBackBuffer = false;
    state.backBufferWidth = 0;
    state.backBufferHeight = 0;
}

float PixelsPerPoint()
{
    const HWND window = State().window;
    if (!window || !window->sdl)
        return 1.f;
    int width = 0;
    int height = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    SDL_GL_GetDrawableSize(window->sdl, &drawableWidth, &drawableHeight);
    return (width > 0 && drawableWidth > 0) ? static_cast<float>(drawableWidth) / static_cast<float>(width)
                                            : 1.f;
}

int MenuBarPixels()
{
    const HWND window = State().window;
    // The menu bar is measured with the current ImGui context's font and style.
    if (!window || !window->menuAttached || !ImGui::GetCurrentContext())
        return 0;
    return static_cast<int>(std::ceil(MenuBarHeight(window->menu) * PixelsPerPoint()));
}

ClientArea GetClientArea()
{
    const ClientAreaState& state = State();
    ClientArea area;
    if (!state.window || !state.window->sdl)
        return area;
    area.top = MenuBarPixels();
    area.pixelsPerPoint = PixelsPerPoint();
    if (state.hasBackBuffer)
    {
        area.width = state.backBufferWidth;
        area.height = state.backBufferHeight;
    }
    else
    {
        SDL_GL_GetDrawableSize(state.window->sdl, &area.width, &area.height);
        area.height = std::max(area.height - area.top, 0);
    }
    return area;
}

} // namespace platform
