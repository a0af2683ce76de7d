// This file contains the statistics texts: the frame rate over the last second of drawing, or over
// the frames since the loop last rested while no second has been counted (the loop's sleeps while
// nothing moves are left out, so it is the rate of the last animated frames), with the back buffer's
// size, format and vsync state ("Paused" in place of the rate while time is paused), and the
// device's type, vertex processing and renderer. The texts are rebuilt when asked for; with the
// nostats flag they stay empty.
#include "platform/core/text_conversion.h"
#include "platform/framework/framework_state.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

namespace platform
{
namespace
{

const char* FormatName(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
        return "X8R8G8B8";
    case D3DFMT_A8R8G8B8:
        return "A8R8G8B8";
    default:
        return "unknown format";
    }
}

double SecondsSinceWindowStart(const FrameStatistics& statistics, Uint64 now)
{
    return static_cast<double>(now - statistics.windowStart) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The rate of the last whole second of drawing; until a second has been counted since the loop
// last rested, the rate of the frames drawn since. A loop rests a few frames after anything moved,
// and the picture it leaves on the screen must tell the rate of the frames that drew it, not that
// of the movement before (or none at all, after the first picture).
float ShownFramesPerSecond()
{
    const FrameStatistics& statistics = Framework().statistics;
    if (statistics.windowCompleted || statistics.framesInWindow == 0)
        return statistics.fps;
    const double seconds = SecondsSinceWindowStart(statistics, SDL_GetPerformanceCounter());
    return seconds > 0.0 ? static_cast<float>(statistics.framesInWindow / seconds) : statistics.fps;
}

} // namespace

void ResetStatistics()
{
    FrameStatistics& statistics = Framework().statistics;
    statistics.windowStart = SDL_GetPerformanceCounter();
    statistics.framesInWindow = 0;
    statistics.windowCompleted = false;
    statistics.fps = 0.f;
}

void CountFrameForStatistics()
{
    FrameStatistics& statistics = Framework().statistics;
    ++statistics.framesInWindow;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds = SecondsSinceWindowStart(statistics, now);
    if (seconds >= 1.0)
    {
        statistics.fps = static_cast<float>(statistics.framesInWindow / seconds);
        statistics.framesInWindow = 0;
        statistics.windowCompleted = true;
        statistics.windowStart = now;
    }
}

void PauseStatistics()
{
    FrameStatistics& statistics = Framework().statistics;
    if (statistics.framesInWindow == 0)
        return;
    const double seconds = SecondsSinceWindowStart(statistics, SDL_GetPerformanceCounter());
    if (seconds > 0.0)
        statistics.fps = static_cast<float>(statistics.framesInWindow / seconds);
    statistics.framesInWindow = 0;
}

void ResumeStatistics()
{
    FrameStatistics& statistics = Framework().statistics;
    statistics.windowStart = SDL_GetPerformanceCounter();
    statistics.windowCompleted = false;
}

void UpdateDeviceStatistics()
{
    FrameworkState& state = Framework();
    FrameStatistics& statistics = state.statistics;
    // This needs a current GL context, so the device must exist by now. The string belongs to GL
    // and is converted into a copy, with a fixed text when GL returns null.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    statistics.renderer =
        renderer ? Utf8ToWide(reinterpret_cast<const char*>(renderer)) : u"unknown renderer";
    const DXUTD3D9DeviceSettings& settings = state.settings.d3d9;
    // Builds texts such as "HAL (hw vp): " followed by the renderer's name. The hardware flag is
    // tested first, and software is what remains when neither flag is set.
    std::u16string text = settings.DeviceType == D3DDEVTYPE_REF ? u"REF" : u"HAL";
    if (settings.BehaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        text += u" (hw vp)";
    else if (settings.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)
        text += u" (mixed vp)";
    else
        text += u" (sw vp)";
    statistics.deviceText = text + u": " + statistics.renderer;
}

} // namespace platform

LPCWSTR DXUTGetFrameStats(bool includeFPS)
{
    platform::FrameworkState& state = platform::Framework();
    platform::FrameStatistics& statistics = state.statistics;
    if (state.commandLine.noStats || !state.device)
    {
        statistics.frameText.clear();
        return statistics.frameText.c_str();
    }
    char buffer[160];
    const bool vsync = DXUTIsVsyncEnabled();
    // While time stands still there is no rate to tell, and the line says why nothing moves.
    if (state.timer.IsPaused())
        std::snprintf(buffer, sizeof buffer, "Paused, %ux%u %s, vsync %s", state.backBuffer.Width,
                      state.backBuffer.Height, platform::FormatName(state.backBuffer.Format),
                      vsync ? "on" : "off");
    else if (includeFPS)
        std::snprintf(buffer, sizeof buffer, "%.2f fps, %ux%u %s, vsync %s",
                      static_cast<double>(platform::ShownFramesPerSecond()), state.backBuffer.Width,
                      state.backBuffer.Height, platform::FormatName(state.backBuffer.Format),
                      vsync ? "on" : "off");
    else
        std::snprintf(buffer, sizeof buffer, "%ux%u %s, vsync %s", state.backBuffer.Width,
                      state.backBuffer.Height, platform::FormatName(state.backBuffer.Format),
                      vsync ? "on" : "off");
    statistics.frameText = platform::Utf8ToWide(buffer);
    return statistics.frameText.c_str();
}

LPCWSTR DXUTGetDeviceStats()
{
    platform::FrameworkState& state = platform::Framework();
    // Static, so that the pointer to the empty text outlives the call. The other return points to
    // the text stored by UpdateDeviceStatistics and holds until that runs again.
    static const std::u16string empty;
    if (state.commandLine.noStats || !state.device)
        return empty.c_str();
    return state.statistics.deviceText.c_str();
}

float DXUTGetFPS()
{
    return platform::ShownFramesPerSecond();
}
