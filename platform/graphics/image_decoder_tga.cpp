// This file contains the TGA format of the image decoder, our own reader: colour-mapped, true-colour
// and grey images, raw or run-length encoded, of 8, 15, 16, 24 and 32 bits, in any of the four
// orientations. A TGA has no signature, so a header that fits none of these is not a TGA at all;
// pixels or runs that run past the end of the file refuse it, and nothing is left behind.
#include "platform/graphics/image_decoder_formats.h"

#include <algorithm>

namespace platform::image_formats
{
namespace
{

constexpr std::size_t kHeaderBytes = 18;

std::uint32_t Little16(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

enum class TgaColour : std::uint8_t
{
    Mapped,
    True,
    Grey,
};

struct TgaLayout
{
    TgaColour colour = TgaColour::True;
    bool runLength = false;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    std::size_t pixelBytes = 0;
    bool topDown = false;
    bool rightToLeft = false;
    std::size_t mapFirst = 0;
    std::size_t mapEntries = 0;
    int mapBits = 0;
    std::size_t mapAt = 0;
    std::size_t pixelsAt = 0;
};

bool TrueColourBits(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// False with WrongFormat when the header fits no TGA: the bytes are no image of any kind the
// decoder takes. Damaged when it is a TGA whose parts run past the file.
bool ParseTga(Bytes bytes, TgaLayout* layout, Failure& failure)
{
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    TgaLayout& l = *layout;
    const int mapType = n >= kHeaderBytes ? p[1] : -1;
    const int type = n >= kHeaderBytes ? p[2] : -1;
    bool fits = mapType == 0 || mapType == 1;
    if (type == 1 || type == 9)
        l.colour = TgaColour::Mapped;
    else if (type == 2 || type == 10)
        l.colour = TgaColour::True;
    else if (type == 3 || type == 11)
        l.colour = TgaColour::Grey;
    else
        fits = false;
    if (fits)
    {
        l.runLength = type >= 9;
        l.mapFirst = Little16(p + 3);
        l.mapEntries = Little16(p + 5);
        l.mapBits = p[7];
        l.width = static_cast<int>(Little16(p + 12));
        l.height = static_cast<int>(Little16(p + 14));
        l.pixelBits = p[16];
        l.topDown = (p[17] & 0x20) != 0;
        l.rightToLeft = (p[17] & 0x10) != 0;
        const int bits = l.pixelBits;
        switch (l.colour)
        {
        case TgaColour::Mapped:
            fits = mapType == 1 && (bits == 8 || bits == 16) && TrueColourBits(l.mapBits) && l.mapEntries > 0;
            break;
        case TgaColour::True:
            fits = TrueColourBits(bits) && (mapType == 0 || TrueColourBits(l.mapBits));
            break;
        case TgaColour::Grey:
            fits = (bits == 8 || bits == 16) && (mapType == 0 || TrueColourBits(l.mapBits));
            break;
        }
        fits = fits && l.width > 0 && l.height > 0;
    }
    if (!fits)
    {
        failure = {FailureKind::WrongFormat, "not a PNG, JPEG, BMP or TGA image"};
        return false;
    }
    l.pixelBytes = std::size_t(l.pixelBits + 7) / 8;
    l.mapAt = kHeaderBytes + p[0];
    const std::size_t mapBytes = mapType == 1 ? l.mapEntries * (std::size_t(l.mapBits + 7) / 8) : 0;
    l.pixelsAt = l.mapAt + mapBytes;
    if (l.pixelsAt > n)
    {
        failure = DamagedImage("TGA", "its colour map runs past the end of the file");
        return false;
    }
    if (!l.runLength && (n - l.pixelsAt) / l.pixelBytes < std::size_t(l.width) * std::size_t(l.height))
    {
        failure = DamagedImage("TGA", "its pixels run past the end of the file");
        return false;
    }
    return true;
}

// A true-colour value of 15 to 32 bits as the file stores it: blue first, 5 bits each below 24.
void TrueColour(const std::uint8_t* value, int bits, std::uint8_t* out)
{
    if (bits <= 16)
    {
        const std::uint32_t v = Little16(value);
        const auto scale = [](std::uint32_t five)
        { return static_cast<std::uint8_t>((five * 255 + 15) / 31); };
        out[0] = scale(v & 31);
        out[1] = scale(v >> 5 & 31);
        out[2] = scale(v >> 10 & 31);
        out[3] = 0xFF;
        return;
    }
    out[0] = value[0];
    out[1] = value[1];
    out[2] = value[2];
    out[3] = bits == 32 ? value[3] : 0xFF;
}

void Texel(const TgaLayout& l, const std::uint8_t* file, const std::uint8_t* pixel, std::uint8_t* out)
{
    switch (l.colour)
    {
    case TgaColour::True:
        TrueColour(pixel, l.pixelBits, out);
        return;
    case TgaColour::Grey:
        out[0] = out[1] = out[2] = pixel[0];
        out[3] = l.pixelBits == 16 ? pixel[1] : 0xFF;
        return;
    case TgaColour::Mapped:
    {
        const std::size_t index = l.pixelBits == 16 ? Little16(pixel) : pixel[0];
        // An index outside the map, which a damaged file may hold, is black.
        if (index < l.mapFirst || index - l.mapFirst >= l.mapEntries)
        {
            out[0] = out[1] = out[2] = 0;
            out[3] = 0xFF;
            return;
        }
        const std::size_t entryBytes = std::size_t(l.mapBits + 7) / 8;
        TrueColour(file + l.mapAt + (index - l.mapFirst) * entryBytes, l.mapBits, out);
        return;
    }
    }
}

} // namespace

bool ReadTgaHeader(Bytes bytes, ImageHeader* header, Failure& failure)
{
    TgaLayout layout;
    if (!ParseTga(bytes, &layout, failure))
        return false;
    header->kind = ImageKind::Tga;
    header->width = layout.width;
    header->height = layout.height;
    const int bits = layout.colour == TgaColour::Mapped ? layout.mapBits : layout.pixelBits;
    header->alpha = bits == 32 || (layout.colour == TgaColour::Grey && bits == 16);
    return true;
}

bool DecodeTga(Bytes bytes, const ImageHeader&, TexelTarget& texels, DecodeWork& work, Failure& failure)
{
    TgaLayout l;
    if (!ParseTga(bytes, &l, failure))
        return false;
    std::uint8_t* const bgra = texels.Take(failure);
    if (bgra == nullptr)
        return false;
    const std::uint8_t* file = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t at = l.pixelsAt;
    // Runs may cross rows; `left` counts what the current packet still gives, `repeat` whether it
    // repeats one pixel.
    std::size_t left = 0;
    bool repeat = false;
    const std::uint8_t* pixel = nullptr;
    for (int row = 0; row < l.height; ++row)
    {
        const int y = l.topDown ? row : l.height - 1 - row;
        for (int column = 0; column < l.width; ++column)
        {
            if (!l.runLength)
            {
                pixel = file + at;
                at += l.pixelBytes;
            }
            else
            {
                if (left == 0)
                {
                    if (at >= n)
                    {
                        failure = DamagedImage("TGA", "its runs end before its last pixel");
                        return false;
                    }
                    repeat = (file[at] & 0x80) != 0;
                    left = std::size_t(file[at] & 0x7F) + 1;
                    ++at;
                    pixel = nullptr;
                }
                if (!repeat || pixel == nullptr)
                {
                    if (n - at < l.pixelBytes)
                    {
                        failure = DamagedImage("TGA", "its runs end before its last pixel");
                        return false;
                    }
                    pixel = file + at;
                    at += l.pixelBytes;
                }
                --left;
            }
            const int x = l.rightToLeft ? l.width - 1 - column : column;
            Texel(l, file, pixel, bgra + (std::size_t(y) * std::size_t(l.width) + std::size_t(x)) * 4);
        }
        if (!work.Count(std::uint64_t(l.width), failure))
            return false;
    }
    return true;
}

} // namespace platform::image_formats
