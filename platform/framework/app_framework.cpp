// This file contains the framework's set-up, its main window and window procedure, and the main
// loop with its frames: callback registration, initialisation, window creation and sizing, event
// pumping into window messages, the hot keys, menu commands and the queries of the current state.
// Device selection and the device's lifecycle are in device_lifecycle.cpp. A failure records the
// exit code and leaves the framework in a state DXUTShutdown can always clean up.
#include "platform/framework/app_framework.h"

#include "platform/framework/accelerators.h"
#include "platform/framework/client_area.h"
#include "platform/framework/framework_state.h"
#include "platform/framework/imgui_layer.h"
#include "platform/framework/menu_bar.h"
#include "platform/framework/program_icon.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/win_user.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform
{
namespace
{

constexpr int kInitialClientWidth = 640;
constexpr int kInitialClientHeight = 480;
// No timer subsystem: frames are timed with the performance counter, and its thread would only
// outlive the loop.
constexpr Uint32 kSdlSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
// Frames drawn after anything happened: Dear ImGui settles a closed menu or a popup that sizes
// itself a frame or two late, and those frames must reach the screen before the loop rests. An
// open menu changes only with the mouse and the keys, so it rests too.
constexpr int kFramesAfterActivity = 3;

// SDL's video and the GL driver it loads stay for the life of the process, as in a program that
// makes one window: if each shutdown ended them, the driver would be unloaded with what it keeps
// at every run of the framework in one process. Called with video started; false on failure.
bool KeepVideoForTheProcess()
{
    static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    return kept;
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

// Events of the window system and the user; an application's own events (SDL_USEREVENT and
// above) only wake the loop.
bool IsActivity(const SDL_Event& event)
{
    return event.type < SDL_USEREVENT;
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

// The menu bar's keys (F10, Alt with a mnemonic, and every key while a menu is open) and the
// accelerators go no further than the menus: true when the key was taken.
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

// Turns one SDL event into queued window messages; true when it was activity.
bool TranslateEvent(const SDL_Event& event)
{
    FrameworkState& state = Framework();
    ImGuiProcessEvent(event);
    if (!state.window)
        return IsActivity(event);
    if (event.type == SDL_KEYDOWN &&
        (event.key.windowID == 0 || event.key.windowID == SDL_GetWindowID(state.window->sdl)) &&
        TakeMenuKey(event.key))
        return true;
    // Another window taking the focus takes the mouse too, as the platform's windows do.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
        GetCapture() == state.window.get())
        ReleaseCapture();
    const TranslationContext context = CurrentTranslationContext();
    std::vector<WindowMessage> messages;
    state.translator.Translate(event, context, messages);
    const bool keyEvent = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
    for (WindowMessage& message : messages)
    {
        if (keyEvent)
            message.keyMods = static_cast<SDL_Keymod>(event.key.keysym.mod);
        PostWindowMessage(message);
    }
    return IsActivity(event);
}

// The event's translation; the text of a drop event is the receiver's to free.
bool HandleEvent(SDL_Event& event)
{
    const bool activity = TranslateEvent(event);
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT)
    {
        SDL_free(event.drop.file);
        event.drop.file = nullptr;
    }
    return activity;
}

// Turns every waiting SDL event into queued window messages; true when any of them was activity.
bool PumpEvents()
{
    SDL_Event event;
    bool activity = false;
    while (SDL_PollEvent(&event))
        activity = HandleEvent(event) || activity;
    return activity;
}

enum class Dispatch
{
    Nothing,
    Messages,
    Quit,
};

// Hands every queued message to its window.
Dispatch DispatchPostedMessages()
{
    Dispatch result = Dispatch::Nothing;
    WindowMessage message;
    while (TakePostedMessage(message))
    {
        if (!message.window)
        {
            if (message.message == WM_QUIT)
                return Dispatch::Quit;
            continue;
        }
        result = Dispatch::Messages;
        SetMessageKeyMods(message.keyMods);
        SendMessageW(message.window, message.message, message.wParam, message.lParam);
        SetMessageKeyMods(std::nullopt);
    }
    return result;
}

// Automation and measurements expect a frame on every turn of the loop, as before the loop rested.
bool DrawsContinuously()
{
    const CommandLineSettings& commandLine = Framework().commandLine;
    return commandLine.quitAfterFrame.has_value() || commandLine.constantFrameTime.has_value();
}

// Sleeps until an event arrives (or the wait's limit passes, so that nothing can keep the loop
// asleep for good). The time slept is no frame's: neither the next frame's elapsed time nor the
// frame rate counts it.
void RestUntilEvent()
{
    FrameworkState& state = Framework();
    PauseStatistics();
    SDL_Event event;
    const bool woken = SDL_WaitEventTimeout(&event, static_cast<int>(state.restingWaitLimit)) != 0;
    state.timer.SkipTime();
    ResumeStatistics();
    ++state.rests;
    if (woken && HandleEvent(event))
        state.framesDue = std::max(state.framesDue, kFramesAfterActivity);
}

// Clears what the back buffer does not cover (the strip the menu bar stands on, a window not yet
// fitted to its back buffer), keeping the GL state the device set. The back buffer's own pixels are
// the program's to clear.
void ClearWindowMargins()
{
    FrameworkState& state = Framework();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(state.window->sdl, &width, &height);
    const int coveredWidth = std::min(width, static_cast<int>(state.backBuffer.Width));
    const int coveredHeight = std::min(height, static_cast<int>(state.backBuffer.Height));
    if (coveredWidth >= width && coveredHeight >= height)
        return;
    GLfloat colour[4] = {};
    GLint box[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    // The back buffer is the window's lower left part (GL counts rows from the bottom).
    if (coveredHeight < height)
    {
        glScissor(0, coveredHeight, width, height - coveredHeight);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (coveredWidth < width)
    {
        glScissor(coveredWidth, 0, width - coveredWidth, coveredHeight);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
}

} // namespace

FrameworkState& Framework()
{
    static FrameworkState state;
    return state;
}

float PixelsPerPoint()
{
    FrameworkState& state = Framework();
    if (!state.window || !state.window->sdl)
        return 1.f;
    int width = 0;
    int height = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(state.window->sdl, &width, &height);
    SDL_GL_GetDrawableSize(state.window->sdl, &drawableWidth, &drawableHeight);
    return (width > 0 && drawableWidth > 0) ? static_cast<float>(drawableWidth) / static_cast<float>(width)
                                            : 1.f;
}

int MenuBarPixels()
{
    FrameworkState& state = Framework();
    if (!state.window || !state.window->menuAttached || !HasImGuiContext())
        return 0;
    return static_cast<int>(std::ceil(MenuBarHeight(state.window->menu) * PixelsPerPoint()));
}

void LargestWindowedBackBuffer(int& width, int& height)
{
    FrameworkState& state = Framework();
    SDL_Rect usable{0, 0, 0, 0};
    const int display = state.window ? std::max(SDL_GetWindowDisplayIndex(state.window->sdl), 0) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (!state.window || SDL_GetWindowBordersSize(state.window->sdl, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const float scale = PixelsPerPoint();
    const int maxWidth = static_cast<int>(static_cast<float>(usable.w - left - right) * scale);
    const int maxHeight =
        static_cast<int>(static_cast<float>(usable.h - top - bottom) * scale) - MenuBarPixels();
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
    const int keptX = std::max(std::min(x, usable.x + usable.w - pointsWidth), usable.x);
    const int keptY = std::max(std::min(y, usable.y + usable.h - pointsHeight), usable.y);
    if (keptX != x || keptY != y)
        SDL_SetWindowPosition(sdl, keptX, keptY);
}

ClientArea GetClientArea()
{
    FrameworkState& state = Framework();
    ClientArea area;
    if (!state.window || !state.window->sdl)
        return area;
    area.top = MenuBarPixels();
    area.pixelsPerPoint = PixelsPerPoint();
    if (state.device)
    {
        area.width = static_cast<int>(state.backBuffer.Width);
        area.height = static_cast<int>(state.backBuffer.Height);
    }
    else
    {
        SDL_GL_GetDrawableSize(state.window->sdl, &area.width, &area.height);
        area.height = std::max(area.height - area.top, 0);
    }
    return area;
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

void RenderFrame()
{
    FrameworkState& state = Framework();
    state.timer.Advance();
    const double time = state.timer.Time();
    const float elapsed = state.timer.Elapsed();
    ClearWindowMargins();
    const bool imguiFrame = BeginImGuiFrame();
    if (imguiFrame && state.window->menuAttached)
    {
        if (const UINT command = DrawMenuBar(state.window->menu))
            ChooseMenuCommand(command);
    }
    if (state.callbacks.frameMove.function)
        state.callbacks.frameMove.function(time, elapsed, state.callbacks.frameMove.context);
    // The frame-move callback may have released the device (a failed change).
    if (state.device && state.callbacks.frameRender.function)
        state.callbacks.frameRender.function(state.device, time, elapsed,
                                             state.callbacks.frameRender.context);
    EndImGuiFrame();
    SDL_GL_SwapWindow(state.window->sdl);
    ++state.framesRendered;
    CountFrameForStatistics();
}

void RedrawWhileModal()
{
    FrameworkState& state = Framework();
    PlatformWindow* window = state.window.get();
    static bool drawing = false;
    if (drawing || !IsLiveWindow(window))
        return;
    SDL_Event event;
    bool changed = false;
    while (SDL_PollEvent(&event))
    {
        // Keys and the mouse are the dialog's; a close request waits for the dialog's answer.
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_QUIT)
        {
            HandleEvent(event);
            changed = true;
        }
    }
    if (changed)
        state.framesDue = std::max(state.framesDue, kFramesAfterActivity);
    const bool drawable = state.device && !state.minimized && !state.renderingPaused;
    if (!drawable || (state.framesDue == 0 && !DrawsContinuously()))
        return;
    state.framesDue = std::max(state.framesDue - 1, 0);
    drawing = true;
    RenderFrame();
    drawing = false;
}

bool RunLoopIteration()
{
    FrameworkState& state = Framework();
    const bool events = PumpEvents();
    const Dispatch dispatched = DispatchPostedMessages();
    if (dispatched == Dispatch::Quit)
        return false;
    if (events || dispatched == Dispatch::Messages)
        state.framesDue = std::max(state.framesDue, kFramesAfterActivity);
    PlatformWindow* window = state.window.get();
    // A device that failed during the loop ends the program, as a failed creation does.
    if (!state.device && IsWindow(window))
        DestroyWindow(window);
    const bool drawable = state.device && IsWindow(window) && !state.minimized && !state.renderingPaused;
    if (drawable && (state.framesDue > 0 || DrawsContinuously()))
    {
        state.framesDue = std::max(state.framesDue - 1, 0);
        RenderFrame();
    }
    else
        RestUntilEvent();
    const auto& quitAfter = state.commandLine.quitAfterFrame;
    if (quitAfter && !state.quitRequested && state.framesRendered >= *quitAfter)
        state.quitRequested = PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
    return true;
}

} // namespace platform

using platform::Framework;
using platform::FrameworkState;

// ---- Callback registration ----------------------------------------------------------------------

void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE callback, void* userContext)
{
    Framework().callbacks.acceptable = {callback, userContext};
}
void DXUTSetCallbackDeviceChanging(LPDXUTCALLBACKMODIFYDEVICESETTINGS callback, void* userContext)
{
    Framework().callbacks.modify = {callback, userContext};
}
void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED callback, void* userContext)
{
    Framework().callbacks.created = {callback, userContext};
}
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET callback, void* userContext)
{
    Framework().callbacks.reset = {callback, userContext};
}
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST callback, void* userContext)
{
    Framework().callbacks.lost = {callback, userContext};
}
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED callback, void* userContext)
{
    Framework().callbacks.destroyed = {callback, userContext};
}
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE callback, void* userContext)
{
    Framework().callbacks.frameMove = {callback, userContext};
}
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER callback, void* userContext)
{
    Framework().callbacks.frameRender = {callback, userContext};
}
void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD callback, void* userContext)
{
    Framework().callbacks.keyboard = {callback, userContext};
}
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC callback, void* userContext)
{
    Framework().callbacks.messages = {callback, userContext};
}

