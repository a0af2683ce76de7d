// Tests of whole framework runs, in-process and one after another: the order of the device
// callbacks through creation, a window resize, a full-screen toggle and the final release; the
// exit codes and error boxes of rejected devices, failing callbacks and objects left alive; frames
// counted with quitafterframe and constantframetime; keys and hot keys; menu commands.
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/framework_state.h"
#include "platform/ui/imgui_layer.h"
#include "platform/win32/client_area.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win_user.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

// What one run saw, through callbacks that all take it as their user context.
struct RunRecord
{
    std::vector<std::string> calls; // device callbacks in order; runs of "acceptable" kept as one entry
    std::vector<std::string> keys;  // keyboard callback and key messages, in order
    // FrameMove appends one entry to each of these two for a frame, so the same index in both
    // describes the same frame.
    std::vector<double> frameTimes;
    std::vector<float> frameElapsed;
    std::vector<WPARAM> commands;
    std::vector<LPARAM> clicks; // lParam of every WM_LBUTTONDOWN
    int framesRendered = 0;
    // Set once and not cleared by the callbacks, so a single mismatch of context, device or window
    // anywhere in a run is still visible when the test checks it at the end.
    bool wrongContext = false;
    // Asked by Acceptable only after its own pixel shader check has passed; the default takes
    // whatever format is offered.
    std::function<bool(D3DFORMAT backBuffer)> accept = [](D3DFORMAT) { return true; };
    // Runs inside Modify after its fixed settings, so a test can overrule those as well as change
    // anything else in the settings.
    std::function<void(DXUTDeviceSettings&)> adjust = [](DXUTDeviceSettings&) {};
    HRESULT createdResult = S_OK;
    HRESULT resetResult = S_OK;
    // Empty unless a test sets it, hence the check in FrameRender. The frame number it gets starts
    // at 1.
    std::function<void(int frame)> onFrame;
    // Decides in MessageProc whether the framework is told to leave a message alone. It is asked
    // for each message that arrives there, so a test's version must pick out the ones it means.
    std::function<bool(UINT message, WPARAM wParam)> swallow = [](UINT, WPARAM) { return false; };
    // A reference held on purpose beyond the device's final release. TearDown gives it back.
    IDirect3DVertexDeclaration9* leaked = nullptr;
    D3DPRESENT_PARAMETERS lastPresentation{};
};

// The record of the running test, set in SetUp and cleared in TearDown. The callbacks write
// through it without a null check, so the framework must be shut down before it is cleared.
RunRecord* g_run = nullptr;

// Compares the context handed back by the framework with the record, but writes to the record
// either way, so a wrong context shows as a failed expectation instead of a crash.
void Note(void* context, const std::string& call)
{
    if (context != g_run)
        g_run->wrongContext = true;
    // How many formats are offered before one is settled on is of no interest to the tests. Only
    // neighbours are merged: three offers, a modify and two more offers leave "acceptable",
    // "modify", "acceptable".
    if (call == "acceptable" && !g_run->calls.empty() && g_run->calls.back() == call)
        return;
    g_run->calls.push_back(call);
}

std::string Size(const D3DSURFACE_DESC* desc)
{
    return std::to_string(desc->Width) + "x" + std::to_string(desc->Height);
}

// The call is noted before the answer is worked out, so a device that is turned down still leaves
// an "acceptable" entry.
bool CALLBACK Acceptable(D3DCAPS9* caps, D3DFORMAT, D3DFORMAT backBuffer, bool, void* context)
{
    Note(context, "acceptable");
    return caps->PixelShaderVersion >= D3DPS_VERSION(1, 1) && g_run->accept(backBuffer);
}

// Asks for no vsync and hardware vertex processing in each run. Tests of the command line rely on
// this: -forcevsync:1 has something to override, and the statistics read "hw vp".
bool CALLBACK Modify(DXUTDeviceSettings* settings, void* context)
{
    Note(context, "modify");
    settings->d3d9.pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    settings->d3d9.BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    g_run->adjust(*settings);
    g_run->lastPresentation = settings->d3d9.pp;
    return true;
}

HRESULT CALLBACK Created(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc, void* context)
{
    Note(context, "created " + Size(desc));
    // The framework must already return the new device from its getter while this callback runs.
    if (device != DXUTGetD3D9Device())
        g_run->wrongContext = true;
    return g_run->createdResult;
}

HRESULT CALLBACK Reset(IDirect3DDevice9*, const D3DSURFACE_DESC* desc, void* context)
{
    Note(context, "reset " + Size(desc));
    return g_run->resetResult;
}

void CALLBACK Lost(void* context)
{
    Note(context, "lost");
}

void CALLBACK Destroyed(void* context)
{
    Note(context, "destroyed");
}

// Called for paused frames too; these add an unchanged time and an elapsed time of zero.
void CALLBACK FrameMove(double time, float elapsed, void* context)
{
    if (context != g_run)
        g_run->wrongContext = true;
    g_run->frameTimes.push_back(time);
    g_run->frameElapsed.push_back(elapsed);
}

void CALLBACK FrameRender(IDirect3DDevice9* device, double, float, void* context)
{
    if (context != g_run || device != DXUTGetD3D9Device())
        g_run->wrongContext = true;
    // Counted before the test's hook runs, so the hook sees 1 in the first frame and a check of
    // the total after the run includes the frame in which the run ended.
    ++g_run->framesRendered;
    if (g_run->onFrame)
        g_run->onFrame(g_run->framesRendered);
}

void CALLBACK Keyboard(UINT key, bool down, bool alt, void* context)
{
    if (context != g_run)
        g_run->wrongContext = true;
    // Gives entries such as "keyboard 39 down", the key as a decimal virtual-key code.
    g_run->keys.push_back("keyboard " + std::to_string(key) + (down ? " down" : " up") + (alt ? " alt" : ""));
}

