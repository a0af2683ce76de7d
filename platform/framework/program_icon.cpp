// This file contains the program's icon, drawn once on first use into a surface that lives as long
// as the process, and LoadIconW over it. Only resource 1 of the program's module exists.
#include "platform/framework/program_icon.h"

#include "platform/framework/win_user.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform
{
namespace
{

constexpr WORD kProgramIconResource = 1;

struct PixelColour
{
    float r, g, b, a;
};

// Coverage of a disc of `radius` around (cx, cy) at the pixel centre (x, y), with a one-pixel soft edge.
float DiscCoverage(float x, float y, float cx, float cy, float radius)
{
    const float distance = std::hypot(x - cx, y - cy);
    return std::clamp(radius + 0.5f - distance, 0.f, 1.f);
}

PixelColour IconPixel(int px, int py)
{
    const float x = static_cast<float>(px) + 0.5f;
    const float y = static_cast<float>(py) + 0.5f;
    const float centre = kProgramIconSize / 2.f;
    // Blue disc, lighter towards the top.
    const float disc = DiscCoverage(x, y, centre, centre, 15.f);
    const float shade = 1.f - y / kProgramIconSize;
    PixelColour colour{0.16f + 0.18f * shade, 0.29f + 0.2f * shade, 0.55f + 0.25f * shade, disc};
    // Eight lights on a ring; the one in front is larger.
    for (int i = 0; i < 8; ++i)
    {
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 4.f;
        const float lx = centre + 9.5f * std::sin(angle);
        const float ly = centre + 9.5f * std::cos(angle) * 0.6f;
        const float light = DiscCoverage(x, y, lx, ly, i == 0 ? 3.2f : 2.f);
        colour.r += (1.f - colour.r) * light;
        colour.g += (0.86f - colour.g) * light;
        colour.b += (0.45f - colour.b) * light;
    }
    return colour;
}

SDL_Surface* DrawProgramIcon()
{
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kProgramIconSize, kProgramIconSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    const auto toByte = [](float value)
    { return static_cast<Uint8>(std::lround(std::clamp(value, 0.f, 1.f) * 255.f)); };
    for (int y = 0; y < kProgramIconSize; ++y)
    {
        auto* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < kProgramIconSize; ++x)
        {
            const PixelColour colour = IconPixel(x, y);
            row[x * 4 + 0] = toByte(colour.r);
            row[x * 4 + 1] = toByte(colour.g);
            row[x * 4 + 2] = toByte(colour.b);
            row[x * 4 + 3] = toByte(colour.a);
        }
    }
    return surface;
}

SDL_Surface* ProgramIcon()
{
    static SDL_Surface* const icon = DrawProgramIcon();
    return icon;
}

} // namespace

SDL_Surface* IconSurface(HICON icon)
{
    SDL_Surface* surface = ProgramIcon();
    return (icon && reinterpret_cast<SDL_Surface*>(icon) == surface) ? surface : nullptr;
}

} // namespace platform

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (instance != GetModuleHandleW(nullptr) || !IS_INTRESOURCE(name) ||
        reinterpret_cast<std::uintptr_t>(name) != platform::kProgramIconResource)
        return nullptr;
    return reinterpret_cast<HICON>(platform::ProgramIcon());
}
