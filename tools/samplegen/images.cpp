// This file contains the pictures, noise and file writers of the sample generator. PNG encoding is
// stb_image_write's, into memory first, so a failure never leaves half a file behind.
#include "images.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace samplegen
{

// t is not clamped, so a value outside 0 to 1 extrapolates past a or b. Alpha is blended along
// with the colours.
Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Scale(Color c, float s)
{
    // Results may exceed 1, since the limit is applied later, when Image::Set converts to bytes.
    return {c.r * s, c.g * s, c.b * s, c.a};
}

// The zero fill makes a new image transparent black, although a default Color has alpha 1.
// Widening before the multiplication keeps large sizes out of int arithmetic; 4 by 2 pixels take
// 32 bytes.
Image::Image(int w, int h)
    : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0)
{
}

// x and y are not range checked, so callers must stay within width and height.
void Image::Set(int x, int y, Color c)
{
    // Clamping comes first so that the rounded value fits a byte: 0.5 becomes 127.5 and rounds to
    // 128, while 1.7 is stored as 255.
    const auto to8 = [](float f)
    { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    rgba[i] = to8(c.r);
    rgba[i + 1] = to8(c.g);
    rgba[i + 2] = to8(c.b);
    rgba[i + 3] = to8(c.a);
}

// Returns the stored 8-bit value, not the float given to Set: 0.5 comes back as 128 / 255, about
// 0.502.
Color Image::Get(int x, int y) const
{
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

//-----------------------------------------------------------------------------
// Noise
//-----------------------------------------------------------------------------

namespace
{

// Hashes a grid point to a repeatable value in [0, 1]. Unsigned arithmetic wraps by definition, so
// negative coordinates work too.
float Lattice(int x, int y, int z, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 17) | (h >> 15);
    h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // Keeping 24 bits lets a float hold the integer exactly, and dividing by the largest such
    // integer makes 1 reachable.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Eases t with zero slope at 0 and 1, which hides creases at cell borders; 0.25 becomes 0.15625.
float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

float Noise3(float x, float y, float z, std::uint32_t seed)
{
    // floor, unlike a plain cast, rounds down below zero: -0.25 lies in cell -1 at offset 0.75.
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
    float plane[2];
    // Each pass blends four corners of one z layer, first along x, then y; the two layers are
    // blended along z afterwards.
    for (int k = 0; k < 2; ++k)
    {
        const float a = Lattice(ix, iy, iz + k, seed), b = Lattice(ix + 1, iy, iz + k, seed);
        const float c = Lattice(ix, iy + 1, iz + k, seed), d = Lattice(ix + 1, iy + 1, iz + k, seed);
        const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        plane[k] = top + (bottom - top) * ty;
    }
    return plane[0] + (plane[1] - plane[0]) * tz;
}

// octaves must be at least 1, or the final division is 0 by 0.
float Fractal3(float x, float y, float z, int octaves, std::uint32_t seed)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // A separate seed per octave keeps the layers from repeating one pattern at different
        // sizes.
        sum += Noise3(x * scale, y * scale, z * scale, seed + static_cast<std::uint32_t>(i)) * weight;
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    // Dividing by the summed weights restores the [0, 1] range; three octaves weigh 1 + 0.5 + 0.25
    // = 1.75.
    return sum / total;
}

float WrappedFractal(float x, float y, float period, int octaves, std::uint32_t seed)
{
    // Walking x once around a circle in noise space makes the pattern meet itself at the seam.
    const float angle = 2.0f * 3.14159265f * x / period;
    // The circumference equals period, so one unit of x covers one unit of noise space and
    // features keep their scale.
    const float radius = period / (2.0f * 3.14159265f);
    return Fractal3(std::cos(angle) * radius, std::sin(angle) * radius, y, octaves, seed);
}

//-----------------------------------------------------------------------------
// Files
//-----------------------------------------------------------------------------

bool WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
    {
        error = "cannot create folder " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (file)
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        if (file && file.flush())
            return true;
    }
    // The stream's block has ended, so the file is closed before it is removed; some platforms
    // refuse to delete an open file.
    error = "cannot write " + path.string();
    std::filesystem::remove(path, ec);
    return false;
}

namespace
{

// Callback for stb_image_write, whose context pointer carries the output vector. Appending keeps
// the result right however many pieces arrive.
void AppendToVector(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool WritePng(const std::filesystem::path& path, const Image& image, std::string& error)
{
    std::vector<std::uint8_t> encoded;
    if (stbi_write_png_to_func(AppendToVector, &encoded, image.width, image.height, 4, image.rgba.data(),
                               image.width * 4) == 0)
    {
        error = "cannot encode " + path.string();
        return false;
    }
    return WriteBytes(path, encoded, error);
}

} // namespace samplegen
