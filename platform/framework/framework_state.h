// This file contains the framework's state in one struct, shared by the files that make up the
// framework (set-up, window, loop, device lifecycle, statistics, the calls that register and ask)
// and by tests that drive it. It declares only; DXUTShutdown returns the state to its defaults
// apart from the exit code.
#pragma once

#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/frame_timer.h"
#include "platform/framework/framework_errors.h"
#include "platform/win32/message_translation.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace platform
{

template <class Callback> struct Registered
{
    Callback function = nullptr;
    void* context = nullptr;
};

struct FrameworkCallbacks
{
    Registered<LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE> acceptable;
    Registered<LPDXUTCALLBACKMODIFYDEVICESETTINGS> modify;
    Registered<LPDXUTCALLBACKD3D9DEVICECREATED> created;
    Registered<LPDXUTCALLBACKD3D9DEVICERESET> reset;
    Registered<LPDXUTCALLBACKD3D9DEVICELOST> lost;
    Registered<LPDXUTCALLBACKD3D9DEVICEDESTROYED> destroyed;
    Registered<LPDXUTCALLBACKFRAMEMOVE> frameMove;
    Registered<LPDXUTCALLBACKD3D9FRAMERENDER> frameRender;
    Registered<LPDXUTCALLBACKKEYBOARD> keyboard;
    Registered<LPDXUTCALLBACKMSGPROC> messages;
};

struct FrameStatistics
{
    Uint64 windowStart = 0; // performance counter at the start of the current one-second window
    int framesInWindow = 0;
    bool windowCompleted = false; // a whole second was counted since the loop last rested
    float fps = 0.f;
    std::u16string frameText;
    std::u16string deviceText;
    std::u16string renderer; // the GL renderer's name, read when the device is made
};

struct FrameworkState
{
    FrameworkCallbacks callbacks;
    CommandLineSettings commandLine;
    bool initialised = false;
    bool videoStarted = false;
    bool showMessageBoxes = true;
    bool showCursorWhenFullScreen = false;
    bool clipCursorWhenFullScreen = false;
    bool altEnterTogglesFullScreen = true;
    bool escapeQuits = true;
    bool pauseTogglesTime = true;
    int exitCode = 0;

    // The window.
    std::unique_ptr<PlatformWindow> window;
    SDL_GLContext glContext = nullptr;
    int requestedX = CW_USEDEFAULT;
    int requestedY = CW_USEDEFAULT;
    bool minimized = false;
    MessageTranslator translator;

    // The device.
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    DXUTDeviceSettings settings{};
    D3DSURFACE_DESC backBuffer{};
    bool deviceCreatedCalled = false; // the destroyed callback is due at release
    bool deviceResetCalled = false;   // the lost callback is due before a reset or release
    bool firstDeviceMade = false;     // later creations no longer read the windowed/size flags
    bool changingDevice = false;      // size messages caused by a change are not a user's resize
    int windowedWidth = 0;            // back buffer to return to when full screen ends
    int windowedHeight = 0;
    int windowedX = 0;
    int windowedY = 0;

    // The loop.
    FrameTimer timer;
    HACCEL accelerators = nullptr; // the main loop's table: its keys become WM_COMMAND
    bool renderingPaused = false;
    bool inMainLoop = false;
    long long framesRendered = 0;
    bool quitRequested = false;            // the close that quitafterframe asks for was sent
    int framesDue = 0;                     // frames to draw before the loop may rest (something moves)
    Uint32 restingWaitLimit = 500;         // milliseconds a resting loop sleeps at most before it looks again
    long long rests = 0;                   // times the loop slept waiting for an event
    bool resting = false;                  // time since the rest began is no frame's (a sleep, a dialog)
    FramePicture* pictureWanted = nullptr; // the frame being drawn is read into it before it is presented
    FrameStatistics statistics;
};

// The one framework of the process (framework_setup.cpp).
FrameworkState& Framework();

// Device lifecycle (device_lifecycle.cpp).
// Selects settings for the mode and back-buffer size and creates, resets or recreates the device.
HRESULT ChangeDevice(bool windowed, int width, int height);
// Lost and destroyed callbacks, release, leak check (exit code 5).
void ReleaseDevice();
// Records the exit code and shows its box (unless boxes are off); returns the code's result.
HRESULT ReportFailure(FrameworkExit code);

// The smallest client area, in pixels, that keeps the on-screen panel, the statistics and the
// button apart; the window cannot be made smaller (nor than the work area where that is smaller).
constexpr int kMinimumClientWidth = 480;
constexpr int kMinimumClientHeight = 360;

// Window (main_window.cpp). The client area and the menu bar's height in pixels are win32's
// (client_area.h): DXUTCreateWindow tells it the main window, the device lifecycle the back buffer.
// Sizes the window for a back buffer of width by height (plus the menu bar), kept on the monitor.
void FitWindowToBackBuffer(int width, int height);
// The main window's frame in SDL's units (title bar and edges): the window manager's once the
// window is shown and it tells, else the usual frame of a desktop, assumed so that a window sized
// before it is shown fits the work area with its title bar.
struct WindowFrame
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};
WindowFrame MainWindowFrame();
// The largest back buffer a window fits on the window's monitor, menu bar and frame left out.
void LargestWindowedBackBuffer(int& width, int& height);
// Where the main window and its client area are now, for translating an event; empty without one.
TranslationContext CurrentTranslationContext();
// The menu bar's keys (F10, Alt with a mnemonic, and every key while a menu is open) and the
// accelerators go no further than the menus: true when the main window's menus took the key.
bool TakeMenuKey(const SDL_KeyboardEvent& key);
// Sends the menu command `id` to the main window, as choosing it on the menu bar does. Nothing
// happens for an id the window's menu does not hold or holds grayed, or while the menu is detached.
bool ChooseMenuCommand(UINT id);

// Loop (main_loop.cpp).
// Draws, presents and counts one frame.
void RenderFrame();
// One turn of the main loop: events into messages, messages dispatched, then one frame drawn when
// anything happened or moves (always with the quitafterframe or constantframetime flags), or else
// a sleep until the next event. False once WM_QUIT was reached.
bool RunLoopIteration();
// Keeps the main window drawn while a modal dialog (a chooser, a message box) runs its own loop:
// the window's own events are queued as messages for after the dialog, the user's input is left to
// the dialog, and a frame is drawn when the window was exposed or changed, or when something moves.
// Installed as the dialogs' modal redraw (modal_redraw.h) with the main window, and called by them
// between their own events; nothing without a window or while drawing.
void RedrawWhileModal();
// A rest (the loop's sleep, a modal dialog open, nothing drawn behind it) begins: the frame rate
// keeps the frames drawn so far. When it ends (at the latest before the next frame), the time it
// took is dropped from the next frame's elapsed time and from the frame rate. Both may repeat.
void BeginRest();
void EndRest();

// Statistics (frame_statistics.cpp).
void ResetStatistics();
void CountFrameForStatistics();
// Before the loop sleeps: the frames drawn since the last sleep (or the last full second) give the
// frame rate. After it: the next frames are counted from now.
void PauseStatistics();
void ResumeStatistics();
void UpdateDeviceStatistics();

} // namespace platform
