// This file contains the framework's main window: its creation with the menu, icon and window
// procedure, the procedure itself (the keyboard and message callbacks, then the hot keys and the
// size changes that reset the device), the sizing of the window around its back buffer on its
// monitor's work area with its frame, its minimum size, and the menu bar's keys and commands. A
// window that cannot be made records exit code 1 and leaves no window behind.
#include "platform/framework/framework_state.h"

#include "platform/core/text_conversion.h"
#include "platform/ui/imgui_layer.h"
#include "platform/win32/accelerators.h"
#include "platform/win32/client_area.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/modal_redraw.h"
#include "platform/win32/program_icon.h"
#include "platform/win32/win_user.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace platform
{
namespace
{

constexpr int kInitialClientWidth = 640;
constexpr int kInitialClientHeight = 480;
// The frame a desktop's window manager usually draws (a title bar and thin edges), assumed while
// the window is not yet shown and the real one cannot be asked for.
constexpr int kAssumedTitleBar = 32;
constexpr int kAssumedEdge = 4;

// The window may not be made smaller than the minimum client area (with the menu bar), nor than
// the work area where that is smaller still.
void KeepMinimumWindowSize(SDL_Window* sdl)
{
    const float scale = PixelsPerPoint();
    int width = static_cast<int>(std::ceil(static_cast<float>(kMinimumClientWidth) / scale));
    int height =
        static_cast<int>(std::ceil(static_cast<float>(kMinimumClientHeight + MenuBarPixels()) / scale));
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(sdl), 0), &usable) == 0)
    {
        const WindowFrame frame = MainWindowFrame();
        width = std::max(std::min(width, usable.w - frame.left - frame.right), 1);
        height = std::max(std::min(height, usable.h - frame.top - frame.bottom), 1);
    }
    SDL_SetWindowMinimumSize(sdl, width, height);
}

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool IsFirstPress(LPARAM lParam)
{
    return (HIWORD(lParam) & KF_REPEAT) == 0;
}

// A resize by the user (or the system) in windowed mode resets the device to the new client size.
void HandleSizeChange()
{
    FrameworkState& state = Framework();
    if (!state.device || !state.window || !state.settings.d3d9.pp.Windowed || state.changingDevice)
        return;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(state.window->sdl, &drawableWidth, &drawableHeight);
    const int width = drawableWidth;
    const int height = drawableHeight - MenuBarPixels();
    if (width <= 0 || height <= 0)
        return;
    if (static_cast<UINT>(width) == state.backBuffer.Width &&
        static_cast<UINT>(height) == state.backBuffer.Height)
        return;
    ChangeDevice(true, width, height);
}

