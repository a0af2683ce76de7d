// This file contains the program's icon: its shapes, their drawing at any size with soft one-pixel
// edges, and LoadIconW over the 32-pixel picture, drawn once on first use into a surface that
// lives as long as the process. Only resource 1 of the program's module exists.
#include "platform/win32/program_icon.h"

#include "platform/win32/win_user.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform
{
namespace
{

constexpr WORD kProgramIconResource = 1;

ProgramIconShapes MakeDesign()
{
    constexpr float centre = kProgramIconSize / 2.f;
    ProgramIconShapes shapes{};
    shapes.disc = {centre, centre, 15.f};
    shapes.discTop = {0.34f, 0.49f, 0.80f};
    shapes.discBottom = {0.16f, 0.29f, 0.55f};
    shapes.light = {1.f, 0.86f, 0.45f};
    // Eight lights on a ring seen from slightly above, so the one in front sits lowest.
    for (std::size_t i = 0; i < shapes.lights.size(); ++i)
    {
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 4.f;
        shapes.lights[i] = {centre + 9.5f * std::sin(angle), centre + 9.5f * std::cos(angle) * 0.6f,
                            i == 0 ? 3.2f : 2.f};
    }
    return shapes;
}

struct PixelColour
{
    float r, g, b, a;
};

// Coverage of `circle`, scaled by `scale` pixels per grid unit, at the pixel centre (x, y), with a
// one-pixel soft edge at every size.
float DiscCoverage(float x, float y, const IconCircle& circle, float scale)
{
    const float distance = std::hypot(x - circle.cx * scale, y - circle.cy * scale);
    return std::clamp(circle.radius * scale + 0.5f - distance, 0.f, 1.f);
}

PixelColour IconPixel(const ProgramIconShapes& shapes, int px, int py, int size)
{
    const float scale = static_cast<float>(size) / kProgramIconSize;
    const float x = static_cast<float>(px) + 0.5f;
    const float y = static_cast<float>(py) + 0.5f;
    const float shade = 1.f - y / static_cast<float>(size);
    const auto blend = [shade](float bottom, float top) { return bottom + (top - bottom) * shade; };
    PixelColour colour{blend(shapes.discBottom.r, shapes.discTop.r),
                       blend(shapes.discBottom.g, shapes.discTop.g),
                       blend(shapes.discBottom.b, shapes.discTop.b), DiscCoverage(x, y, shapes.disc, scale)};
    for (const IconCircle& light : shapes.lights)
    {
        const float cover = DiscCoverage(x, y, light, scale);
        colour.r += (shapes.light.r - colour.r) * cover;
        colour.g += (shapes.light.g - colour.g) * cover;
        colour.b += (shapes.light.b - colour.b) * cover;
    }
    return colour;
}

SDL_Surface* ProgramIcon()
{
    static SDL_Surface* const icon = DrawProgramIcon(kProgramIconSize);
    return icon;
}

} // namespace

const ProgramIconShapes& ProgramIconDesign()
{
    static const ProgramIconShapes shapes = MakeDesign();
    return shapes;
}

SDL_Surface* DrawProgramIcon(int size)
{
    if (size <= 0)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    const ProgramIconShapes& shapes = ProgramIconDesign();
    const auto toByte = [](float value)
    { return static_cast<Uint8>(std::lround(std::clamp(value, 0.f, 1.f) * 255.f)); };
    for (int y = 0; y < size; ++y)
    {
        auto* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < size; ++x)
        {
            const PixelColour colour = IconPixel(shapes, x, y, size);
            row[x * 4 + 0] = toByte(colour.r);
            row[x * 4 + 1] = toByte(colour.g);
            row[x * 4 + 2] = toByte(colour.b);
            row[x * 4 + 3] = toByte(colour.a);
        }
    }
    return surface;
}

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
