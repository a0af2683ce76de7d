// This file contains the picture type of the sample generator, deterministic noise for painting
// textures procedurally, and the writers for PNG files and for files of raw bytes. A failed write
// returns false with a reason; a file that could not be written completely is removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace samplegen
{

struct Color
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

Color Mix(Color a, Color b, float t); // t = 0 gives a, t = 1 gives b
Color Scale(Color c, float s);        // scales red, green and blue, keeps alpha

struct Image
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top, 4 bytes a pixel

    Image(int w, int h);
    void Set(int x, int y, Color c);
    Color Get(int x, int y) const;
};

// Fills every pixel from paint(u, v) with u, v in [0, 1), v = 0 at the top row, sampled at the
// pixel centre.
template <typename Paint> Image PaintImage(int width, int height, Paint paint)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y,
                      paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(height)));
    return image;
}

// Smooth value noise in [0, 1]; the same arguments always give the same value.
float Noise3(float x, float y, float z, std::uint32_t seed);
// Sum of octaves of Noise3, in [0, 1].
float Fractal3(float x, float y, float z, int octaves, std::uint32_t seed);
// Noise that wraps every period units along x, for textures that go once around a lathe.
float WrappedFractal(float x, float y, float period, int octaves, std::uint32_t seed);

bool WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error);
bool WritePng(const std::filesystem::path& path, const Image& image, std::string& error);

} // namespace samplegen
