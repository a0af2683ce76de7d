// This file contains the application framework the program's callbacks run inside: callback
// registration, set-up (initialise, window, device), the main loop with its timer and hot keys,
// device selection through the program's acceptable and modify-settings callbacks, device resets
// and releases, full-screen toggling, the exit code with its error boxes, and the queries of the
// current window, device and statistics. A failing step records its exit code, shows its error box
// (unless switched off) and leaves the framework without a device; the main loop then returns at once.
#pragma once

#include "platform/core/win_types.h"
#include "platform/framework/framework_errors.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/direct3d9.h"
#include "platform/win32/win_messages.h"
#include "platform/core/failure.h"

#include <cstdint>
#include <vector>

#ifndef CALLBACK
#define CALLBACK
#endif

// ---- Device settings -------------------------------------------------------------------------------

enum DXUTDeviceVersion
{
    DXUT_D3D9_DEVICE = 0,
    DXUT_D3D10_DEVICE = 1 // never chosen here; only the Direct3D 9 interfaces exist
};

struct DXUTD3D9DeviceSettings
{
    UINT AdapterOrdinal;
    D3DDEVTYPE DeviceType;
    D3DFORMAT AdapterFormat;
    DWORD BehaviorFlags;      // D3DCREATE_*
    D3DPRESENT_PARAMETERS pp; // PresentationInterval: D3DPRESENT_INTERVAL_IMMEDIATE turns vsync off
};

struct DXUTDeviceSettings
{
    DXUTDeviceVersion ver;
    DXUTD3D9DeviceSettings d3d9;
};

// ---- Callbacks -------------------------------------------------------------------------------------
// Each is called only while registered, with the user context given at registration.

using LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE = bool(CALLBACK*)(D3DCAPS9* pCaps, D3DFORMAT AdapterFormat,
                                                             D3DFORMAT BackBufferFormat, bool bWindowed,
                                                             void* pUserContext);
using LPDXUTCALLBACKMODIFYDEVICESETTINGS = bool(CALLBACK*)(DXUTDeviceSettings* pDeviceSettings,
                                                           void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICECREATED = HRESULT(CALLBACK*)(IDirect3DDevice9* pd3dDevice,
                                                           const D3DSURFACE_DESC* pBackBufferSurfaceDesc,
                                                           void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICERESET = HRESULT(CALLBACK*)(IDirect3DDevice9* pd3dDevice,
                                                         const D3DSURFACE_DESC* pBackBufferSurfaceDesc,
                                                         void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICELOST = void(CALLBACK*)(void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICEDESTROYED = void(CALLBACK*)(void* pUserContext);
using LPDXUTCALLBACKFRAMEMOVE = void(CALLBACK*)(double fTime, float fElapsedTime, void* pUserContext);
using LPDXUTCALLBACKD3D9FRAMERENDER = void(CALLBACK*)(IDirect3DDevice9* pd3dDevice, double fTime,
                                                      float fElapsedTime, void* pUserContext);
using LPDXUTCALLBACKKEYBOARD = void(CALLBACK*)(UINT nChar, bool bKeyDown, bool bAltDown, void* pUserContext);
using LPDXUTCALLBACKMSGPROC = LRESULT(CALLBACK*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                 bool* pbNoFurtherProcessing, void* pUserContext);

// Device selection: asked for every adapter/device-type/format combination before every creation
// or change; rejected combinations are never chosen.
void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE callback,
                                         void* userContext = nullptr);
// Modify device settings: called with the chosen settings before every creation or change
// (resizes and full-screen toggles included); returning false cancels the change.
void DXUTSetCallbackDeviceChanging(LPDXUTCALLBACKMODIFYDEVICESETTINGS callback, void* userContext = nullptr);
// After a device was made (followed by the reset callback). A failure ends with exit code 8.
void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED callback, void* userContext = nullptr);
// After creation and after every reset. A failure ends with exit code 9.
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET callback, void* userContext = nullptr);
// Before every reset and before every release.
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST callback, void* userContext = nullptr);
// At every release, after the lost callback.
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED callback,
                                        void* userContext = nullptr);
// Each frame, before the render callback.
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE callback, void* userContext = nullptr);
// Each frame; the frame is presented afterwards.
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER callback, void* userContext = nullptr);
// For every key-down (auto-repeats included) and key-up message, system keys included, before the
// message callback sees it.
void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD callback, void* userContext = nullptr);
// For every message of the main window. Setting *pbNoFurtherProcessing makes its result the
// message's result; otherwise the framework's own handling and DefWindowProcW follow.
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC callback, void* userContext = nullptr);

// ---- Set-up and the loop ---------------------------------------------------------------------------

// Starts the framework: SDL's video, the command line (when asked; `extraCommandLine` is read after
// it), whether failures show error boxes. The framework runs on one thread, so `threadSafe` asks
// for nothing. E_FAIL (exit code 1) when SDL's video cannot start.
HRESULT DXUTInit(bool parseCommandLine = true, bool showMsgBoxOnError = true,
                 const WCHAR* extraCommandLine = nullptr, bool threadSafe = false);
// In full-screen mode: whether the cursor shows, and whether it is kept inside the screen.
void DXUTSetCursorSettings(bool showCursorWhenFullScreen = false, bool clipCursorWhenFullScreen = false);
// Alt+Enter toggles full screen, Escape closes the window, Pause pauses and resumes time.
void DXUTSetHotkeyHandling(bool altEnterToToggleFullscreen = true, bool escapeToQuit = true,
                           bool pauseToToggleTimePause = true);
