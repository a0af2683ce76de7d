// This file contains the BMP format of the image decoder, our own reader: the Windows and OS/2
// headers (12 to 124 bytes), palettes of 1, 4 and 8 bits, 16- and 32-bit pixels with their colour
// masks and 24-bit pixels, bottom-up or top-down. Every field is checked against the file before a
// pixel is read, and rows that run past the end of the file refuse it; nothing is left behind.
#include "platform/graphics/image_decoder_formats.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::image_formats
{
namespace
{

// The information header starts right after these bytes, and the offsets ParseBmp computes count
// from the start of the file.
constexpr std::size_t kFileHeaderBytes = 14;

// Built byte by byte, so neither the alignment of `p` nor the host's byte order matters. The
// caller must already have checked that the bytes are there.
std::uint32_t Little16(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

std::uint32_t Little32(const std::uint8_t* p)
{
    return Little16(p) | Little16(p + 2) << 16;
}

// One colour channel under its mask, scaled to 8 bits.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t top = 0; // the largest value under the mask, once cut to 8 bits

    // Mask 0x7C00 has 5 bits from bit 10 up, so shift is 10 and top is 31. The 10-bit mask
    // 0x3FF00000 starts at bit 20, so shift becomes 22 and top 255.
    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        // An empty mask leaves top at 0, which Of takes as an absent channel; it also has no
        // lowest bit to shift by.
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        if (bits > 8)
            shift += bits - 8; // only the channel's 8 highest bits are kept
        top = (mask >> shift) & 0xFF;
    }

    // Scales with rounding so that top becomes exactly 255: for top 31, value 16 gives (4080 + 15)
    // / 31 = 132. With top 0 it returns `absent`, which also avoids a division by zero.
    std::uint8_t Of(std::uint32_t pixel, std::uint8_t absent) const
    {
        if (top == 0)
            return absent;
        // A mask with gaps can leave bits above the 8 that top keeps: mask 0x10001 has top 1 but
        // values up to 0x10001. The minimum holds the result within a byte.
        const std::uint32_t value = std::min((pixel & mask) >> shift, top);
        return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
    }
};

// Filled by ParseBmp from the file alone. After a refusal it may be half filled, so its callers
// use it only on success.
struct BmpLayout
{
    std::uint32_t headerBytes = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    // Set for 16- and 32-bit pixels only; an alpha left without a mask decodes as opaque.
    Channel red, green, blue, alpha;
    bool alphaMayBeUnused = false; // 32-bit pixels without masks, whose alpha writers often leave 0
    std::size_t paletteAt = 0;
    std::size_t paletteEntries = 0;
    std::size_t paletteEntryBytes = 4;
    std::size_t pixelsAt = 0;
    // Bytes from one file row to the next, padding included.
    std::size_t stride = 0;
};

bool Refuse(Failure& failure, const char* what)
{
    failure = DamagedImage("BMP", what);
    return false;
}

// Checks run in the order the reads need them: each length test comes before the fields it covers,
// and the palette is settled before the pixel offset is judged against it.
bool ParseBmp(Bytes bytes, BmpLayout* layout, Failure& failure)
{
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    if (n < kFileHeaderBytes + 16)
        return Refuse(failure, "its headers are cut short");
    BmpLayout& l = *layout;
    l.pixelsAt = Little32(p + 10);
    l.headerBytes = Little32(p + 14);
    const std::uint32_t h = l.headerBytes;
    // The size selects the field layout below. Limiting it to these few values also keeps the sums
    // built on it small.
    if (h != 12 && h != 40 && h != 52 && h != 56 && h != 108 && h != 124)
        return Refuse(failure, "its information header has a size no BMP version has");
    if (n < kFileHeaderBytes + h)
        return Refuse(failure, "its headers are cut short");
    const std::uint8_t* info = p + kFileHeaderBytes;
    // Held in 64 bits so that negating a height of -2^31 cannot overflow; the range check below
    // then refuses it.
    std::int64_t height = 0;
    std::uint32_t planes = 0, compression = 0, colorsUsed = 0;
    if (h == 12)
    {
        // The 12-byte header holds unsigned 16-bit sizes, so its images are always bottom-up, and
        // it has no compression or colour count.
        l.width = static_cast<int>(Little16(info + 4));
        height = Little16(info + 6);
        planes = Little16(info + 8);
        l.bitsPerPixel = static_cast<int>(Little16(info + 10));
        l.paletteEntryBytes = 3;
    }
    else
    {
        const auto width = static_cast<std::int32_t>(Little32(info + 4));
        height = static_cast<std::int32_t>(Little32(info + 8));
        planes = Little16(info + 12);
        l.bitsPerPixel = static_cast<int>(Little16(info + 14));
        compression = Little32(info + 16);
        colorsUsed = Little32(info + 32);
        if (width <= 0)
            return Refuse(failure, "its width is 0 or negative");
        l.width = width;
    }
    l.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (l.width == 0 || height == 0 || height > 0x7FFFFFFF)
        return Refuse(failure, "its width or height is 0 or beyond 2^31");
    l.height = static_cast<int>(height);
    if (planes != 1)
        return Refuse(failure, "it has another number of planes than 1");
    const int bits = l.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Refuse(failure, "it has a pixel size other than 1, 4, 8, 16, 24 or 32 bits");
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)))
        return Refuse(failure, "it is compressed (run-length, JPEG or PNG), which this reader does not take");
    // The end of what precedes the pixels, moved on as masks and a palette are found.
    std::size_t masksEnd = kFileHeaderBytes + h;
    if (compression == 3)
    {
        // The masks stand in the header from version 3 on, after the 40-byte header before it.
        const std::size_t masksAt = kFileHeaderBytes + 40;
        // A 40-byte header has no room for masks, so the three follow it at offset 54, the same
        // place where longer headers hold them inside.
        if (h == 40)
            masksEnd += 12;
        if (n < masksAt + 12)
            return Refuse(failure, "its colour masks are cut short");
        l.red = Channel(Little32(p + masksAt));
        l.green = Channel(Little32(p + masksAt + 4));
        l.blue = Channel(Little32(p + masksAt + 8));
        if (h >= 56)
            l.alpha = Channel(Little32(p + masksAt + 12));
        if (l.red.mask == 0 || l.green.mask == 0 || l.blue.mask == 0)
            return Refuse(failure, "a colour mask is empty");
    }
    else if (bits == 16)
    {
        // Without masks, 16-bit pixels are 5-5-5; the top bit is ignored and the pixel is opaque.
        l.red = Channel(0x7C00);
        l.green = Channel(0x03E0);
        l.blue = Channel(0x001F);
    }
    else if (bits == 32)
    {
        l.red = Channel(0x00FF0000);
        l.green = Channel(0x0000FF00);
        l.blue = Channel(0x000000FF);
        l.alpha = Channel(0xFF000000);
        l.alphaMayBeUnused = true;
    }
    if (bits <= 8)
    {
        l.paletteAt = masksEnd;
        // Entries that fit between the headers and the pixels. The comparison keeps the unsigned
        // subtraction from wrapping when the pixel offset is too small.
        const std::size_t room =
            l.pixelsAt > l.paletteAt ? (l.pixelsAt - l.paletteAt) / l.paletteEntryBytes : 0;
        std::size_t entries = std::size_t{1} << bits;
        // A count of 0, or one beyond what the index can address, means the full 2^bits entries.
        if (colorsUsed != 0 && colorsUsed < entries)
            entries = colorsUsed;
        l.paletteEntries = std::min(entries, room);
        if (l.paletteEntries == 0)
            return Refuse(failure, "it has no palette for its colour indices");
        masksEnd = l.paletteAt + l.paletteEntries * l.paletteEntryBytes;
    }
    // The upper bound keeps the subtractions below from wrapping, and the lower one puts the whole
    // palette inside the file.
    if (l.pixelsAt < masksEnd || l.pixelsAt > n)
        return Refuse(failure, "its pixels begin inside its headers or past the end of the file");
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and a stride of 16.
    l.stride = (std::size_t(l.width) * bits + 31) / 32 * 4;
    const std::size_t lastRow = (std::size_t(l.width) * bits + 7) / 8;
    // The last row may lack its padding. Three such rows need 2 * 16 + 15 = 47 bytes: (47 - 15) /
    // 16 + 1 = 3 passes, while 46 bytes give 2 and are refused. Dividing avoids a product of
    // stride and height that could overflow.
    if (n - l.pixelsAt < lastRow || (n - l.pixelsAt - lastRow) / l.stride + 1 < std::size_t(l.height))
        return Refuse(failure, "its pixel rows run past the end of the file");
    return true;
}

