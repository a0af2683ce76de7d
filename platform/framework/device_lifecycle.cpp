// This file contains device selection and the device's lifecycle: the combinations offered to the
// acceptable callback, the settings handed to the modify callback (with the command line's forced
// choices), creation with the created and reset callbacks, resets around the lost and reset
// callbacks, releases with the leak check, full-screen toggling and the reference-device warning.
// The first failing step records its exit code, releases the device and returns its code.
#include "platform/framework/framework_state.h"
#include "platform/graphics/gl_device.h"
#include "platform/ui/imgui_layer.h"
#include "platform/win32/client_area.h"
#include "platform/win32/win_user.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace platform
{
namespace
{

// The one display format used throughout: the device-type check, the acceptable callback and the
// proposed settings all receive it. NeedsNewDevice can therefore see a different adapter format
// only if the modify callback changed it.
constexpr D3DFORMAT kAdapterFormat = D3DFMT_X8R8G8B8;
// In order of preference. ChooseCombination takes the first one that passes its checks, so
// X8R8G8B8 wins over A8R8G8B8 unless the current device already uses the latter.
constexpr std::array kBackBufferFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};

// Marks a change on every path out of it: size messages sent meanwhile are the change's own.
struct ChangeScope
{
    // The flag is a plain bool, not a counter: the end of an inner scope would clear it for the
    // outer one as well. ChangeDevice holds a single scope for the whole change, callbacks
    // included.
    ChangeScope() { Framework().changingDevice = true; }
    ~ChangeScope() { Framework().changingDevice = false; }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
};

// The pointer is borrowed from the window's title, so use it at once and do not keep it. The empty
// text covers failures reported before a window exists.
LPCWSTR WindowTitle()
{
    FrameworkState& state = Framework();
    return state.window ? state.window->title.c_str() : u"";
}

// An unset flag and forcehal both give HAL; only forceref gives REF.
D3DDEVTYPE RequestedDeviceType()
{
    return Framework().commandLine.forceReference.value_or(false) ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
}

// Every combination is offered to the acceptable callback; the first accepted one is chosen, the
// current back-buffer format first so that a change keeps it.
bool ChooseCombination(bool windowed, D3DDEVTYPE& type, D3DFORMAT& backBufferFormat)
{
    // `type` is written even when the result is false, while `backBufferFormat` is written only
    // when a format is accepted.
    FrameworkState& state = Framework();
    type = RequestedDeviceType();
    // The adapter flag can only name the one adapter there is; any other has no device.
    const UINT adapter = static_cast<UINT>(state.commandLine.adapter.value_or(0));
    // The parser drops negative adapter numbers, so the cast to unsigned cannot wrap. With one
    // adapter, adapter:0 passes and adapter:1 returns false here, before any callback is asked.
    if (adapter >= state.d3d->GetAdapterCount())
        return false;
    std::array formats = kBackBufferFormats;
    // Swaps a local copy, leaving the constant order alone. With a current A8R8G8B8 back buffer
    // the order becomes A8R8G8B8, X8R8G8B8. Without a device there is no format to keep, so the
    // default order stands.
    if (state.device && state.backBuffer.Format == formats[1])
        std::swap(formats[0], formats[1]);
    bool found = false;
    for (const D3DFORMAT format : formats)
    {
        if (FAILED(state.d3d->CheckDeviceType(D3DADAPTER_DEFAULT, type, kAdapterFormat, format, windowed)))
            continue;
        D3DCAPS9 caps{};
        if (FAILED(state.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, type, &caps)))
            continue;
        // A program that sets no acceptable callback accepts every format that passed the checks
        // above.
        const auto& acceptable = state.callbacks.acceptable;
        if (acceptable.function &&
            !acceptable.function(&caps, kAdapterFormat, format, windowed, acceptable.context))
            continue;
        // There is no early exit after the first match: the callback is still asked about the
        // remaining format, but its answer can no longer change the choice.
        if (!found)
        {
            backBufferFormat = format;
            found = true;
        }
    }
    return found;
}

// Builds the starting point that the modify callback may edit. Width and height must already be at
// least 1, because they are cast to unsigned here: a negative size would become a huge one.
DXUTDeviceSettings ProposedSettings(bool windowed, int width, int height, D3DDEVTYPE type, D3DFORMAT format)
{
    DXUTDeviceSettings settings{};
    settings.ver = DXUT_D3D9_DEVICE;
    settings.d3d9.AdapterOrdinal = D3DADAPTER_DEFAULT;
    settings.d3d9.DeviceType = type;
    settings.d3d9.AdapterFormat = kAdapterFormat;
    settings.d3d9.BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS& pp = settings.d3d9.pp;
    pp.BackBufferWidth = static_cast<UINT>(width);
    pp.BackBufferHeight = static_cast<UINT>(height);
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Framework().window.get();
    pp.Windowed = windowed ? TRUE : FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    return settings;
}