// ---- Set-up -------------------------------------------------------------------------------------

HRESULT DXUTInit(bool parseCommandLine, bool showMsgBoxOnError, const WCHAR* extraCommandLine, bool)
{
    FrameworkState& state = Framework();
    if (state.initialised)
        return S_OK;
    state.exitCode = 0;
    state.commandLine = {};
    if (parseCommandLine)
        platform::ParseCommandLine(platform::ProgramCommandLine(), state.commandLine);
    if (extraCommandLine)
        platform::ParseCommandLine(extraCommandLine, state.commandLine);
    state.showMessageBoxes = showMsgBoxOnError && !state.commandLine.noErrorMessageBoxes;
    // Mesa reads this when the GL driver is loaded, which happens with the window's creation.
    if (state.commandLine.forceReference.value_or(false))
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // As on the platform: a click that activates the window is also a click in it, touch acts as
    // the mouse, and a windowed viewer leaves the desktop's compositor on.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(platform::kSdlSubsystems) != 0)
    {
        state.exitCode = static_cast<int>(platform::FrameworkExit::Failure);
        return E_FAIL;
    }
    state.videoStarted = true;
    if (!platform::KeepVideoForTheProcess())
        SDL_LogWarn(SDL_LOG_CATEGORY_VIDEO, "the GL driver could not be loaded: %s", SDL_GetError());
    state.initialised = true;
    return S_OK;
}

void DXUTSetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen)
{
    FrameworkState& state = Framework();
    state.showCursorWhenFullScreen = showCursorWhenFullScreen;
    state.clipCursorWhenFullScreen = clipCursorWhenFullScreen;
}

void DXUTSetHotkeyHandling(bool altEnterToToggleFullscreen, bool escapeToQuit, bool pauseToToggleTimePause)
{
    FrameworkState& state = Framework();
    state.altEnterTogglesFullScreen = altEnterToToggleFullscreen;
    state.escapeQuits = escapeToQuit;
    state.pauseTogglesTime = pauseToToggleTimePause;
}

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
    // The size above was in SDL's units; the client area is 640 by 480 real pixels.
    platform::FitWindowToBackBuffer(platform::kInitialClientWidth, platform::kInitialClientHeight);
    return S_OK;
}

HRESULT DXUTMainLoop(HACCEL accelerators)
{
    FrameworkState& state = Framework();
    if (!state.window || !state.device || state.inMainLoop)
    {
        if (state.exitCode == 0 ||
            state.exitCode == static_cast<int>(platform::FrameworkExit::UsingReferenceDevice))
            state.exitCode = static_cast<int>(platform::FrameworkExit::Failure);
        return E_FAIL;
    }
    state.inMainLoop = true;
    state.accelerators = accelerators;
    state.timer.Start(state.commandLine.constantFrameTime);
    platform::ResetStatistics();
    state.framesDue = platform::kFramesAfterActivity; // the first picture, before any input
    while (platform::RunLoopIteration())
    {
    }
    state.inMainLoop = false;
    return S_OK;
}

