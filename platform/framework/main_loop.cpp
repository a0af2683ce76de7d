// This file contains the framework's main loop: SDL's events turned into queued window messages
// (after the menu bar has had its keys), the messages dispatched to their windows, a frame drawn
// when anything happened or moves and otherwise a sleep until the next event, the redraw that
// keeps the window drawn while a modal dialog runs, and the frame drawn for the window's picture.
// The loop ends at WM_QUIT; a device lost during the loop destroys the window, which ends it too.
#include "platform/framework/framework_state.h"

#include "platform/core/debug_output.h"
#include "platform/graphics/gl_device.h"
#include "platform/ui/imgui_layer.h"
#include "platform/win32/client_area.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win_user.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace platform
{
namespace
{

// Frames drawn after anything happened: Dear ImGui settles a closed menu or a popup that sizes
// itself a frame or two late, and those frames must reach the screen before the loop rests. An
// open menu changes only with the mouse and the keys, so it rests too.
constexpr int kFramesAfterActivity = 3;

// Events of the window system and the user; an application's own events (SDL_USEREVENT and
// above) only wake the loop.
bool IsActivity(const SDL_Event& event)
{
    return event.type < SDL_USEREVENT;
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
    BeginRest();
    SDL_Event event;
    const bool woken = SDL_WaitEventTimeout(&event, static_cast<int>(state.restingWaitLimit)) != 0;
    EndRest();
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

// The part of the back buffer the window shows: all of it, unless the window is not yet fitted to
// it and the menu bar covers its top rows or the window's edge cuts it.
void ReadFramePicture(FramePicture& picture)
{
    FrameworkState& state = Framework();
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(state.window->sdl, &drawableWidth, &drawableHeight);
    const int width = std::min(drawableWidth, static_cast<int>(state.backBuffer.Width));
    const int height = std::min(drawableHeight - MenuBarPixels(), static_cast<int>(state.backBuffer.Height));
    if (width <= 0 || height <= 0 ||
        FAILED(ReadBackBufferPixels(state.device, static_cast<UINT>(width), static_cast<UINT>(height),
                                    picture.rgba)))
    {
        picture = {};
        return;
    }
    picture.width = width;
    picture.height = height;
}

} // namespace

bool DrawFramePicture(FramePicture& picture, Failure& failure)
{
    FrameworkState& state = Framework();
    picture = {};
    if (!state.device || !IsLiveWindow(state.window.get()))
    {
        failure = {FailureKind::Unreadable, "the window has no picture to save"};
        return false;
    }
    if (state.minimized)
    {
        failure = {FailureKind::Unreadable, "the window is minimized"};
        return false;
    }
    state.pictureWanted = &picture;
    RenderFrame();
    state.pictureWanted = nullptr;
    if (picture.rgba.empty())
    {
        failure = {FailureKind::Unreadable, "the window's pixels could not be read"};
        return false;
    }
    failure = {};
    return true;
}

void BeginRest()
{
    FrameworkState& state = Framework();
    if (state.resting)
        return;
    PauseStatistics();
    state.resting = true;
}

void EndRest()
{
    FrameworkState& state = Framework();
    if (!state.resting)
        return;
    state.timer.SkipTime();
    ResumeStatistics();
    state.resting = false;
}

void RenderFrame()
{
    FrameworkState& state = Framework();
    EndRest();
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
    // Once presented, the back buffer's pixels are undefined.
    if (state.pictureWanted && state.device)
        ReadFramePicture(*state.pictureWanted);
    SDL_GL_SwapWindow(state.window->sdl);
    ++state.framesRendered;
    // The moment the start-up is measured by from outside (bench/app/first_picture_bench).
    if (state.framesRendered == 1)
        OutputDebugStringA("first frame presented\n");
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
        // Keys and the mouse are the dialog's; a close request and a drop, queued as messages, wait
        // for the dialog's answer and are then handled in the order they came.
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_QUIT ||
            (event.type >= SDL_DROPFILE && event.type <= SDL_DROPCOMPLETE))
        {
            HandleEvent(event);
            changed = true;
        }
    }
    if (changed)
        state.framesDue = std::max(state.framesDue, kFramesAfterActivity);
    const bool drawable = state.device && !state.minimized && !state.renderingPaused;
    if (!drawable || (state.framesDue == 0 && !DrawsContinuously()))
    {
        // The dialog's wait for the user is no frame's time, as the loop's own sleep is not.
        BeginRest();
        return;
    }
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