void WriteTexel(std::uint8_t* out, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out[3] = a;
}

// Does no bounds checks on the row: ParseBmp has shown that each row's bytes lie in the file.
void DecodeRow(const BmpLayout& l, const std::uint8_t* palette, const std::uint8_t* row, std::uint8_t* out)
{
    for (int x = 0; x < l.width; ++x, out += 4)
        switch (l.bitsPerPixel)
        {
        case 24:
            WriteTexel(out, row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0xFF);
            break;
        case 16:
        case 32:
        {
            const std::uint32_t pixel = l.bitsPerPixel == 16 ? Little16(row + std::size_t(x) * 2)
                                                             : Little32(row + std::size_t(x) * 4);
            WriteTexel(out, l.blue.Of(pixel, 0), l.green.Of(pixel, 0), l.red.Of(pixel, 0),
                       l.alpha.Of(pixel, 0xFF));
            break;
        }
        default:
        {
            const int bits = l.bitsPerPixel;
            const int perByte = 8 / bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 reads byte 1 with
            // shift 8 - 4 * 2 = 0, its low half.
            const std::size_t index =
                (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1);
            // An index past the palette, which a damaged file may hold, is black.
            if (index >= l.paletteEntries)
                WriteTexel(out, 0, 0, 0, 0xFF);
            else
            {
                // Entries are stored blue, green, red; a fourth byte, where there is one, is not
                // used as alpha.
                const std::uint8_t* entry = palette + index * l.paletteEntryBytes;
                WriteTexel(out, entry[0], entry[1], entry[2], 0xFF);
            }
        }
        }
}

} // namespace