// Creates the main window, hidden until a device exists: title, icon, menu (drawn above the client
// area), position (CW_USEDEFAULT: the system's choice; startx/starty override), a 640 by 480 client
// area, class name "Direct3DWindowClass". Initialises the framework first if needed. E_FAIL
// (exit code 1) when no window can be made; S_OK without change when one exists.
HRESULT DXUTCreateWindow(const WCHAR* title = u"Direct3D Window", HINSTANCE instance = nullptr,
                         HICON icon = nullptr, HMENU menu = nullptr, int x = CW_USEDEFAULT,
                         int y = CW_USEDEFAULT);
// Selects and creates the device (windowed or full screen; a suggested back-buffer size, 0 for the
// window's), sizes the window to the back buffer within the monitor and shows it, then calls the
// created and reset callbacks. Creates a default window first if none exists. On failure returns
// the failure's DXUTERR_* code with the exit code recorded (2, 3, 4, 6, 8, 9) and no device left.
HRESULT DXUTCreateDevice(bool windowed = true, int suggestedWidth = 0, int suggestedHeight = 0);
// Pumps messages and renders frames until WM_QUIT; S_OK then. Frames are drawn on input, expose and
// size events (a few after each, for the menus to settle) and while the program asks for them
// (DXUTRequestNextFrame);
// in between the loop sleeps. With quitafterframe or constantframetime every turn draws a frame.
// The keys of `accelerators` (accelerators.h) become WM_COMMAND messages with high word 1 while no
// menu is open; F10 and Alt with a menu's mnemonic open the menu bar's menus. E_FAIL at
// once, with exit code 1 if it was 0 or 10, when the framework has no window or no device.
HRESULT DXUTMainLoop(HACCEL accelerators = nullptr);
// 0 normal, 1 other failure, 2 no Direct3D, 3 no compatible device, 4 media not found, 5 objects
// left at release, 6 create failed, 7 reset failed, 8 create callback failed, 9 reset callback
// failed, 10 the reference device was used, 11 device removed.
int DXUTGetExitCode();
// Releases the device (lost and destroyed callbacks, leak check with exit code 5) and the window,
// and forgets every callback and setting except the exit code; SDL's video and the GL driver stay
// for the life of the process. The platform's entry point calls it after wWinMain has returned
// (platform::RunProgram); calling it twice does nothing more.
void DXUTShutdown();

// ---- Queries and actions ---------------------------------------------------------------------------

IDirect3D9* DXUTGetD3D9Object();                             // none before DXUTCreateDevice
IDirect3DDevice9* DXUTGetD3D9Device();                       // none while there is no device
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc();   // none while there is no device
const D3DPRESENT_PARAMETERS* DXUTGetD3D9PresentParameters(); // none while there is no device
DXUTDeviceSettings DXUTGetDeviceSettings();                  // the current device's (zeros without one)
HWND DXUTGetHWND();                                          // none before creation and after destruction
bool DXUTIsWindowed();
// Whether frames wait for the vertical blank (PresentationInterval other than immediate).
bool DXUTIsVsyncEnabled();
// Whether frames are presented immediately, without waiting for the vertical blank.
bool DXUTIsPresentIntervalImmediate();
// "<fps> fps, <width>x<height> <format>, vsync on|off" (the frame rate only when asked for), or an
// empty text with the nostats flag. Valid until the next call.
LPCWSTR DXUTGetFrameStats(bool includeFPS = false);
// "<HAL|REF> (hw vp|sw vp): <renderer>", or an empty text with the nostats flag.
LPCWSTR DXUTGetDeviceStats();
float DXUTGetFPS();
double DXUTGetTime();
float DXUTGetElapsedTime();
// Asks for the next frame without waiting for input; a frame-move callback calls it while
// something moves. Otherwise, once input has been answered, the loop sleeps until the next event.
void DXUTRequestNextFrame();
// Pauses or resumes time (frame move then sees zero elapsed time) and rendering.
void DXUTPause(bool pauseTime, bool pauseRendering);
bool DXUTIsTimePaused();
// Switches between windowed and full-screen mode through device selection and a reset; the menu is
// detached in full screen and attached again in windowed mode. A failure is reported as any device
// failure is; E_FAIL without a device.
HRESULT DXUTToggleFullScreen();
// Tells the user, once per call, that the reference device (a slow software renderer) is in use.
void DXUTDisplaySwitchingToREFWarning(DXUTDeviceVersion version);

// ---- The window's picture -------------------------------------------------------------------------

namespace platform
{

// What the window shows below the menu bar: R, G, B, A bytes, rows from the top, no padding.
struct FramePicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Draws and presents one frame as the loop does, keeping its pixels as they stand before it is
// presented: the scene with its text and panels, without the menu bar above it. False, with
// `picture` empty and an Unreadable failure saying why, without a device or a window that shows it
// (minimized), or when the pixels cannot be read.
bool DrawFramePicture(FramePicture& picture, Failure& failure);

} // namespace platform

// ---- The program's entry function ------------------------------------------------------------------

#ifndef WINAPI
#define WINAPI
#endif

// Defined by the program. The platform's main() (the platform_entry library) calls it with the
// program's module handle, no previous instance, the command line without the program's name and
// SW_SHOWDEFAULT, then shuts the framework down, so the last device is released after it returned.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
