// This file contains the framework's calls that register and ask: the callbacks with their user
// contexts, the cursor and hot-key settings, and the queries of the current device, window, time
// and exit code, with the requests that pause time or ask for the next frame. Queries answer none
// or zeros while what they ask about does not exist; nothing here fails.
#include "platform/framework/framework_state.h"

#include "platform/win32/win_user.h"

#include <algorithm>

using platform::Framework;
using platform::FrameworkState;

// ---- Callback registration ----------------------------------------------------------------------

void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE callback, void* userContext)
{
    // Function and context are replaced as a pair, here and in the setters below, so a callback is
    // not left with the context of an earlier one. Registering only stores: nothing is called for
    // a device that already exists, and DXUTShutdown drops the registrations with the rest of the
    // state.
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

// ---- Settings -----------------------------------------------------------------------------------

void DXUTSetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen)
{
    // Stored only; the cursor itself is not touched here.
    FrameworkState& state = Framework();
    state.showCursorWhenFullScreen = showCursorWhenFullScreen;
    state.clipCursorWhenFullScreen = clipCursorWhenFullScreen;
}

// All three keys are on by default, and DXUTShutdown turns them on again.
void DXUTSetHotkeyHandling(bool altEnterToToggleFullscreen, bool escapeToQuit, bool pauseToToggleTimePause)
{
    FrameworkState& state = Framework();
    state.altEnterTogglesFullScreen = altEnterToToggleFullscreen;
    state.escapeQuits = escapeToQuit;
    state.pauseTogglesTime = pauseToToggleTimePause;
}

// ---- Queries ------------------------------------------------------------------------------------

int DXUTGetExitCode()
{
    // Still readable after DXUTShutdown, which carries the code over its reset of the state; the
    // next DXUTInit that really starts sets it back to 0.
    return Framework().exitCode;
}

// The pointer is lent without a reference added: DXUTShutdown releases the framework's own, so a
// caller must not release it.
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
    // The description is a member and always has an address, so the device decides whether it
    // means anything. The caller gets a view of the live state, not a snapshot.
    return state.device ? &state.backBuffer : nullptr;
}

const D3DPRESENT_PARAMETERS* DXUTGetD3D9PresentParameters()
{
    FrameworkState& state = Framework();
    return state.device ? &state.settings.d3d9.pp : nullptr;
}

// Returns a copy, which later device changes leave alone, unlike the pointers above.
DXUTDeviceSettings DXUTGetDeviceSettings()
{
    FrameworkState& state = Framework();
    return state.device ? state.settings : DXUTDeviceSettings{};
}

// The state owns the window object, so the handle must not be kept past DXUTShutdown.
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

// Not the plain opposite of DXUTIsPresentIntervalImmediate: without a device both are false. With
// one, every interval but the immediate one counts as vsync.
bool DXUTIsVsyncEnabled()
{
    FrameworkState& state = Framework();
    return state.device && !DXUTIsPresentIntervalImmediate();
}

// The time of the last FrameTimer::Advance, not a fresh clock reading, so all callers within one
// frame see the same value.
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
    // Raises 0 to 1 but leaves a larger count, say 3, as it is; repeated calls do not add up.
    state.framesDue = std::max(state.framesDue, 1);
}

void DXUTPause(bool pauseTime, bool pauseRendering)
{
    FrameworkState& state = Framework();
    // Pauses are not counted: one call with false ends any number of earlier ones. Advance goes on
    // taking clock readings while paused, so the paused span is not added to the time afterwards.
    state.timer.SetPaused(pauseTime);
    state.renderingPaused = pauseRendering;
}

bool DXUTIsTimePaused()
{
    return Framework().timer.IsPaused();
}
