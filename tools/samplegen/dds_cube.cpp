// This file contains the DDS cube-map encoder of the sample generator and the texel-to-direction
// mapping of cube faces. Smaller levels are box-filtered from the level above. Nothing is written
// to disk here.
#include "dds_cube.h"
#include "geometry.h"

#include <algorithm>

namespace samplegen
{

namespace
{

// These bits go into the header's flags field; the three groups below go into the pixel format and
// the two capability fields.
constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                        kMipMapCount = 0x20000;
constexpr std::uint32_t kAlphaPixels = 0x1, kRgb = 0x40;
constexpr std::uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;
constexpr std::uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00;

// The low byte goes first whatever the host's byte order: 124 becomes 7C 00 00 00.
void PutDword(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

// Sides halve rounding down but stop at 1, so a 1x1 image gives 1x1 again.
Image Halve(const Image& image)
{
    Image half(std::max(image.width / 2, 1), std::max(image.height / 2, 1));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
        {
            Color sum;
            sum.a = 0.0f;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    // On a side of 1 texel the clamp reads that texel twice. Four samples are
                    // still summed, so the division by 4 stays right.
                    const Color c = image.Get(std::min(x * 2 + dx, image.width - 1),
                                              std::min(y * 2 + dy, image.height - 1));
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            half.Set(x, y, {sum.r / 4.0f, sum.g / 4.0f, sum.b / 4.0f, sum.a / 4.0f});
        }
    return half;
}

// Adds no padding between rows, in agreement with the header's pitch of side * 4.
void PutLevel(std::vector<std::uint8_t>& out, const Image& image)
{
    // A8R8G8B8 is stored little-endian: blue, green, red, alpha.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    {
        out.push_back(image.rgba[i + 2]);
        out.push_back(image.rgba[i + 1]);
        out.push_back(image.rgba[i]);
        out.push_back(image.rgba[i + 3]);
    }
}

} // namespace

// Clears bytes before checking anything, so a failed call leaves it empty; error is set only on
// failure.
bool EncodeDdsCube(const std::array<Image, 6>& faces, std::vector<std::uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    const int size = faces[0].width;
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4.
    if (size <= 0 || (size & (size - 1)) != 0)
    {
        error = "cube faces must be a power of two in size";
        return false;
    }
    for (const Image& f : faces)
        if (f.width != size || f.height != size)
        {
            error = "cube faces must be square and of one size";
            return false;
        }
    // Counts the top level too: size 8 gives 8, 4, 2, 1, so 4 levels.
    std::uint32_t levels = 1;
    for (int s = size; s > 1; s /= 2)
        ++levels;

    const auto side = static_cast<std::uint32_t>(size);
    // The magic and 31 dwords make 128 bytes before the first texel. The fields have fixed places,
    // so even the zero ones must be written.
    bytes = {'D', 'D', 'S', ' '};
    PutDword(bytes, 124);
    PutDword(bytes, kCaps | kHeight | kWidth | kPitch | kPixelFormat | kMipMapCount);
    PutDword(bytes, side);     // height
    PutDword(bytes, side);     // width
    PutDword(bytes, side * 4); // pitch of the top level
    PutDword(bytes, 0);        // depth
    PutDword(bytes, levels);
    for (int i = 0; i < 11; ++i)
        PutDword(bytes, 0);
    // The pixel format block counts its own 32 bytes; the second 32 is the bits per texel.
    PutDword(bytes, 32);
    PutDword(bytes, kRgb | kAlphaPixels);
    PutDword(bytes, 0); // no FourCC
    PutDword(bytes, 32);
    // Masks for red, green, blue and alpha, matching the byte order PutLevel writes.
    PutDword(bytes, 0x00FF0000u);
    PutDword(bytes, 0x0000FF00u);
    PutDword(bytes, 0x000000FFu);
    PutDword(bytes, 0xFF000000u);
    PutDword(bytes, kTexture | kComplex | kMipMap);
    PutDword(bytes, kCubeMap | kAllFaces);
    PutDword(bytes, 0);
    PutDword(bytes, 0);
    PutDword(bytes, 0);

    // A face's chain is finished before the next face starts. At size 4 a face takes 16 + 4 + 1
    // texels, or 84 bytes.
    for (const Image& face : faces)
    {
        Image level = face;
        PutLevel(bytes, level);
        for (std::uint32_t i = 1; i < levels; ++i)
        {
            level = Halve(level);
            PutLevel(bytes, level);
        }
    }
    return true;
}

// s and t run from -1 to 1, and t grows downwards. Face 4 at u = 1, v = 0 gives s = 1, t = -1 and
// so the direction (1, 1, 1), normalised. Face numbers outside 0 to 4 are treated as face 5.
Vec3 CubeDirection(int face, float u, float v)
{
    const float s = 2.0f * u - 1.0f, t = 2.0f * v - 1.0f;
    switch (face)
    {
    case 0:
        return Normalize({1.0f, -t, -s});
    case 1:
        return Normalize({-1.0f, -t, s});
    case 2:
        return Normalize({s, 1.0f, t});
    case 3:
        return Normalize({s, -1.0f, -t});
    case 4:
        return Normalize({s, -t, 1.0f});
    default:
        return Normalize({-s, -t, -1.0f});
    }
}

} // namespace samplegen
