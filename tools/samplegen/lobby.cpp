// This file contains the lobby painter: every texel's direction is followed from the middle of a
// box-shaped hall to the surface it meets, and that surface is painted from its position. Two by
// two samples per texel keep the window frames and tile joints smooth.
#include "lobby.h"
#include "dds_cube.h"
#include "geometry.h"

#include <cmath>

namespace samplegen
{

namespace
{

constexpr float kHalfWidth = 6.0f, kFloor = -1.8f, kCeiling = 4.2f;

float Fract(float x)
{
    return x - std::floor(x);
}

Color Sky(Vec3 d)
{
    const float elevation = std::asin(std::fmax(std::fmin(d.y, 1.0f), -1.0f));
    const float azimuth = std::atan2(d.z, d.x);
    // Rolling hills on the horizon, then pale sky with soft clouds.
    const float hills = 0.03f + 0.05f * Fractal3(azimuth * 3.0f, 0.0f, 0.0f, 3, 81u);
    if (elevation < hills)
        return Mix(Color{0.3f, 0.5f, 0.28f}, Color{0.45f, 0.62f, 0.38f},
                   Fractal3(azimuth * 20.0f, elevation * 20.0f, 0.0f, 2, 82u));
    const Color sky =
        Mix(Color{0.86f, 0.93f, 1.0f}, Color{0.45f, 0.68f, 0.95f}, std::fmin(elevation * 2.5f, 1.0f));
    const float cloud = Fractal3(azimuth * 4.0f, elevation * 9.0f, 0.0f, 4, 83u);
    return Mix(sky, Color{1.0f, 1.0f, 1.0f}, std::fmax(cloud - 0.55f, 0.0f) * 2.5f);
}

Color Floor(float x, float z)
{
    const float radius = std::sqrt(x * x + z * z);
    if (radius < 1.6f)
    {
        // A round rug under the carousel, with a gold border.
        if (radius > 1.35f && radius < 1.5f)
            return {0.85f, 0.68f, 0.3f};
        return Scale(Color{0.62f, 0.13f, 0.14f}, 0.9f + 0.2f * Fractal3(x * 6.0f, z * 6.0f, 0.0f, 2, 84u));
    }
    const float tile = 1.2f;
    const float fx = Fract(x / tile), fz = Fract(z / tile);
    if (fx < 0.015f || fz < 0.015f)
        return {0.62f, 0.6f, 0.58f};
    const bool dark =
        (static_cast<int>(std::floor(x / tile)) + static_cast<int>(std::floor(z / tile))) % 2 != 0;
    const Color stone = dark ? Color{0.76f, 0.75f, 0.74f} : Color{0.93f, 0.89f, 0.81f};
    // Darker near the walls, where less light reaches.
    const float wallDistance = kHalfWidth - std::fmax(std::fabs(x), std::fabs(z));
    const float shade = 0.78f + 0.22f * std::fmin(wallDistance / 2.0f, 1.0f);
    return Scale(stone, shade * (0.95f + 0.1f * Fractal3(x * 3.0f, z * 3.0f, 1.0f, 3, 85u)));
}

Color Ceiling(float x, float z)
{
    // Square light panels every three units, with a soft halo on the plaster around them.
    const float cx = x - 3.0f * std::round(x / 3.0f), cz = z - 3.0f * std::round(z / 3.0f);
    const float edge = std::fmax(std::fabs(cx), std::fabs(cz));
    if (edge < 0.45f)
        return {1.0f, 1.0f, 0.97f};
    const float halo = std::exp(-(edge - 0.45f) * 3.0f) * 0.15f;
    return {0.9f + halo, 0.9f + halo, 0.88f + halo};
}

// along: position along the wall, from its left end as seen from the middle; door: whether this
// wall has the entrance.
Color Wall(float along, float y, Vec3 d, bool door)
{
    if (y > kCeiling - 0.25f)
        return {0.86f, 0.85f, 0.82f}; // cornice
    const bool inDoor = door && std::fabs(along) < 1.6f && y < 2.2f;
    const float nearest = 3.0f * std::round(along / 3.0f);
    const float offset = along - nearest;
    const bool inWindow = !door || std::fabs(nearest) > 1.0f;
    if (inDoor ||
        (inWindow && std::fabs(nearest) < 5.0f && std::fabs(offset) < 1.1f && y > -0.3f && y < 3.5f))
    {
        const float frame = 0.08f;
        const float left = inDoor ? -1.6f : -1.1f, right = -left, bottom = inDoor ? kFloor : -0.3f,
                    top = inDoor ? 2.2f : 3.5f;
        const float local = inDoor ? along : offset;
        const bool onFrame = local - left < frame || right - local < frame || y - bottom < frame ||
                             top - y < frame || std::fabs(local) < frame * 0.5f ||
                             (!inDoor && std::fabs(y - 2.4f) < frame * 0.5f);
        if (onFrame)
            return inDoor ? Color{0.25f, 0.25f, 0.28f} : Color{0.98f, 0.98f, 0.97f};
        return Sky(d);
    }
    if (y < kFloor + 0.22f)
        return {0.45f, 0.3f, 0.18f}; // skirting board
    if (y < -0.55f)
    {
        // Wooden panelling below the windows, in vertical boards.
        const float board = Fract(along / 0.6f);
        const float grain = Fractal3(along * 2.0f, y * 14.0f, 0.0f, 3, 86u);
        return Scale(Color{0.78f, 0.6f, 0.42f}, (board < 0.04f ? 0.75f : 1.0f) * (0.9f + 0.2f * grain));
    }
    return Scale(Color{0.95f, 0.93f, 0.87f}, 0.96f + 0.04f * Fractal3(along, y, 2.0f, 2, 87u));
}

Color Lobby(Vec3 d)
{
    float t = 1e9f;
    int surface = 0; // 0 floor, 1 ceiling, 2 wall across x, 3 wall across z
    if (d.y < 0.0f && kFloor / d.y < t)
        t = kFloor / d.y, surface = 0;
    if (d.y > 0.0f && kCeiling / d.y < t)
        t = kCeiling / d.y, surface = 1;
    if (std::fabs(d.x) > 1e-6f && kHalfWidth / std::fabs(d.x) < t)
        t = kHalfWidth / std::fabs(d.x), surface = 2;
    if (std::fabs(d.z) > 1e-6f && kHalfWidth / std::fabs(d.z) < t)
        t = kHalfWidth / std::fabs(d.z), surface = 3;
    const Vec3 p = d * t;
    switch (surface)
    {
    case 0:
        return Floor(p.x, p.z);
    case 1:
        return Ceiling(p.x, p.z);
    case 2:
        return Wall(d.x > 0.0f ? -p.z : p.z, p.y, d, false);
    default:
        // The entrance is in the wall behind the viewer's usual place.
        return Wall(d.z > 0.0f ? p.x : -p.x, p.y, d, d.z < 0.0f);
    }
}

} // namespace

std::array<Image, 6> PaintLobbyCube(int size)
{
    std::array<Image, 6> faces{Image(size, size), Image(size, size), Image(size, size),
                               Image(size, size), Image(size, size), Image(size, size)};
    const float texel = 1.0f / static_cast<float>(size);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                Color sum{0.0f, 0.0f, 0.0f, 0.0f};
                for (const float sy : {0.25f, 0.75f})
                    for (const float sx : {0.25f, 0.75f})
                    {
                        const Color c = Lobby(CubeDirection(f, (static_cast<float>(x) + sx) * texel,
                                                            (static_cast<float>(y) + sy) * texel));
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0f};
                    }
                faces[static_cast<std::size_t>(f)].Set(x, y,
                                                       {sum.r / 4.0f, sum.g / 4.0f, sum.b / 4.0f, 1.0f});
            }
    return faces;
}

} // namespace samplegen