LRESULT CALLBACK MessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             bool* noFurtherProcessing, void* context)
{
    if (context != g_run || window != DXUTGetHWND())
        g_run->wrongContext = true;
    // Message numbers are written in decimal: WM_KEYDOWN is 256 and WM_KEYUP is 257. Recording
    // comes before the swallowing below, so a swallowed key is still listed.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN)
        g_run->keys.push_back("message " + std::to_string(message) + " " + std::to_string(wParam));
    if (message == WM_COMMAND)
        g_run->commands.push_back(wParam);
    if (message == WM_LBUTTONDOWN)
        g_run->clicks.push_back(lParam);
    // The flag is only ever raised here; when nothing is swallowed it keeps the value the caller
    // gave it.
    if (g_run->swallow(message, wParam))
        *noFurtherProcessing = true;
    return 0;
}

// Holds its own copies of the strings, so a box can be examined after the call that showed it has
// returned.
struct Box
{
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class FrameworkRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_run = &run_;
        // Stands in for the real dialog: the box is stored and answered with OK at once, so no
        // test waits for a user.
        platform::SetMessageBoxPresenter(
            [this](const platform::MessageBoxRequest& request)
            {
                boxes_.push_back({request.text, request.caption, request.type});
                return IDOK;
            });
    }
    void TearDown() override
    {
        // Shutdown comes first because releasing the device still calls Lost and Destroyed and may
        // raise an error box; these need the record and the presenter, which are taken away
        // afterwards. Tests that have shut down themselves pass through here again.
        DXUTShutdown();
        // The presenter captures the fixture, or was put there by a test, and must not outlive
        // either.
        platform::SetMessageBoxPresenter({});
        platform::SetProgramCommandLine(u"");
        // Released only after the shutdown, since the test of leaked objects needs it alive at the
        // device's final release.
        if (run_.leaked)
            run_.leaked->Release();
        g_run = nullptr;
    }

    // Must run before DXUTCreateDevice, which already calls the acceptable, modify, created and
    // reset callbacks. The same address goes to each of them, and that is what the context checks
    // compare.
    void Register()
    {
        DXUTSetCallbackD3D9DeviceAcceptable(Acceptable, &run_);
        DXUTSetCallbackD3D9DeviceCreated(Created, &run_);
        DXUTSetCallbackD3D9DeviceReset(Reset, &run_);
        DXUTSetCallbackD3D9FrameRender(FrameRender, &run_);
        DXUTSetCallbackD3D9DeviceLost(Lost, &run_);
        DXUTSetCallbackD3D9DeviceDestroyed(Destroyed, &run_);
        DXUTSetCallbackMsgProc(MessageProc, &run_);
        DXUTSetCallbackKeyboard(Keyboard, &run_);
        DXUTSetCallbackFrameMove(FrameMove, &run_);
        DXUTSetCallbackDeviceChanging(Modify, &run_);
    }

    // Initialises, creates the window and an 800 by 600 device, as the program does.
    HRESULT Start(const char16_t* commandLine, HMENU menu = nullptr, int width = 800, int height = 600)
    {
        // Put in place before DXUTInit so that this run's flags are the ones in force from the
        // start.
        platform::SetProgramCommandLine(commandLine);
        Register();
        DXUTInit(true, true, nullptr, false);
        // Turns on the three hot keys the tests use: Alt+Enter for full screen, Escape to close
        // and Pause to stop time.
        DXUTSetHotkeyHandling(true, true, true);
        DXUTCreateWindow(u"Framework Test", GetModuleHandleW(nullptr), nullptr, menu, 0, 0);
        return DXUTCreateDevice(true, width, height);
    }

    // A whole run: start, loop, shut down; the exit code.
    int RunToEnd(const char16_t* commandLine, HMENU menu = nullptr, int width = 800, int height = 600)
    {
        // The result of Start is dropped on purpose of the return value: a failed start leaves its
        // code in the framework, and the loop then returns at once.
        Start(commandLine, menu, width, height);
        DXUTMainLoop();
        DXUTShutdown();
        // Read after the shutdown, because the final release can still change the code, as objects
        // left alive do.
        return DXUTGetExitCode();
    }

    // Tests that make several runs assign a fresh RunRecord to this member; its address stays the
    // same, so g_run and the registered contexts remain valid.
    RunRecord run_;
    std::vector<Box> boxes_;
};

// Null until the framework has created its window.
SDL_Window* SdlWindow()
{
    return platform::Framework().window ? platform::Framework().window->sdl : nullptr;
}

// Queues the key with SDL, so it is handled in a later turn of the loop. Tests that need the
// effect at once use SendMessageW instead.
void PushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym)
{
    SDL_Event event{};
    event.key.type = type;
    // Ties the event to the framework's window, so the window must exist before a key is pushed.
    event.key.windowID = SDL_GetWindowID(SdlWindow());
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
}

// Takes window coordinates, which include the menu bar. The message that follows has client
// coordinates: with a bar 20 high, a press at y = 27 arrives as y = 7.
void PushLeftPress(int x, int y)
{
    SDL_Event event{};
    event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(SdlWindow());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

HMENU TestMenu()
{
    platform::MenuResource resource;
    // Open has the command 100 and can be chosen; Print has 101 and is grayed by its last flag.
    resource.popups.push_back(platform::MenuPopup{
        u"&File", {platform::MenuItem{u"&Open", 100}, platform::MenuItem{u"&Print", 101, false, true}}});
    platform::RegisterMenuResource(7101, resource);
    return LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(7101));
}

