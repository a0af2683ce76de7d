// Benchmark of the framework's own cost per frame with a trivial scene (a clear): event pumping and
// message dispatch, the menu bar, two dialogs with a button and two statics, a text writer's five
// lines, and the present (waited for). Runs on SDL's offscreen driver unless another one is chosen.
#include "platform/framework/app_framework.h"
#include "platform/ui/d3dx_font.h"
#include "platform/ui/dialogs.h"
#include "platform/framework/framework_state.h"
#include "platform/win32/menu_bar.h"
#include "platform/ui/text_helper.h"
#include "platform/win32/win_user.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace
{

// The state that the framework callbacks below draw and message. It lives on RunFrames's stack,
// and the dialogs are given the address of `manager`, which is declared before them and so is
// destroyed after them.
struct Scene
{
    // Set before StartFramework, which reads it to decide on the dialogs and the menu. When false,
    // the device callbacks do nothing and a frame is just the clear.
    bool withWidgets = false;
    CDXUTDialogResourceManager manager;
    CDXUTDialog top;
    CDXUTDialog info;
    // Made in Created and released in Destroyed, so it outlives a device reset.
    ID3DXFont* font = nullptr;
    // Made in Reset and released in Lost, so each reset starts with a new one.
    ID3DXSprite* sprite = nullptr;
};

// The callbacks ignore their user pointer and find the scene here, so it must be set before the
// device is created and stay valid until DXUTShutdown has returned.
Scene* g_scene = nullptr;

// Returns the first failure; the font is not attempted when the manager has failed.
HRESULT CALLBACK Created(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void*)
{
    if (!g_scene->withWidgets)
        return S_OK;
    HRESULT hr = g_scene->manager.OnD3D9CreateDevice(device);
    if (SUCCEEDED(hr))
        hr = D3DXCreateFontW(device, 18, 0, 700, 0, FALSE, 0, 0, 0, 0, u"Arial", &g_scene->font);
    return hr;
}

// Places the dialogs from the size of the back buffer: at 800 by 600, `top` goes to (630, 0), the
// upper right corner, and `info` to (315, 480), centred at the bottom edge.
HRESULT CALLBACK Reset(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc, void*)
{
    if (!g_scene->withWidgets)
        return S_OK;
    HRESULT hr = g_scene->manager.OnD3D9ResetDevice();
    if (SUCCEEDED(hr))
        hr = D3DXCreateSprite(device, &g_scene->sprite);
    g_scene->top.SetLocation(static_cast<int>(desc->Width) - 170, 0);
    g_scene->top.SetSize(170, 170);
    g_scene->info.SetLocation((static_cast<int>(desc->Width) - 170) / 2,
                              static_cast<int>(desc->Height) - 120);
    g_scene->info.SetSize(170, 120);
    return hr;
}

// Undoes Reset: what is made there is let go here, while the font stays.
void CALLBACK Lost(void*)
{
    if (!g_scene->withWidgets)
        return;
    g_scene->manager.OnD3D9LostDevice();
    platform::SafeRelease(g_scene->sprite);
}

// Undoes Created, after which the scene holds no font.
void CALLBACK Destroyed(void*)
{
    if (!g_scene->withWidgets)
        return;
    g_scene->manager.OnD3D9DestroyDevice();
    platform::SafeRelease(g_scene->font);
}

void CALLBACK Render(IDirect3DDevice9* device, double, float elapsed, void*)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00424B79, 1.f, 0);
    // The clear above is done for both kinds of scene. Without widgets the test stops before
    // BeginScene, so EndScene below is reached only after a BeginScene that succeeded.
    if (!g_scene->withWidgets || FAILED(device->BeginScene()))
        return;
    CDXUTTextHelper text(g_scene->font, g_scene->sprite, 15);
    text.Begin();
    text.SetInsertionPos(5, 5);
    text.SetForegroundColor(D3DXCOLOR(1.f, 1.f, 0.f, 1.f));
    text.DrawTextLine(DXUTGetFrameStats(DXUTIsPresentIntervalImmediate()));
    text.DrawTextLine(DXUTGetDeviceStats());
    text.SetForegroundColor(D3DXCOLOR(1.f, 1.f, 1.f, 1.f));
    text.DrawFormattedTextLine(u"Number of meshes: %d\n", 0);
    text.DrawTextLine(u"Press F1 for help");
    text.DrawTextLine(u"Quit: ESC");
    text.End();
    g_scene->top.OnRender(elapsed);
    g_scene->info.OnRender(elapsed);
    device->EndScene();
}

