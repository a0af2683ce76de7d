// This file contains the framework's start and end: the one state of the process, DXUTInit (the
// command line, the error boxes, SDL's video and the GL driver) and DXUTShutdown, which releases the
// device, the ImGui layer, the GL context and the window and returns the state to its defaults
// apart from the exit code. A start without a display records exit code 2 and says why on stderr;
// any other failed start records exit code 1. Either leaves the framework uninitialised, which
// DXUTShutdown can always clean up.
#include "platform/framework/framework_state.h"

#include "platform/ui/d3dx_font.h"
#include "platform/ui/imgui_layer.h"
#include "platform/win32/client_area.h"
#include "platform/win32/modal_redraw.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace platform
{
namespace
{

// No timer subsystem: frames are timed with the performance counter, and its thread would only
// outlive the loop.
constexpr Uint32 kSdlSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// SDL's video and the GL driver it loads stay for the life of the process, as in a program that
// makes one window: if each shutdown ended them, the driver would be unloaded with what it keeps
// at every run of the framework in one process. Called with video started; false on failure.
bool KeepVideoForTheProcess()
{
    static const bool kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    return kept;
}

// SDL falls back to a driver that shows nothing when no display can be reached, and the program
// would then run unseen for ever. Unless the user named a driver (SDL_VIDEODRIVER), only the
// drivers that show windows are offered, so that a missing display fails the start in SDL's words.
std::string DriversThatShowWindows()
{
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev")
            continue;
        if (!drivers.empty())
            drivers += ',';
        drivers += name;
    }
    return drivers;
}

// The main window takes no text, so the desktop's input method has nothing to do for it; yet SDL's
// X11 video opens Xlib's input method, which reads the locale's whole Compose table (about 8 ms of
// the start under Xvfb, a tenth of a bare window's first picture). Xlib takes the table from
// XCOMPOSEFILE: an empty one is named while SDL's video starts, and the user's setting is back for
// everything after it (GTK's dialogs, which read their own tables).
class EmptyComposeTable
{
public:
    EmptyComposeTable()
    {
        if (const char* previous = std::getenv(kVariable))
            previous_ = previous;
        setenv(kVariable, "/dev/null", 1);
    }
    ~EmptyComposeTable()
    {
        if (previous_)
            setenv(kVariable, previous_->c_str(), 1);
        else
            unsetenv(kVariable);
    }
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    static constexpr const char* kVariable = "XCOMPOSEFILE";
    std::optional<std::string> previous_;
};

bool StartSdl()
{
    const EmptyComposeTable noInputMethod;
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (chosen && *chosen)
        return SDL_InitSubSystem(kSdlSubsystems) == 0;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, DriversThatShowWindows().c_str());
    const bool started = SDL_InitSubSystem(kSdlSubsystems) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

} // namespace

FrameworkState& Framework()
{
    static FrameworkState state;
    return state;
}

} // namespace platform

using platform::Framework;
using platform::FrameworkState;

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
    if (!platform::StartSdl())
    {
        // No window can be shown, so no box either: the reason goes where a terminal shows it.
        std::fprintf(stderr, "the graphics layer could not start: %s\n", SDL_GetError());
        state.exitCode = static_cast<int>(platform::FrameworkExit::NoDirect3D);
        return platform::FrameworkErrorResult(platform::FrameworkExit::NoDirect3D);
    }
    state.videoStarted = true;
    if (!platform::KeepVideoForTheProcess())
        SDL_LogWarn(SDL_LOG_CATEGORY_VIDEO, "the GL driver could not be loaded: %s", SDL_GetError());
    // The menu font is rasterised while the window and the GL context are made; the window's
    // creation takes it. Not before: SDL's start changes the environment (XCOMPOSEFILE above), and
    // fontconfig reads the environment as it starts, so the two on different threads can crash.
    platform::PrepareMenuFontAhead();
    state.initialised = true;
    return S_OK;
}

void DXUTShutdown()
{
    FrameworkState& state = Framework();
    if (state.window && state.glContext)
        SDL_GL_MakeCurrent(state.window->sdl, state.glContext);
    platform::ReleaseDevice();
    // The client area is measured with the ImGui context, which goes next.
    platform::SetClientWindow(nullptr);
    platform::SetModalRedraw(nullptr);
    platform::SetModalBoundaries(nullptr, nullptr);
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
    // A font thread still under way (a device that was never made) may be reading the environment.
    platform::FinishFontFacesAhead();
    if (state.commandLine.forceReference.value_or(false))
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
    if (state.videoStarted)
        SDL_QuitSubSystem(platform::kSdlSubsystems);
    const int exitCode = state.exitCode;
    state = FrameworkState{};
    state.exitCode = exitCode;
}