// Frame 1 checks the layout and makes the choices and presses, frame 2 checks the painted bar and
// goes to full screen, frame 3 finds the menu gone and comes back, and frame 4 expects the bar at
// its former height.
TEST_F(FrameworkRun, MenuBarStandsAboveTheClientAreaAndItsChoicesArriveAsCommands)
{
    int menuHeight = 0;
    run_.onFrame = [&menuHeight](int frame)
    {
        const platform::ClientArea area = platform::GetClientArea();
        if (frame == 1)
        {
            menuHeight = area.top;
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(SdlWindow(), &width, &height);
            EXPECT_EQ(640, width);
            // The menu bar is added to the window's height, not taken from the 480 rows asked for.
            EXPECT_EQ(480 + area.top, height);
            // The scene's clear covers the client area only; the strip above it is the menu bar's.
            DXUTGetD3D9Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.f, 0);
            // OpenGL counts rows from the bottom. With a bar 20 high the drawable is 500 high: row
            // 479 is the top row of the client area and row 480 the lowest of the bar.
            unsigned char below[4] = {};
            unsigned char above[4] = {};
            glReadPixels(400, height - area.top - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, below);
            glReadPixels(400, height - area.top, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, above);

            // The clear colour is pure red, so the first byte is 255 inside the client area and
            // still 0 just above it, where the bar has not been painted yet.
            EXPECT_EQ(255, below[0]);
            EXPECT_EQ(0, above[0]);
            EXPECT_TRUE(platform::ChooseMenuCommand(100));
            EXPECT_FALSE(platform::ChooseMenuCommand(101)) << "a grayed item was chosen";
            EXPECT_FALSE(platform::ChooseMenuCommand(999));
            // Half the bar's height lies inside the bar, so this press must be missing from the
            // recorded clicks; the next one lands 7 rows below the bar.
            PushLeftPress(10, area.top / 2); // on the menu bar: not the window's
            PushLeftPress(10, area.top + 7);
        }
        if (frame == 2)
        {
            // The frame's Dear ImGui drawing, ended early, paints the menu bar's light strip.
            platform::EndImGuiFrame();
            unsigned char bar[4] = {};
            // Counted from the bottom, the client area fills rows 0 to 479, so this is the middle
            // of the bar, well to the right of its one menu.
            glReadPixels(600, 480 + area.top / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bar);
            EXPECT_GT(bar[0], 150);
            // Red alone could be a remnant of the scene's clear; blue being high as well shows a
            // light colour.
            EXPECT_GT(bar[2], 150);
            DXUTToggleFullScreen();
        }
        if (frame == 3)
        {
            EXPECT_EQ(0, area.top);
            EXPECT_FALSE(platform::ChooseMenuCommand(100)) << "the menu is detached in full screen";
            DXUTToggleFullScreen();
        }
        if (frame == 4)
        {
            EXPECT_EQ(menuHeight, area.top);
        }
    };
    // SDL's offscreen driver keeps the drawing surface of the window's first size: stay at it.
    EXPECT_EQ(0, RunToEnd(u"-quitafterframe:4", TestMenu(), 640, 480));
    EXPECT_GT(menuHeight, 10);
    // Exactly one command: the grayed item, the unknown number and the choice made in full screen
    // sent none. The low word is the item's number, and a high word of 0 marks a menu.
    EXPECT_EQ(std::vector<WPARAM>{MAKEWPARAM(100, 0)}, run_.commands);
    EXPECT_EQ(std::vector<LPARAM>{MAKELPARAM(10, 7)}, run_.clicks);
}

TEST_F(FrameworkRun, DeviceCallbacksFollowCreationResizeFullScreenToggleAndRelease)
{
    run_.onFrame = [](int frame)
    {
        // The resize is asked for in frame 1 and the toggle only in frame 3, so the reset to
        // 700x500 is expected ahead of the one to full screen.
        if (frame == 1)
            SDL_SetWindowSize(SdlWindow(), 700, 500);
        if (frame == 3)
        {
            EXPECT_EQ(S_OK, DXUTToggleFullScreen());
        }
        if (frame == 4)
        {
            EXPECT_FALSE(DXUTIsWindowed());
            EXPECT_EQ(S_OK, DXUTToggleFullScreen());
        }
    };
    EXPECT_EQ(0, RunToEnd(u"-quitafterframe:6"));
    // The size of the screen depends on the display, so it is asked for rather than written down.
    const std::string fullScreen =
        std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    // Each reset goes through acceptable and modify again and is preceded by lost, while created
    // appears once. Coming back from full screen restores the resized 700x500, not the 800x600 of
    // the start.
    const std::vector<std::string> expected = {"acceptable",          "modify", "created 800x600",
                                               "reset 800x600", // creation
                                               "acceptable",          "modify", "lost",
                                               "reset 700x500", // resize
                                               "acceptable",          "modify", "lost",
                                               "reset " + fullScreen, // to full screen
                                               "acceptable",          "modify", "lost",
                                               "reset 700x500",       "lost",   "destroyed"}; // back, release
    EXPECT_EQ(expected, run_.calls);
    EXPECT_EQ(6, run_.framesRendered);
    EXPECT_FALSE(run_.wrongContext);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FrameworkRun, SettingsChangedByTheModifyCallbackAreTheDevicesSettings)
{
    ASSERT_EQ(S_OK, Start(u"-noerrormsgboxes"));
    // The value comes from Modify, which shows that its changes reach the device.
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, DXUTGetD3D9PresentParameters()->PresentationInterval);
    EXPECT_TRUE(DXUTIsPresentIntervalImmediate());
    EXPECT_FALSE(DXUTIsVsyncEnabled());
    EXPECT_EQ(D3DDEVTYPE_HAL, DXUTGetDeviceSettings().d3d9.DeviceType);
    EXPECT_EQ(800u, DXUTGetD3D9BackBufferSurfaceDesc()->Width);
    EXPECT_EQ(600u, DXUTGetD3D9BackBufferSurfaceDesc()->Height);
    EXPECT_EQ(std::u16string(u"800x600 X8R8G8B8, vsync off"), DXUTGetFrameStats(false));
    // A position of 0 means the text begins with this. The rate is zero because no frame has been
    // drawn yet.
    EXPECT_EQ(0u, std::u16string(DXUTGetFrameStats(true)).find(u"0.00 fps, 800x600"));
    EXPECT_EQ(0u, std::u16string(DXUTGetDeviceStats()).find(u"HAL (hw vp): "));
    EXPECT_EQ(800, platform::GetClientArea().width);
}