// Offers each message to `top` first; `info` sees it only if `top` did not take it. The framework
// learns through `noFurtherProcessing` whether either did.
LRESULT CALLBACK Messages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing,
                          void*)
{
    if (!g_scene->withWidgets)
        return 0;
    *noFurtherProcessing = g_scene->top.MsgProc(window, message, wParam, lParam);
    if (!*noFurtherProcessing)
        *noFurtherProcessing = g_scene->info.MsgProc(window, message, wParam, lParam);
    return 0;
}

// The menu is registered under the same number that LoadMenuW then asks for, so the registration
// has to come first.
HMENU BenchMenu()
{
    platform::MenuResource menu;
    menu.popups.push_back({u"&File", {{u"&Open", 100}, {u"", 0, true}, {u"&Exit", 101}}});
    menu.popups.push_back({u"&Help", {{u"&About", 102}}});
    platform::RegisterMenuResource(7201, menu);
    return LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(7201));
}

// Starts the framework with a 800 by 600 back buffer and the scene's callbacks; false on failure.
bool StartFramework(Scene& scene)
{
    // The last argument, 0, keeps a value already in the environment, which is how another driver
    // can be chosen from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_scene = &scene;
    if (scene.withWidgets)
    {
        scene.top.Init(&scene.manager);
        scene.info.Init(&scene.manager);
        scene.top.AddButton(1, u"Toggle Fullscreen", 35, 20, 125, 42);
        scene.info.AddStatic(8, u"Mesh Name", 0, 10, 160, 40);
        scene.info.AddStatic(9, u"Number of materials: 0", 0, 30, 160, 40);
    }
    DXUTSetCallbackD3D9DeviceCreated(Created);
    DXUTSetCallbackD3D9DeviceReset(Reset);
    DXUTSetCallbackD3D9DeviceLost(Lost);
    DXUTSetCallbackD3D9DeviceDestroyed(Destroyed);
    DXUTSetCallbackD3D9FrameRender(Render);
    DXUTSetCallbackMsgProc(Messages);
    // An immediate present keeps the frame from waiting for the display's refresh, which would
    // hide the framework's own cost.
    DXUTSetCallbackDeviceChanging(
        [](DXUTDeviceSettings* settings, void*)
        {
            settings->d3d9.pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
            return true;
        });
    DXUTInit(false, false);
    DXUTCreateWindow(u"Frame Benchmark", GetModuleHandleW(nullptr), nullptr,
                     scene.withWidgets ? BenchMenu() : nullptr);
    return SUCCEEDED(DXUTCreateDevice(true, 800, 600));
}

// Queues mouse moves for the next loop iteration. x runs from 100 to 499 and starts one further
// each frame: with ten moves, frame 0 sends 100 to 109 and frame 1 sends 101 to 110, so the
// position keeps changing.
void PushMouseMoves(int count, int frame)
{
    SDL_Window* window = platform::Framework().window->sdl;
    for (int i = 0; i < count; ++i)
    {
        SDL_Event event{};
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.x = 100 + (frame + i) % 400;
        event.motion.y = 300;
        SDL_PushEvent(&event);
    }
}

// Runs one framework loop iteration per benchmark pass. Starting and shutting down lie outside the
// timed loop.
void RunFrames(benchmark::State& state, bool withWidgets, int mouseMovesPerFrame)
{
    Scene scene;
    scene.withWidgets = withWidgets;
    if (!StartFramework(scene))
    {
        state.SkipWithError("the framework could not start");
        DXUTShutdown();
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        // Pushed inside the timed loop, so the cost of queueing the events is part of the frame's
        // figure.
        PushMouseMoves(mouseMovesPerFrame, frame++);
        if (!platform::RunLoopIteration())
            break;
        // The offscreen surface's swap does not wait for the rasteriser; waiting here counts each
        // frame's drawing in the frame, as a window's present would.
        glFinish();
    }
    // Shut down while `scene` and `g_scene` are still valid, so that a callback made during
    // shutdown finds them.
    DXUTShutdown();
    g_scene = nullptr;
}

void BM_FrameClearAndPresent(benchmark::State& state)
{
    RunFrames(state, false, 0);
}
// Real time is used because waiting in glFinish need not show up as processor time of this thread.
BENCHMARK(BM_FrameClearAndPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameWithMenuDialogsAndText(benchmark::State& state)
{
    RunFrames(state, true, 0);
}
BENCHMARK(BM_FrameWithMenuDialogsAndText)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Differs from the benchmark above only in its ten moves per frame, so the difference between the
// two results is the cost of those moves.
void BM_FrameWithMenuDialogsTextAndTenMouseMoves(benchmark::State& state)
{
    RunFrames(state, true, 10);
}
BENCHMARK(BM_FrameWithMenuDialogsTextAndTenMouseMoves)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
