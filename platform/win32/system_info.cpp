// This file contains the system queries: screen metrics from SDL's displays, the program's module
// handle and the executable's path from /proc/self/exe. Each query answers 0 or none when the
// system cannot tell, and none changes any state.
#include "platform/core/text_conversion.h"
#include "platform/win32/win_user.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

// Runs `query` with SDL's video subsystem available, starting it for the call when needed.
template <class Query> int WithVideo(Query query)
{
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 0;
    const int value = query();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return value;
}

int PrimaryDisplaySize(bool width)
{
    return WithVideo(
        [width]
        {
            SDL_DisplayMode mode{};
            if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
                return 0;
            return width ? mode.w : mode.h;
        });
}

// A display reached through ssh's X forwarding names a host before the display number.
bool IsRemoteSession()
{
    const char* ssh = std::getenv("SSH_CONNECTION");
    const char* display = std::getenv("DISPLAY");
    if (!ssh || !*ssh || !display)
        return false;
    const std::string name(display);
    const std::size_t colon = name.find(':');
    return colon != std::string::npos && colon > 0 && name.compare(0, colon, "unix") != 0;
}

char g_moduleTag; // the program's module handle points here

} // namespace

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
        return PrimaryDisplaySize(true);
    case SM_CYSCREEN:
        return PrimaryDisplaySize(false);
    case SM_CMONITORS:
        return WithVideo([] { return std::max(SDL_GetNumVideoDisplays(), 0); });
    case SM_REMOTESESSION:
        return IsRemoteSession() ? 1 : 0;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    return moduleName ? nullptr : reinterpret_cast<HMODULE>(&g_moduleTag);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    if (!fileName || size == 0 || (module && module != GetModuleHandleW(nullptr)))
        return 0;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
    {
        fileName[0] = 0;
        return 0;
    }
    const std::u16string wide = platform::Utf8ToWide(path.string());
    if (wide.size() < size)
    {
        std::copy(wide.begin(), wide.end(), fileName);
        fileName[wide.size()] = 0;
        return static_cast<DWORD>(wide.size());
    }
    // Cut at a whole character: a surrogate pair is never split.
    std::size_t keep = size - 1;
    if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF)
        --keep;
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(keep), fileName);
    fileName[keep] = 0;
    return size;
}