TEST_F(FrameworkRun, ForcedVsyncAndStatisticsFlagsOverrideTheProgram)
{
    ASSERT_EQ(S_OK, Start(u"-forcevsync:1 -nostats"));
    // Modify asks for an immediate interval in this run too, so the flag has the last word over
    // the callback.
    EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, DXUTGetD3D9PresentParameters()->PresentationInterval);
    EXPECT_TRUE(DXUTIsVsyncEnabled());
    // Asking for the frame rate makes no difference: with -nostats both texts are empty.
    EXPECT_EQ(std::u16string(), DXUTGetFrameStats(true));
    EXPECT_EQ(std::u16string(), DXUTGetDeviceStats());
}

TEST_F(FrameworkRun, SizeFlagsReplaceTheSuggestedBackBuffer)
{
    // Start suggests 800 by 600, so these sizes can only come from the flags.
    ASSERT_EQ(S_OK, Start(u"-width:320 -height:200"));
    EXPECT_EQ(320u, DXUTGetD3D9BackBufferSurfaceDesc()->Width);
    EXPECT_EQ(200u, DXUTGetD3D9BackBufferSurfaceDesc()->Height);
}

TEST_F(FrameworkRun, BackBufferOfTheScreensSizeIsFittedIntoTheMonitorBelowTheMenuBar)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 0);
    platform::SetProgramCommandLine(u"");
    Register();
    DXUTInit(true, true, nullptr, false);
    DXUTCreateWindow(u"Framework Test", GetModuleHandleW(nullptr), nullptr, TestMenu(), 0, 0);
    ASSERT_EQ(S_OK, DXUTCreateDevice(true, screenWidth, screenHeight));
    const platform::ClientArea area = platform::GetClientArea();
    EXPECT_GT(area.top, 0);
    SDL_Rect usable{};
    ASSERT_EQ(0, SDL_GetDisplayUsableBounds(0, &usable));
    // The offscreen driver tells no frame: the assumed title bar and edges fit on the work area too.
    const platform::WindowFrame frame = platform::MainWindowFrame();
    EXPECT_GT(frame.top, 0);
    // The smaller of the screen and the usable area, less the two side edges. With 1920 columns
    // usable and edges of 8 each, that would be 1904.
    EXPECT_EQ(static_cast<UINT>(std::min(screenWidth, usable.w) - frame.left - frame.right),
              DXUTGetD3D9BackBufferSurfaceDesc()->Width);
    // The menu bar comes off the height as well, since it stands inside the window above the back
    // buffer.
    EXPECT_EQ(static_cast<UINT>(std::min(screenHeight, usable.h) - frame.top - frame.bottom - area.top),
              DXUTGetD3D9BackBufferSurfaceDesc()->Height);
    int x = -1;
    int y = -1;
    SDL_GetWindowPosition(SdlWindow(), &x, &y);
    EXPECT_GE(x, usable.x);
    EXPECT_GE(y, usable.y);
    EXPECT_TRUE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_SHOWN);
}

// The minimum is meant for the client area, so with a menu the whole window's least height is
// larger by the height of the bar.
TEST_F(FrameworkRun, TheWindowCannotShrinkBelowTheSizeThatKeepsThePanelsApart)
{
    ASSERT_EQ(S_OK, Start(u"", TestMenu()));
    SDL_SetWindowSize(SdlWindow(), 200, 150);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(SdlWindow(), &width, &height);
    EXPECT_EQ(platform::kMinimumClientWidth, width);
    EXPECT_EQ(platform::kMinimumClientHeight + platform::GetClientArea().top, height)
        << "the menu bar comes on top";
    // Holds only while the minimum is at most 500 wide and, menu bar included, 400 high; larger
    // constants need a larger size here.
    SDL_SetWindowSize(SdlWindow(), 500, 400);
    SDL_GetWindowSize(SdlWindow(), &width, &height);
    EXPECT_EQ(500, width) << "above the minimum the size is the user's";
    EXPECT_EQ(400, height);
}

// Stops before DXUTCreateDevice: the window exists, has its default 640 by 480 and is hidden, and
// the device getters return null.
TEST_F(FrameworkRun, WindowIsHiddenUntilItHasADevice)
{
    platform::SetProgramCommandLine(u"");
    DXUTInit(true, true, nullptr, false);
    DXUTCreateWindow(u"Framework Test");
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_SHOWN);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(SdlWindow(), &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
    EXPECT_EQ(nullptr, DXUTGetD3D9Device());
    EXPECT_EQ(nullptr, DXUTGetD3D9BackBufferSurfaceDesc());
}