bool ReadBmpHeader(Bytes bytes, ImageHeader* header, Failure& failure)
{
    BmpLayout layout;
    if (!ParseBmp(bytes, &layout, failure))
        return false;
    header->kind = ImageKind::Bmp;
    header->width = layout.width;
    header->height = layout.height;
    // No pixel is read here, so 32-bit pixels without masks report alpha even if DecodeBmp then
    // finds it 0 throughout and makes them opaque.
    header->alpha = layout.alpha.mask != 0;
    return true;
}

bool DecodeBmp(Bytes bytes, const ImageHeader&, TexelTarget& texels, DecodeWork& work, Failure& failure)
{
    BmpLayout l;
    if (!ParseBmp(bytes, &l, failure))
        return false;
    std::uint8_t* const bgra = texels.Take(failure);
    if (bgra == nullptr)
        return false;
    const std::size_t pitch = std::size_t(l.width) * 4;
    bool alphaSeen = false;
    for (int y = 0; y < l.height; ++y)
    {
        // Output runs from the top, so a bottom-up file of 3 rows gives its row 2 for y = 0.
        const std::size_t fileRow = l.topDown ? std::size_t(y) : std::size_t(l.height - 1 - y);
        std::uint8_t* out = bgra + std::size_t(y) * pitch;
        DecodeRow(l, bytes.data() + l.paletteAt, bytes.data() + l.pixelsAt + fileRow * l.stride, out);
        // Looks at the row just written and stops for good at the first alpha that is not 0.
        for (int x = 0; l.alphaMayBeUnused && !alphaSeen && x < l.width; ++x)
            alphaSeen = out[x * 4 + 3] != 0;
        // Counted after each row, so a stopped load or the time bound ends the decode between
        // rows.
        if (!work.Count(std::uint64_t(l.width), failure))
            return false;
    }
    // 32-bit pixels whose alpha is 0 throughout were written without one: they are opaque.
    if (l.alphaMayBeUnused && !alphaSeen)
        for (std::size_t i = 3; i < pitch * std::size_t(l.height); i += 4)
            bgra[i] = 0xFF;
    return true;
}

} // namespace platform::image_formats