int DXUTGetExitCode()
{
    return Framework().exitCode;
}

void DXUTShutdown()
{
    FrameworkState& state = Framework();
    if (state.window && state.glContext)
        SDL_GL_MakeCurrent(state.window->sdl, state.glContext);
    platform::ReleaseDevice();
    platform::DestroyImGui();
    if (state.glContext)
        SDL_GL_DeleteContext(state.glContext);
    if (state.window)
    {
        platform::UnregisterWindow(state.window.get());
        if (state.window->sdl)
            SDL_DestroyWindow(state.window->sdl);
    }
    platform::ClearMessageState();
    if (state.d3d)
        state.d3d->Release();
    if (state.commandLine.forceReference.value_or(false))
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
    if (state.videoStarted)
        SDL_QuitSubSystem(platform::kSdlSubsystems);
    const int exitCode = state.exitCode;
    state = FrameworkState{};
    state.exitCode = exitCode;
}

// ---- The window's title -------------------------------------------------------------------------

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

// ---- Queries ------------------------------------------------------------------------------------

IDirect3D9* DXUTGetD3D9Object()
{
    return Framework().d3d;
}

IDirect3DDevice9* DXUTGetD3D9Device()
{
    return Framework().device;
}

const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc()
{
    FrameworkState& state = Framework();
    return state.device ? &state.backBuffer : nullptr;
}

const D3DPRESENT_PARAMETERS* DXUTGetD3D9PresentParameters()
{
    FrameworkState& state = Framework();
    return state.device ? &state.settings.d3d9.pp : nullptr;
}

DXUTDeviceSettings DXUTGetDeviceSettings()
{
    FrameworkState& state = Framework();
    return state.device ? state.settings : DXUTDeviceSettings{};
}

HWND DXUTGetHWND()
{
    PlatformWindow* window = Framework().window.get();
    return IsWindow(window) ? window : nullptr;
}

bool DXUTIsWindowed()
{
    FrameworkState& state = Framework();
    return !state.device || state.settings.d3d9.pp.Windowed != FALSE;
}

bool DXUTIsPresentIntervalImmediate()
{
    FrameworkState& state = Framework();
    return state.device && state.settings.d3d9.pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

bool DXUTIsVsyncEnabled()
{
    FrameworkState& state = Framework();
    return state.device && !DXUTIsPresentIntervalImmediate();
}

double DXUTGetTime()
{
    return Framework().timer.Time();
}

float DXUTGetElapsedTime()
{
    return Framework().timer.Elapsed();
}

void DXUTRequestNextFrame()
{
    FrameworkState& state = Framework();
    state.framesDue = std::max(state.framesDue, 1);
}

void DXUTPause(bool pauseTime, bool pauseRendering)
{
    FrameworkState& state = Framework();
    state.timer.SetPaused(pauseTime);
    state.renderingPaused = pauseRendering;
}

bool DXUTIsTimePaused()
{
    return Framework().timer.IsPaused();
}