TEST_F(FrameworkRun, TheUsersComposeTableSettingIsBackOnceTheVideoHasStarted)
{
    // The window takes no text: SDL's video starts with an empty Compose table named, and the
    // user's setting, or its absence, is back for everything after (GTK's dialogs among them).
    platform::SetProgramCommandLine(u"");
    // The cast gives both elements the type const char*; a bare nullptr beside the string would
    // leave the list without a common type.
    for (const char* setting : {"/home/someone/.XCompose", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(setting ? setting : "unset");
        if (setting)
            setenv("XCOMPOSEFILE", setting, 1);
        else
            unsetenv("XCOMPOSEFILE");
        ASSERT_EQ(S_OK, DXUTInit(true, true, nullptr, false));
        // Read right after DXUTInit, which is where the video starts, and before the shutdown, so
        // the setting must be back while the framework is still running.
        const char* after = std::getenv("XCOMPOSEFILE");
        if (setting)
            EXPECT_STREQ(setting, after);
        else
            EXPECT_EQ(nullptr, after);
        DXUTShutdown();
    }
    // The environment belongs to the whole process, so nothing of this test's values is left for
    // the tests after it.
    unsetenv("XCOMPOSEFILE");
}

TEST_F(FrameworkRun, OnlyAcceptedCombinationsAreChosen)
{
    // With no restriction the framework picks X8R8G8B8, as the statistics test shows, so getting
    // A8R8G8B8 means the callback's answer steered the choice.
    run_.accept = [](D3DFORMAT format) { return format == D3DFMT_A8R8G8B8; };
    ASSERT_EQ(S_OK, Start(u""));
    EXPECT_EQ(D3DFMT_A8R8G8B8, DXUTGetD3D9BackBufferSurfaceDesc()->Format);
}

TEST_F(FrameworkRun, NoAcceptableDeviceEndsWithCodeThreeAndItsBox)
{
    run_.accept = [](D3DFORMAT) { return false; };
    EXPECT_TRUE(FAILED(Start(u"")));
    EXPECT_EQ(nullptr, DXUTGetD3D9Device());
    // The loop refuses to run without a device and leaves the code of the earlier failure, 3, as
    // it was.
    EXPECT_EQ(E_FAIL, DXUTMainLoop());
    EXPECT_EQ(3, DXUTGetExitCode());
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(std::u16string(u"Could not find any compatible Direct3D devices."), boxes_[0].text);
    EXPECT_EQ(std::u16string(u"Framework Test"), boxes_[0].caption);
    EXPECT_EQ(MB_ICONERROR | MB_OK, boxes_[0].type);
    // Offers were made, but modify was not reached, because there was no accepted combination to
    // modify.
    EXPECT_EQ(std::vector<std::string>{"acceptable"}, run_.calls);
}

TEST_F(FrameworkRun, FailingDeviceCallbacksEndWithTheirCodesAndReleaseWhatWasMade)
{
    // One failing callback per case, with the exit code, the box and the callbacks expected.
    // Missing media gives code 4 from either callback. "lost" appears only where the reset
    // callback was reached; "destroyed" follows in each case.
    struct FailureCase
    {
        HRESULT created;
        HRESULT reset;
        int code;
        const char16_t* text;
        std::vector<std::string> calls;
    };
    const FailureCase cases[] = {
        {E_FAIL,
         S_OK,
         8,
         u"An error occurred in the device create callback function.",
         {"acceptable", "modify", "created 800x600", "destroyed"}},
        {S_OK,
         E_OUTOFMEMORY,
         9,
         u"An error occurred in the device reset callback function.",
         {"acceptable", "modify", "created 800x600", "reset 800x600", "lost", "destroyed"}},
        {DXUTERR_MEDIANOTFOUND,
         S_OK,
         4,
         u"Could not find required media.",
         {"acceptable", "modify", "created 800x600", "destroyed"}},
        {S_OK,
         DXUTERR_MEDIANOTFOUND,
         4,
         u"Could not find required media.",
         {"acceptable", "modify", "created 800x600", "reset 800x600", "lost", "destroyed"}},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A fresh record and an empty box list, so that the counts and the call list belong to
        // this case alone.
        run_ = RunRecord{};
        boxes_.clear();
        run_.createdResult = c.created;
        run_.resetResult = c.reset;
        EXPECT_TRUE(FAILED(Start(u"")));
        EXPECT_EQ(nullptr, DXUTGetD3D9Device());
        EXPECT_EQ(E_FAIL, DXUTMainLoop());
        DXUTShutdown();
        // Checked after the shutdown to show that it does not replace the code of the failure.
        EXPECT_EQ(c.code, DXUTGetExitCode());
        EXPECT_EQ(c.calls, run_.calls);
        ASSERT_EQ(1u, boxes_.size());
        EXPECT_EQ(std::u16string(c.text), boxes_[0].text);
        EXPECT_EQ(0, run_.framesRendered);
    }
}

TEST_F(FrameworkRun, AdapterFlagNamingAnAdapterThatDoesNotExistFindsNoDevice)
{
    EXPECT_TRUE(FAILED(Start(u"-adapter:1")));
    EXPECT_EQ(3, DXUTGetExitCode());
    // The missing adapter is ruled out before the acceptable callback is asked at all.
    EXPECT_TRUE(run_.calls.empty()) << "a device of a missing adapter was offered";
    DXUTShutdown();
    // The second start shows that neither the flag nor the failure of the first is carried over.
    EXPECT_EQ(S_OK, Start(u"-adapter:0"));
}

TEST_F(FrameworkRun, DeviceThatCannotBeMadeEndsWithCodeSix)
{
    // The combination is accepted as a hardware device and only then changed to a software one, so
    // the failure falls in the creation of the device: modify is recorded, created is not.
    run_.adjust = [](DXUTDeviceSettings& settings) { settings.d3d9.DeviceType = D3DDEVTYPE_SW; };
    EXPECT_TRUE(FAILED(Start(u"")));
    EXPECT_EQ(6, DXUTGetExitCode());
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(std::u16string(u"Failed creating the Direct3D device."), boxes_[0].text);
    EXPECT_EQ((std::vector<std::string>{"acceptable", "modify"}), run_.calls);
}

TEST_F(FrameworkRun, FailedResetEndsTheRunWithCodeSeven)
{
    run_.onFrame = [](int frame)
    {
        // Frame 1 passes normally, so the failure strikes a run that is already drawing.
        if (frame != 2)
            return;
        // A device cannot be reset in the middle of a scene.
        IDirect3DDevice9* device = DXUTGetD3D9Device();
        // The scene is left open, which makes the reset inside the toggle fail. The framework
        // releases the device before the toggle returns, so the local pointer must not be used
        // after that.
        ASSERT_EQ(S_OK, device->BeginScene());
        EXPECT_TRUE(FAILED(DXUTToggleFullScreen()));
        EXPECT_EQ(nullptr, DXUTGetD3D9Device());
    };
    EXPECT_EQ(7, RunToEnd(u"-quitafterframe:10"));
    EXPECT_EQ(2, run_.framesRendered) << "the loop went on without a device";
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(std::u16string(u"Failed resetting the Direct3D device."), boxes_[0].text);
    // The creation alone records four calls, so there are always three to take. No reset stands
    // between lost and destroyed because the device's own reset failed before the callback's turn.
    const std::vector<std::string> tail(run_.calls.end() - 3, run_.calls.end());
    EXPECT_EQ((std::vector<std::string>{"modify", "lost", "destroyed"}), tail);
}

TEST_F(FrameworkRun, NoErrorBoxesFlagKeepsTheCodeButShowsNothing)
{
    run_.createdResult = E_FAIL;
    // Written with a slash: flags are taken with it as well as with a dash.
    Start(u"/noerrormsgboxes");
    EXPECT_EQ(8, DXUTGetExitCode());
    EXPECT_TRUE(boxes_.empty());
}

// Behaves as Created but first makes a vertex declaration and keeps it, so the device's reference
// count cannot reach zero at the final release.
HRESULT CALLBACK CreatedAndKeepObject(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc, void* context)
{
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_EQ(S_OK, device->CreateVertexDeclaration(elements, &g_run->leaked));
    return Created(device, desc, context);
}

TEST_F(FrameworkRun, ObjectsLeftAliveAtTheFinalReleaseEndWithCodeFive)
{
    platform::SetProgramCommandLine(u"-quitafterframe:1");
    Register();
    // Comes after Register because it replaces the created callback set there.
    DXUTSetCallbackD3D9DeviceCreated(CreatedAndKeepObject, &run_);
    DXUTInit(true, true, nullptr, false);
    DXUTCreateWindow(u"Framework Test");
    ASSERT_EQ(S_OK, DXUTCreateDevice(true, 640, 480));
    EXPECT_EQ(S_OK, DXUTMainLoop());
    // The loop itself ended well. The objects left alive are noticed only at the final release in
    // the shutdown, which turns the 0 into 5.
    EXPECT_EQ(0, DXUTGetExitCode());
    DXUTShutdown();
    EXPECT_EQ(5, DXUTGetExitCode());
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(
        std::u16string(u"The Direct3D device has a non-zero reference count, meaning some objects were not "
                       u"released."),
        boxes_[0].text);
    EXPECT_EQ("destroyed", run_.calls.back());
}

TEST_F(FrameworkRun, QuitAfterFrameWithConstantFrameTimeDrawsThatManyFrames)
{
    EXPECT_EQ(0, RunToEnd(u"-quitafterframe:5 -constantframetime:0.25"));
    EXPECT_EQ(5, run_.framesRendered);
    ASSERT_EQ(5u, run_.frameTimes.size());
    for (int i = 0; i < 5; ++i)
    {
        // Time moves on before the frame is drawn: the first frame is at 0.25, the fifth at 1.25.
        EXPECT_NEAR(0.25 * (i + 1), run_.frameTimes[static_cast<std::size_t>(i)], 1e-9);
        EXPECT_FLOAT_EQ(0.25f, run_.frameElapsed[static_cast<std::size_t>(i)]);
    }
}

// Turns of the loop until it first rests; the frames drawn meanwhile.
int TurnsUntilRest()
{
    platform::FrameworkState& state = platform::Framework();
    const long long frames = state.framesRendered;
    const long long rests = state.rests;
    // The limit of 100 turns keeps a loop that does not rest from hanging the test; the check
    // below then reports it.
    for (int i = 0; i < 100 && state.rests == rests; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_GT(state.rests, rests) << "the loop never rested";
    return static_cast<int>(state.framesRendered - frames);
}

// Turns the loop by hand, one iteration at a time, so that drawn frames and rests can be counted
// exactly between inputs.
TEST_F(FrameworkRun, StillWindowRestsUntilInputWhichDrawsAtOnce)
{
    bool moving = false;
    std::u16string shownStatistics;
    run_.onFrame = [&moving, &shownStatistics](int)
    {
        shownStatistics = DXUTGetFrameStats(true);
        if (moving)
            DXUTRequestNextFrame();
    };
    ASSERT_EQ(S_OK, Start(u""));
    platform::FrameworkState& state = platform::Framework();
    state.timer.Start(std::nullopt); // as the loop begins
    platform::ResetStatistics();
    // DXUTMainLoop is not used here, so the test sets up the frames due at the start itself.
    state.framesDue = 3;
    // Keeps each sleep short; the limit is in milliseconds, and the many still turns would
    // otherwise take long.
    state.restingWaitLimit = 1;
    EXPECT_EQ(3, TurnsUntilRest()) << "the first picture and the frames that let the menu bar settle";
    // The frame rate is that of the frames drawn, whatever the sleeps after them; the picture left
    // on the screen already tells it, although no second of drawing was counted.
    const float fps = DXUTGetFPS();
    EXPECT_GT(fps, 0.f);
    EXPECT_EQ(std::u16string::npos, shownStatistics.find(u"0.00 fps"))
        << platform::WideToUtf8(shownStatistics);

    const long long frames = state.framesRendered;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(frames, state.framesRendered) << "a still window drew frames";
    EXPECT_EQ(fps, DXUTGetFPS());

    // A wake-up that is no input draws nothing; a key draws in the very next turn.
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(frames, state.framesRendered);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(frames + 1, state.framesRendered);
    // Input is worth three frames: the one drawn at once and these two.
    EXPECT_EQ(2, TurnsUntilRest());

    // While the program says something moves, every turn draws.
    moving = true;
    // The key starts the drawing again; from then on each frame asks for the next one itself.
    PushKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    // Three frames came from the first key, then one from each of the 30 turns.
    EXPECT_EQ(frames + 3 + 30, state.framesRendered);
    moving = false;
    EXPECT_EQ(1, TurnsUntilRest()) << "the frame asked for by the last moving frame";
}

TEST_F(FrameworkRun, TimeSpentRestingIsNoFramesElapsedTime)
{
    ASSERT_EQ(S_OK, Start(u""));
    platform::FrameworkState& state = platform::Framework();
    state.timer.Start(std::nullopt);
    state.restingWaitLimit = 1;
    // Draws what is still due from the start, so that the frames recorded below come only from the
    // key.
    TurnsUntilRest();
    run_.frameElapsed.clear();
    run_.frameTimes.clear();
    // Ten still turns of up to 100 milliseconds each make about a second of sleep.
    state.restingWaitLimit = 100;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    EXPECT_TRUE(platform::RunLoopIteration());
    ASSERT_EQ(1u, run_.frameElapsed.size());
    // A second was slept; the frame counts only what came after the last sleep, which on a loaded
    // machine or under a sanitizer may still be a few tenths of a second.
    EXPECT_LT(run_.frameElapsed[0], 0.5f);
    EXPECT_LT(run_.frameTimes[0], 0.5);
}

TEST_F(FrameworkRun, TimeInAModalBoxCountsNeitherInTheNextFrameNorInTheFrameRate)
{
    ASSERT_EQ(S_OK, Start(u""));
    platform::FrameworkState& state = platform::Framework();
    state.timer.Start(std::nullopt);
    platform::ResetStatistics();
    state.framesDue = 3;
    state.restingWaitLimit = 1;
    TurnsUntilRest();
    run_.frameElapsed.clear();
    // The user takes more than a second to answer; the window behind has nothing to draw.
    platform::SetMessageBoxPresenter(
        [](const platform::MessageBoxRequest&)
        {
            SDL_Delay(1200);
            platform::RedrawWhileModal();
            SDL_Delay(100);
            return IDOK;
        });
    EXPECT_EQ(IDOK, MessageBoxW(DXUTGetHWND(), u"About", u"Framework Test", MB_OK));
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    EXPECT_TRUE(platform::RunLoopIteration());
    // Just one frame was moved: the redraw behind the box added none.
    ASSERT_EQ(1u, run_.frameElapsed.size());
    EXPECT_LT(run_.frameElapsed[0], 0.5f) << "the box's time reached the frame after it";
    // Had the box's 1.3 seconds been counted, one frame in them would be under 0.8 fps.
    EXPECT_GT(DXUTGetFPS(), 1.f);
    EXPECT_NE(0u, std::u16string(DXUTGetFrameStats(true)).find(u"0."))
        << platform::WideToUtf8(DXUTGetFrameStats(true));
}

TEST_F(FrameworkRun, WhilePausedTheStatisticsSayPausedAndAStillWindowRests)
{
    ASSERT_EQ(S_OK, Start(u""));
    platform::FrameworkState& state = platform::Framework();
    state.timer.Start(std::nullopt);
    state.restingWaitLimit = 1;
    TurnsUntilRest();
    // SendMessageW returns after the message has been handled, so the paused state can be checked
    // on the next line.
    SendMessageW(DXUTGetHWND(), WM_KEYDOWN, VK_PAUSE, 1);
    EXPECT_TRUE(DXUTIsTimePaused());
    EXPECT_EQ(0u, std::u16string(DXUTGetFrameStats(true)).find(u"Paused, 800x600 "))
        << platform::WideToUtf8(DXUTGetFrameStats(true));
    EXPECT_EQ(0u, std::u16string(DXUTGetFrameStats(false)).find(u"Paused, 800x600 "));
    EXPECT_EQ(1, TurnsUntilRest()) << "the frame that shows the line";
    const long long frames = state.framesRendered;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(frames, state.framesRendered) << "a paused still window drew frames";
    // The same key starts time again, and the frame rate takes the place of the word.
    SendMessageW(DXUTGetHWND(), WM_KEYDOWN, VK_PAUSE, 1);
    EXPECT_FALSE(DXUTIsTimePaused());
    EXPECT_NE(std::u16string::npos, std::u16string(DXUTGetFrameStats(true)).find(u" fps, 800x600 "));
}

TEST_F(FrameworkRun, AutomationFlagsDrawOnEveryTurnOfTheLoop)
{
    // Either flag alone keeps the loop from resting. The limit of 1000 frames is far above the ten
    // turns made, so it does not end the run.
    for (const char16_t* flags : {u"-constantframetime", u"-quitafterframe:1000"})
    {
        run_ = RunRecord{};
        // The length printed on failure tells the two cases apart: 18 for the first flag, 20 for
        // the second.
        ASSERT_EQ(S_OK, Start(flags)) << std::u16string(flags).size();
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(platform::RunLoopIteration());
        EXPECT_EQ(10, run_.framesRendered);
        EXPECT_EQ(0, platform::Framework().rests);
        DXUTShutdown();
    }
}

TEST_F(FrameworkRun, RunsFollowOneAnotherInOneProcess)
{
    EXPECT_EQ(0, RunToEnd(u"-quitafterframe:2"));
    const std::vector<std::string> first = run_.calls;
    // Without a fresh record the second run's calls would be added to the first's and the
    // comparison would fail.
    run_ = RunRecord{};
    EXPECT_EQ(0, RunToEnd(u"-quitafterframe:2"));
    EXPECT_EQ(first, run_.calls);
    EXPECT_EQ(2, run_.framesRendered);
}

TEST_F(FrameworkRun, KeyboardCallbackSeesKeysBeforeTheMessageCallbackAndEscapeCloses)
{
    int escapes = 0;
    // The counter goes up only when the message is an Escape press, as the tests before it cut the
    // expression short. The first press gives 1 and is swallowed; the second gives 2 and goes on
    // to close the window.
    run_.swallow = [&escapes](UINT message, WPARAM wParam)
    { return message == WM_KEYDOWN && wParam == VK_ESCAPE && ++escapes == 1; };
    run_.onFrame = [](int frame)
    {
        if (frame == 1)
        {
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
            PushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); // swallowed by the message callback
            PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        }
        if (frame == 2)
            PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); // closes the window
        EXPECT_LE(frame, 2) << "Escape did not close the window";
        // A way out: if Escape fails to close the window, the run is closed here and the test
        // fails instead of going on.
        if (frame > 2)
            PostMessageW(DXUTGetHWND(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(0, RunToEnd(u""));
    // 39 is the right arrow and 27 is Escape. The swallowed Escape still has its keyboard entries,
    // since that callback comes before the message callback. The list ends with the second press,
    // which closes the window.
    const std::vector<std::string> expected = {
        "keyboard 39 down", "message 256 39", "keyboard 39 up", "message 257 39",   "keyboard 27 down",
        "message 256 27",   "keyboard 27 up", "message 257 27", "keyboard 27 down", "message 256 27"};
    EXPECT_EQ(expected, run_.keys);
    EXPECT_EQ(2, run_.framesRendered);
}

TEST_F(FrameworkRun, AltEnterTogglesFullScreenAndPauseStopsTime)
{
    run_.onFrame = [](int frame)
    {
        // KF_ALTDOWN is a flag of the high word, so the shift puts it at bit 29, where the message
        // says that Alt is held. The 1 added below is the repeat count.
        const LPARAM altDown = LPARAM{KF_ALTDOWN} << 16;
        if (frame == 1)
            SendMessageW(DXUTGetHWND(), WM_SYSKEYDOWN, VK_RETURN, altDown | 1);
        if (frame == 2)
        {
            EXPECT_FALSE(DXUTIsWindowed());
            EXPECT_EQ(0, platform::GetClientArea().top);
            SendMessageW(DXUTGetHWND(), WM_SYSKEYDOWN, VK_RETURN, altDown | 1);
            // Sent while frame 2 is being drawn, after its time has been moved on, so the pause
            // shows from frame 3.
            SendMessageW(DXUTGetHWND(), WM_KEYDOWN, VK_PAUSE, 1);
        }
        if (frame == 3)
        {
            EXPECT_TRUE(DXUTIsWindowed());
        }
    };
    EXPECT_EQ(0, RunToEnd(u"-quitafterframe:4 -constantframetime:0.5"));
    ASSERT_EQ(4u, run_.frameElapsed.size());
    EXPECT_FLOAT_EQ(0.5f, run_.frameElapsed[1]);
    EXPECT_FLOAT_EQ(0.f, run_.frameElapsed[2]);
    EXPECT_FLOAT_EQ(0.f, run_.frameElapsed[3]);
    // Two frames of 0.5 passed before the pause; the time then stays at 1.0 through frames 3 and
    // 4.
    EXPECT_DOUBLE_EQ(1.0, run_.frameTimes[3]);
}

TEST_F(FrameworkRun, ReferenceDeviceIsForcedAndEndsWithCodeTen)
{
    // A run without failures on the reference device ends with 10 where another ends with 0.
    EXPECT_EQ(10, RunToEnd(u"-forceref -quitafterframe:1"));
    EXPECT_EQ(1, run_.framesRendered);
}

TEST_F(FrameworkRun, ReferenceDeviceWarningIsAWarningBoxUnlessBoxesAreOff)
{
    ASSERT_EQ(S_OK, Start(u"-forceref"));
    EXPECT_EQ(D3DDEVTYPE_REF, DXUTGetDeviceSettings().d3d9.DeviceType);
    EXPECT_EQ(0u, std::u16string(DXUTGetDeviceStats()).find(u"REF (hw vp): "));
    DXUTDisplaySwitchingToREFWarning(DXUT_D3D9_DEVICE);
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ(MB_ICONWARNING | MB_OK, boxes_[0].type);
    EXPECT_EQ(std::u16string(u"Framework Test"), boxes_[0].caption);
    EXPECT_NE(std::u16string::npos, boxes_[0].text.find(u"reference device"));
    DXUTShutdown();

    boxes_.clear();
    // The flag silences warnings as well as errors.
    ASSERT_EQ(S_OK, Start(u"-forceref -noerrormsgboxes"));
    DXUTDisplaySwitchingToREFWarning(DXUT_D3D9_DEVICE);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FrameworkRun, NoDeviceMeansTheLoopFailsAtOnce)
{
    platform::SetProgramCommandLine(u"");
    DXUTInit(true, true, nullptr, false);
    DXUTCreateWindow(u"Framework Test");
    EXPECT_EQ(E_FAIL, DXUTMainLoop());
    // With no earlier failure to report, the loop sets the general code 1; a rejected device would
    // have left 3.
    EXPECT_EQ(1, DXUTGetExitCode());
}

} // namespace