LRESULT FrameworkWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FrameworkState& state = Framework();
    if (IsKeyMessage(message) && state.callbacks.keyboard.function)
    {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const bool alt = (GetKeyState(static_cast<int>(VK_MENU)) < 0) || (HIWORD(lParam) & KF_ALTDOWN) != 0;
        state.callbacks.keyboard.function(static_cast<UINT>(wParam), down, alt,
                                          state.callbacks.keyboard.context);
    }
    if (state.callbacks.messages.function)
    {
        bool noFurtherProcessing = false;
        const LRESULT result = state.callbacks.messages.function(
            window, message, wParam, lParam, &noFurtherProcessing, state.callbacks.messages.context);
        if (noFurtherProcessing)
            return result;
    }
    switch (message)
    {
    case WM_SIZE:
        state.minimized = wParam == SIZE_MINIMIZED;
        if (!state.minimized)
            HandleSizeChange();
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && state.escapeQuits && IsFirstPress(lParam))
        {
            SendMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        if (wParam == VK_PAUSE && state.pauseTogglesTime && IsFirstPress(lParam))
        {
            state.timer.SetPaused(!state.timer.IsPaused());
            // A frame shows the change, and what waited for time (a turn) goes on from it.
            state.framesDue = std::max(state.framesDue, 1);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN && state.altEnterTogglesFullScreen && (HIWORD(lParam) & KF_ALTDOWN) &&
            IsFirstPress(lParam))
        {
            DXUTToggleFullScreen();
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool IsGrayedCommand(HMENU menu, UINT id)
{
    const MenuResource* resource = MenuResourceOf(menu);
    if (!resource)
        return false;
    for (const MenuPopup& popup : resource->popups)
    {
        for (const MenuItem& item : popup.items)
        {
            if (!item.separator && item.id == id)
                return item.grayed;
        }
    }
    return false;
}

} // namespace

TranslationContext CurrentTranslationContext()
{
    FrameworkState& state = Framework();
    TranslationContext context;
    PlatformWindow* window = state.window.get();
    if (!window || !window->sdl)
        return context;
    context.window = window;
    context.sdlWindowId = SDL_GetWindowID(window->sdl);
    context.pixelsPerPoint = PixelsPerPoint();
    context.clientTop = MenuBarPixels();
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window->sdl, &drawableWidth, &drawableHeight);
    context.clientWidth = drawableWidth;
    context.clientHeight = std::max(drawableHeight - context.clientTop, 0);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    context.screenX = static_cast<int>(std::lround(static_cast<float>(x) * context.pixelsPerPoint));
    context.screenY =
        static_cast<int>(std::lround(static_cast<float>(y) * context.pixelsPerPoint)) + context.clientTop;
    context.captured = GetCapture() == window;
    context.menuWantsMouse = window->menuAttached && ImGuiMenuIsOpen();
    context.menuHasKeyboard = context.menuWantsMouse;
    context.acceptsFiles = window->acceptsFiles;
    return context;
}

bool TakeMenuKey(const SDL_KeyboardEvent& key)
{
    FrameworkState& state = Framework();
    PlatformWindow* window = state.window.get();
    const UINT virtualKey = VirtualKeyFromSdl(key.keysym).code;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool menuOpen = window->menuAttached && ImGuiMenuIsOpen();
    if (window->menuAttached && HasImGuiContext())
    {
        // With Ctrl held, Alt is part of AltGr: no mnemonic.
        const MenuKeyResult result = MenuKeyDown(window->menu, virtualKey, alt && !ctrl, menuOpen);
        if (result.taken)
        {
            if (result.close)
            {
                CloseImGuiMenus();
                ResetMenuKeyboard();
            }
            if (result.chosen)
                ChooseMenuCommand(result.chosen);
            return true;
        }
    }
    if (key.repeat || menuOpen)
        return false;
    const WORD command = AcceleratorCommand(state.accelerators, virtualKey, shift, ctrl, alt);
    if (command == 0)
        return false;
    // As the platform does, a command grayed in the menu is not sent.
    if (!IsGrayedCommand(window->menu, command))
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return true;
}

// The main window's frame in SDL's units: the real one once the window manager tells it, else the
// usual one, so that a window sized before it is shown fits the work area with its title bar.
WindowFrame MainWindowFrame()
{
    FrameworkState& state = Framework();
    WindowFrame frame;
    if (state.window &&
        SDL_GetWindowBordersSize(state.window->sdl, &frame.top, &frame.left, &frame.bottom, &frame.right) ==
            0 &&
        (SDL_GetWindowFlags(state.window->sdl) & SDL_WINDOW_SHOWN))
        return frame;
    return {kAssumedTitleBar, kAssumedEdge, kAssumedEdge, kAssumedEdge};
}

void LargestWindowedBackBuffer(int& width, int& height)
{
    FrameworkState& state = Framework();
    SDL_Rect usable{0, 0, 0, 0};
    const int display = state.window ? std::max(SDL_GetWindowDisplayIndex(state.window->sdl), 0) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return;
    const WindowFrame frame = MainWindowFrame();
    const float scale = PixelsPerPoint();
    const int maxWidth = static_cast<int>(static_cast<float>(usable.w - frame.left - frame.right) * scale);
    const int maxHeight =
        static_cast<int>(static_cast<float>(usable.h - frame.top - frame.bottom) * scale) - MenuBarPixels();
    width = std::clamp(width, 1, std::max(maxWidth, 1));
    height = std::clamp(height, 1, std::max(maxHeight, 1));
}