// What the command line forces wins over the program's changes.
void ApplyForcedChoices(DXUTDeviceSettings& settings)
{
    // Touches only what the command line set; an unset flag leaves the program's value. Running it
    // twice gives the same result as once, which lets ChangeDevice call it on both sides of the
    // modify callback.
    const CommandLineSettings& commandLine = Framework().commandLine;
    if (commandLine.forceReference)
        settings.d3d9.DeviceType = *commandLine.forceReference ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    if (commandLine.vsync)
        settings.d3d9.pp.PresentationInterval =
            *commandLine.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Compares the four values that are fixed when a device is created. Size, back-buffer format,
// windowed mode and presentation interval are left out because Reset can change them: going from
// 800x600 windowed to full screen with the same four values keeps the device.
bool NeedsNewDevice(const DXUTDeviceSettings& next)
{
    const DXUTD3D9DeviceSettings& current = Framework().settings.d3d9;
    return current.AdapterOrdinal != next.d3d9.AdapterOrdinal || current.DeviceType != next.d3d9.DeviceType ||
           current.AdapterFormat != next.d3d9.AdapterFormat ||
           current.BehaviorFlags != next.d3d9.BehaviorFlags;
}

// Runs after a successful create or reset and before the program's callbacks, so they see the new
// back buffer. The description is read back from the device rather than copied from the request.
// The stored settings are what NeedsNewDevice and DXUTToggleFullScreen later compare against.
void ApplyPresentation(const DXUTDeviceSettings& settings)
{
    FrameworkState& state = Framework();
    state.settings = settings;
    GetBackBufferDesc(state.device, &state.backBuffer);
    SetClientBackBuffer(static_cast<int>(state.backBuffer.Width), static_cast<int>(state.backBuffer.Height));
    // Refused by drivers without swap control; frames are then presented as the driver decides.
    SDL_GL_SetSwapInterval(settings.d3d9.pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

HRESULT CallResetCallback()
{
    FrameworkState& state = Framework();
    // Set before the callback runs, and even when there is none, so that a failing reset callback
    // is still paired with a lost callback in ReleaseDevice.
    state.deviceResetCalled = true;
    const auto& reset = state.callbacks.reset;
    if (!reset.function)
        return S_OK;
    const HRESULT hr = reset.function(state.device, &state.backBuffer, reset.context);
    if (FAILED(hr))
    {
        // Release comes before the report because ReleaseDevice may record NonZeroRefCount itself.
        // The later report overwrites that, so the callback's own failure remains as the exit
        // code.
        ReleaseDevice();
        return ReportFailure(hr == DXUTERR_MEDIANOTFOUND ? FrameworkExit::MediaNotFound
                                                         : FrameworkExit::ResetCallbackFailed);
    }
    return S_OK;
}

// Resets the existing device in a fixed order: lost callback, window size, Reset, stored state,
// reset callback. The lost callback comes first because Direct3D 9 requires default-pool resources
// to be released before Reset.
HRESULT ResetDevice(const DXUTDeviceSettings& settings)
{
    FrameworkState& state = Framework();
    if (state.deviceResetCalled)
    {
        // Cleared before the call, so the lost callback runs once for each reset: if Reset then
        // fails, ReleaseDevice skips it and goes on to the destroyed callback.
        state.deviceResetCalled = false;
        if (state.callbacks.lost.function)
            state.callbacks.lost.function(state.callbacks.lost.context);
    }
    if (settings.d3d9.pp.Windowed)
        FitWindowToBackBuffer(static_cast<int>(settings.d3d9.pp.BackBufferWidth),
                              static_cast<int>(settings.d3d9.pp.BackBufferHeight));
    // Reset takes a pointer it may write through, so it gets a copy, and ApplyPresentation stores
    // the settings as they were requested.
    D3DPRESENT_PARAMETERS pp = settings.d3d9.pp;
    if (const HRESULT hr = state.device->Reset(&pp); FAILED(hr))
    {
        ReleaseDevice();
        return ReportFailure(FrameworkExit::ResettingDeviceFailed);
    }
    ApplyPresentation(settings);
    if (const HRESULT hr = CallResetCallback(); FAILED(hr))
        return hr;
    UpdateDeviceStatistics();
    return S_OK;
}

HRESULT CreateDevice(const DXUTDeviceSettings& settings)
{
    FrameworkState& state = Framework();
    const D3DDEVTYPE type = settings.d3d9.DeviceType;
    // The modify callback may have changed these fields, so they are checked again here. Anything
    // but the default adapter with a HAL or REF device is refused before the window is touched.
    if (settings.d3d9.AdapterOrdinal != D3DADAPTER_DEFAULT ||
        (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
        return ReportFailure(FrameworkExit::CreatingDeviceFailed);
    if (settings.d3d9.pp.Windowed)
        FitWindowToBackBuffer(static_cast<int>(settings.d3d9.pp.BackBufferWidth),
                              static_cast<int>(settings.d3d9.pp.BackBufferHeight));
    if (const HRESULT hr = CreateDeviceOnCurrentContext(settings.d3d9.pp, &state.device); FAILED(hr))
    {
        // A null device is how the rest of the code knows there is none: ReleaseDevice returns
        // early and DXUTToggleFullScreen refuses to run.
        state.device = nullptr;
        return ReportFailure(FrameworkExit::CreatingDeviceFailed);
    }
    ApplyPresentation(settings);
    SDL_ShowWindow(state.window->sdl);
    // From here on DXUTCreateDevice ignores the command line's mode and size. This holds even if a
    // callback below fails.
    state.firstDeviceMade = true;

    // Set before the callback, so a created callback that fails halfway is still followed by the
    // destroyed callback, which can free what was already made. The lost callback is not called
    // then, because no reset callback has run.
    state.deviceCreatedCalled = true;
    const auto& created = state.callbacks.created;
    if (created.function)
    {
        if (const HRESULT hr = created.function(state.device, &state.backBuffer, created.context); FAILED(hr))
        {
            ReleaseDevice();
            return ReportFailure(hr == DXUTERR_MEDIANOTFOUND ? FrameworkExit::MediaNotFound
                                                             : FrameworkExit::CreateCallbackFailed);
        }
    }
    if (const HRESULT hr = CallResetCallback(); FAILED(hr))
        return hr;
    // Marks a run on the reference device only if no other exit code is recorded, so an earlier
    // failure is not hidden.
    if (type == D3DDEVTYPE_REF && state.exitCode == static_cast<int>(FrameworkExit::Normal))
        state.exitCode = static_cast<int>(FrameworkExit::UsingReferenceDevice);
    UpdateDeviceStatistics();
    return S_OK;
}

// The GL context is the drawing surface of every device of the window; it is made once.
HRESULT StartDirect3D()
{
    FrameworkState& state = Framework();
    // `d3d` is set last of the required steps, so it marks a completed start and makes repeated
    // calls do nothing.
    if (state.d3d)
        return S_OK;
    state.glContext = SDL_GL_CreateContext(state.window->sdl);
    if (!state.glContext || SDL_GL_MakeCurrent(state.window->sdl, state.glContext) != 0)
        return ReportFailure(FrameworkExit::NoDirect3D);
    state.d3d = CreateDirect3D9();
    if (!state.d3d)
        return ReportFailure(FrameworkExit::NoDirect3D);
    // Without the backends the frames still run; only the menu bar and the dialogs are not drawn.
    if (!StartImGuiBackends(state.window->sdl, state.glContext))
        SDL_LogWarn(SDL_LOG_CATEGORY_VIDEO, "the menu bar and dialogs cannot be drawn: %s", SDL_GetError());
    return S_OK;
}

// The menu bar is detached so that the client area can fill the display. SDL's desktop full-screen
// mode keeps the current display mode, which is why FullScreenSize supplies the back-buffer size
// instead of the program.
void EnterFullScreenWindow()
{
    FrameworkState& state = Framework();
    SDL_Window* sdl = state.window->sdl;
    state.window->menuAttached = false;
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(state.showCursorWhenFullScreen ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetWindowGrab(sdl, state.clipCursorWhenFullScreen ? SDL_TRUE : SDL_FALSE);
}

// Undoes EnterFullScreenWindow. The cursor is shown and released whatever the full-screen options
// were, and the menu bar returns only if the window has a menu.
void LeaveFullScreenWindow()
{
    FrameworkState& state = Framework();
    SDL_Window* sdl = state.window->sdl;
    SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowGrab(sdl, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    state.window->menuAttached = state.window->menu != nullptr;
}

// Overwrites the size only if the query succeeds, so callers pass in a usable fallback. SDL
// returns a negative display index on error; display 0 is used then.
void FullScreenSize(int& width, int& height)
{
    FrameworkState& state = Framework();
    SDL_DisplayMode mode{};
    const int display = std::max(SDL_GetWindowDisplayIndex(state.window->sdl), 0);
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
    {
        width = mode.w;
        height = mode.h;
    }
}

} // namespace

// Records the code, shows the message if boxes are on and the code has a text, and returns the
// matching HRESULT so callers can report and return in one statement. Each call replaces the
// previous exit code, so the last report wins.
HRESULT ReportFailure(FrameworkExit code)
{
    FrameworkState& state = Framework();
    state.exitCode = static_cast<int>(code);
    const LPCWSTR text = FrameworkErrorText(code, GetSystemMetrics(SM_REMOTESESSION) != 0);
    if (state.showMessageBoxes && text)
        MessageBoxW(DXUTGetHWND(), text, WindowTitle(), MB_ICONERROR | MB_OK);
    return FrameworkErrorResult(code);
}

// Tears down in the reverse order of CreateDevice: lost, destroyed, then the reference itself.
// Each callback runs only if its counterpart was reached, and each flag is cleared first so it
// cannot run twice. Without a device this does nothing.
void ReleaseDevice()
{
    FrameworkState& state = Framework();
    if (!state.device)
        return;
    if (state.deviceResetCalled)
    {
        state.deviceResetCalled = false;
        if (state.callbacks.lost.function)
            state.callbacks.lost.function(state.callbacks.lost.context);
    }
    if (state.deviceCreatedCalled)
    {
        state.deviceCreatedCalled = false;
        if (state.callbacks.destroyed.function)
            state.callbacks.destroyed.function(state.callbacks.destroyed.context);
    }
    // Release returns the references still held. Anything above 0 means the program kept the
    // device or something that refers to it; this is reported only after the state is cleared.
    const ULONG left = state.device->Release();
    state.device = nullptr;
    state.backBuffer = {};
    ClearClientBackBuffer();
    if (left > 0)
        ReportFailure(FrameworkExit::NonZeroRefCount);
}

// The common path for creating, resizing and switching modes: choose a format, propose settings,
// let the program edit them, then reset or recreate. A refusal before the last step leaves an
// existing device untouched; a failure in the last step leaves none.
HRESULT ChangeDevice(bool windowed, int width, int height)
{
    FrameworkState& state = Framework();
    if (!state.d3d || !state.window)
        return E_FAIL;
    ChangeScope scope;
    const bool creating = state.device == nullptr;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    if (!ChooseCombination(windowed, type, format))
    {
        // A change that finds nothing keeps the device it has.
        return creating ? ReportFailure(FrameworkExit::NoCompatibleDevices) : DXUTERR_NOCOMPATIBLEDEVICES;
    }
    DXUTDeviceSettings settings =
        ProposedSettings(windowed, std::max(width, 1), std::max(height, 1), type, format);
    // Applied before the callback so that the program sees the forced values, and again after it
    // so that the program cannot undo them.
    ApplyForcedChoices(settings);
    const auto& modify = state.callbacks.modify;
    if (modify.function && !modify.function(&settings, modify.context))
        return creating ? ReportFailure(FrameworkExit::NoCompatibleDevices) : E_ABORT;
    ApplyForcedChoices(settings);
    // The callback may have written a zero size or another window, so both are put right before
    // use.
    settings.d3d9.pp.BackBufferWidth = std::max(settings.d3d9.pp.BackBufferWidth, 1u);
    settings.d3d9.pp.BackBufferHeight = std::max(settings.d3d9.pp.BackBufferHeight, 1u);
    settings.d3d9.pp.hDeviceWindow = state.window.get();

    if (!creating && !NeedsNewDevice(settings))
        return ResetDevice(settings);
    // The old device goes first, with its lost and destroyed callbacks, because the state holds
    // one device at a time.
    if (!creating)
        ReleaseDevice();
    return CreateDevice(settings);
}

} // namespace platform

using platform::Framework;
using platform::FrameworkState;

HRESULT DXUTCreateDevice(bool windowed, int suggestedWidth, int suggestedHeight)
{
    FrameworkState& state = Framework();
    if (!state.window)
    {
        if (const HRESULT hr = DXUTCreateWindow(); FAILED(hr))
            return hr;
    }
    if (const HRESULT hr = platform::StartDirect3D(); FAILED(hr))
        return hr;
    // The command line overrides the program for the first device only. With width:1024 and a call
    // for 800x600, the first device is asked for at 1024x600; later calls get what they ask for.
    if (!state.firstDeviceMade)
    {
        const platform::CommandLineSettings& commandLine = state.commandLine;
        windowed = commandLine.windowed.value_or(windowed);
        suggestedWidth = commandLine.width.value_or(suggestedWidth);
        suggestedHeight = commandLine.height.value_or(suggestedHeight);
    }
    // Each missing dimension is filled on its own: 0x600 with a 640x480 client area becomes
    // 640x600.
    if (suggestedWidth <= 0 || suggestedHeight <= 0)
    {
        const platform::ClientArea area = platform::GetClientArea();
        suggestedWidth = suggestedWidth > 0 ? suggestedWidth : area.width;
        suggestedHeight = suggestedHeight > 0 ? suggestedHeight : area.height;
    }
    if (windowed)
    {
        platform::LargestWindowedBackBuffer(suggestedWidth, suggestedHeight);
        state.windowedWidth = suggestedWidth;
        state.windowedHeight = suggestedHeight;
    }
    else
    {
        // Read before the window goes full screen, since this is the size DXUTToggleFullScreen
        // returns to. The requested size is then replaced by the desktop's and serves only if that
        // cannot be read.
        state.windowedWidth = platform::GetClientArea().width;
        state.windowedHeight = platform::GetClientArea().height;
        platform::EnterFullScreenWindow();
        platform::FullScreenSize(suggestedWidth, suggestedHeight);
    }
    // Moves the window if at least one coordinate was requested; the other falls back to 0, so x =
    // 100 with a default y gives (100, 0).
    if (state.requestedX != CW_USEDEFAULT || state.requestedY != CW_USEDEFAULT)
        SDL_SetWindowPosition(state.window->sdl, state.requestedX == CW_USEDEFAULT ? 0 : state.requestedX,
                              state.requestedY == CW_USEDEFAULT ? 0 : state.requestedY);
    return platform::ChangeDevice(windowed, suggestedWidth, suggestedHeight);
}

HRESULT DXUTToggleFullScreen()
{
    FrameworkState& state = Framework();
    if (!state.device || !IsWindow(state.window.get()))
        return E_FAIL;
    // The direction comes from the settings of the last successful create or reset, not from the
    // state of the window.
    const bool toFullScreen = state.settings.d3d9.pp.Windowed != FALSE;
    HRESULT hr = S_OK;
    if (toFullScreen)
    {
        // Taken from the back buffer, so a window resized since its creation returns at its latest
        // size. The position is saved with it and restored on the way back.
        state.windowedWidth = static_cast<int>(state.backBuffer.Width);
        state.windowedHeight = static_cast<int>(state.backBuffer.Height);
        SDL_GetWindowPosition(state.window->sdl, &state.windowedX, &state.windowedY);
        platform::EnterFullScreenWindow();
        int width = state.windowedWidth;
        int height = state.windowedHeight;
        platform::FullScreenSize(width, height);
        hr = platform::ChangeDevice(false, width, height);
        // If the change was refused but the old device survives, the window goes back to match it.
        // If the device is gone, there is nothing to match and the window stays as it is.
        if (FAILED(hr) && state.device)
            platform::LeaveFullScreenWindow();
    }
    else
    {
        // Leaves full screen before the change, because ResetDevice and CreateDevice fit the
        // window to the windowed back buffer.
        platform::LeaveFullScreenWindow();
        hr = platform::ChangeDevice(true, state.windowedWidth, state.windowedHeight);
        if (SUCCEEDED(hr))
            SDL_SetWindowPosition(state.window->sdl, state.windowedX, state.windowedY);
        else if (state.device)
            platform::EnterFullScreenWindow();
    }
    return hr;
}

// Only informs: the box has a single OK button and nothing is returned, so the switch cannot be
// declined here.
void DXUTDisplaySwitchingToREFWarning(DXUTDeviceVersion)
{
    FrameworkState& state = Framework();
    if (!state.showMessageBoxes)
        return;
    MessageBoxW(DXUTGetHWND(),
                u"Switching to the reference device, a software renderer that draws everything the program "
                u"asks for but runs very slowly.",
                state.window ? state.window->title.c_str() : u"", MB_ICONWARNING | MB_OK);
}