void FitWindowToBackBuffer(int width, int height)
{
    FrameworkState& state = Framework();
    if (!state.window || !state.window->sdl)
        return;
    SDL_Window* sdl = state.window->sdl;
    const float scale = PixelsPerPoint();
    const int pointsWidth = static_cast<int>(std::ceil(static_cast<float>(width) / scale));
    const int pointsHeight =
        static_cast<int>(std::ceil(static_cast<float>(height + MenuBarPixels()) / scale));
    SDL_SetWindowSize(sdl, pointsWidth, pointsHeight);
    // Keep the window on its monitor.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(sdl), 0), &usable) != 0)
        return;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    // SDL places the client area; its frame must stay on the work area too.
    const WindowFrame frame = MainWindowFrame();
    const int keptX =
        std::max(std::min(x, usable.x + usable.w - frame.right - pointsWidth), usable.x + frame.left);
    const int keptY =
        std::max(std::min(y, usable.y + usable.h - frame.bottom - pointsHeight), usable.y + frame.top);
    if (keptX != x || keptY != y)
        SDL_SetWindowPosition(sdl, keptX, keptY);
}

bool ChooseMenuCommand(UINT id)
{
    FrameworkState& state = Framework();
    PlatformWindow* window = state.window.get();
    if (!IsLiveWindow(window) || !window->menuAttached)
        return false;
    const MenuResource* menu = MenuResourceOf(window->menu);
    if (!menu)
        return false;
    for (const MenuPopup& popup : menu->popups)
    {
        for (const MenuItem& item : popup.items)
        {
            if (!item.separator && item.id == id)
                return !item.grayed && PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) != FALSE;
        }
    }
    return false;
}

} // namespace platform

using platform::Framework;
using platform::FrameworkState;

HRESULT DXUTCreateWindow(const WCHAR* title, HINSTANCE, HICON icon, HMENU menu, int x, int y)
{
    FrameworkState& state = Framework();
    if (!state.initialised)
    {
        if (const HRESULT hr = DXUTInit(); FAILED(hr))
            return hr;
    }
    if (state.window)
        return S_OK;
    platform::CreateImGuiContext();

    auto window = std::make_unique<PlatformWindow>();
    window->title = title ? std::u16string(title) : std::u16string();
    window->className = u"Direct3DWindowClass";
    window->icon = icon;
    window->menu = platform::MenuResourceOf(menu) ? menu : nullptr;
    window->menuAttached = window->menu != nullptr;
    window->procedure = platform::FrameworkWindowProcedure;

    state.requestedX = state.commandLine.startX.value_or(x);
    state.requestedY = state.commandLine.startY.value_or(y);
    const int sdlX =
        state.requestedX == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : state.requestedX;
    const int sdlY =
        state.requestedY == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : state.requestedY;
    const int menuHeight = window->menu && platform::HasImGuiContext()
                               ? static_cast<int>(std::ceil(platform::MenuBarHeight(window->menu)))
                               : 0;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window->sdl = SDL_CreateWindow(platform::WideToUtf8(window->title).c_str(), sdlX, sdlY,
                                   platform::kInitialClientWidth, platform::kInitialClientHeight + menuHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                       SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->sdl)
    {
        state.exitCode = static_cast<int>(platform::FrameworkExit::Failure);
        return E_FAIL;
    }
    if (SDL_Surface* picture = platform::IconSurface(icon))
        SDL_SetWindowIcon(window->sdl, picture);
    platform::RegisterWindow(window.get());
    state.window = std::move(window);
    platform::SetClientWindow(state.window.get());
    platform::SetModalRedraw(platform::RedrawWhileModal);
    // A modal dialog's time, and the time from its close to the next frame, is no frame's.
    platform::SetModalBoundaries(platform::BeginRest, platform::BeginRest);
    // The size above was in SDL's units; the client area is 640 by 480 real pixels.
    platform::FitWindowToBackBuffer(platform::kInitialClientWidth, platform::kInitialClientHeight);
    platform::KeepMinimumWindowSize(state.window->sdl);
    return S_OK;
}
