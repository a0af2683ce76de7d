// This file contains the DDS reader of dds_reader.h. The header is read field by field from the
// bytes (never cast), the whole payload is measured in 64-bit arithmetic and compared with the
// size before anything is allocated, uncompressed texels are converted to 32-bit ARGB through
// their channel masks, and levels the caller drops are skipped unread. A failure leaves the image
// empty.
#include "platform/graphics/dds_reader.h"

#include "platform/graphics/gl_texture.h"

#include <bit>
#include <cstring>
#include <new>

namespace platform
{

namespace
{

// Four magic bytes plus the 124-byte header, so the payload starts at byte 128.
constexpr std::size_t kHeaderBytes = 4 + 124;

constexpr DWORD kFlagMipMapCount = 0x20000;
constexpr DWORD kFlagDepth = 0x800000;
constexpr DWORD kPixelAlphaPixels = 0x1;
constexpr DWORD kPixelFourCC = 0x4;
constexpr DWORD kPixelRgb = 0x40;
constexpr DWORD kPixelLuminance = 0x20000;
constexpr DWORD kCaps2Cubemap = 0x200;
constexpr DWORD kCaps2AllFaces = 0xFC00;
constexpr DWORD kCaps2Volume = 0x200000;

// Builds the value low byte first, so neither the host's byte order nor the alignment of `at`
// matters. The caller must ensure that four bytes are readable.
DWORD ReadDword(const std::uint8_t* at)
{
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

struct Header
{
    DWORD flags, height, width, mipCount;
    DWORD pixelFlags, fourCC, bitCount, masks[4]; // r, g, b, a
    DWORD caps2;
};

// Does no size check of its own: Describe must first have made sure that kHeaderBytes bytes are
// there.
Header ParseHeader(const std::uint8_t* data)
{
    // Offsets below count from just after the magic; the pixel format block starts 72 bytes in.
    const std::uint8_t* h = data + 4;
    Header header{};
    header.flags = ReadDword(h + 4);
    header.height = ReadDword(h + 8);
    header.width = ReadDword(h + 12);
    header.mipCount = ReadDword(h + 24);
    const std::uint8_t* pf = h + 72;
    header.pixelFlags = ReadDword(pf + 4);
    header.fourCC = ReadDword(pf + 8);
    header.bitCount = ReadDword(pf + 12);
    for (int i = 0; i < 4; ++i)
        header.masks[i] = ReadDword(pf + 16 + 4 * i);
    header.caps2 = ReadDword(h + 108);
    return header;
}

// A channel mask must be one run of bits inside the texel.
bool MaskIsValid(DWORD mask, DWORD bitCount)
{
    // An absent channel is allowed. Returning here also keeps zero from countr_zero, which would
    // give 32, an undefined shift for a DWORD.
    if (mask == 0)
        return true;
    // The 32-bit case is tested first because shifting a DWORD by 32 is undefined.
    if (bitCount < 32 && (mask >> bitCount) != 0)
        return false;
    // With its low zeros removed, a single run is all ones, so adding one shares no bits with it:
    // 0xF800 gives 0x1F & 0x20 = 0. A split mask such as 0xF0F gives 0xF0F & 0xF10 = 0xF00 and is
    // refused.
    const DWORD shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// How uncompressed source texels become 32-bit ARGB.
struct SourceLayout
{
    // Stays 0 for DXT files; FileLevelBytes and ReadDds use that to tell block data from plain
    // texels.
    UINT bytesPerTexel = 0;
    DWORD masks[4] = {}; // r, g, b, a; a luminance file has r = g = b
};

// Scales one channel to 0..255, rounding to nearest. For a 5-bit channel (max 31), 16 becomes (16
// * 255 + 15) / 31 = 132 and 31 becomes 255. A zero mask gives 0.
std::uint8_t Channel(DWORD texel, DWORD mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const DWORD max = mask >> shift;
    const DWORD value = (texel & mask) >> shift;
    return static_cast<std::uint8_t>(max == 255 ? value : (value * 255 + max / 2) / max);
}

void ConvertTexels(const std::uint8_t* source, std::size_t count, const SourceLayout& layout, bool alpha,
                   std::uint8_t* bgra)
{
    // With these masks the file's bytes already lie in B, G, R, A order, so whole texels can be
    // copied.
    const bool direct = layout.bytesPerTexel == 4 && layout.masks[0] == 0xff0000 &&
                        layout.masks[1] == 0xff00 && layout.masks[2] == 0xff &&
                        (layout.masks[3] == 0xff000000u || !alpha);
    if (direct)
    {
        std::memcpy(bgra, source, count * 4);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        DWORD texel = 0;
        // Gathers one to four bytes, low byte first, so the same masks work for 8, 16, 24 and
        // 32-bit texels.
        for (UINT b = 0; b < layout.bytesPerTexel; ++b)
            texel |= static_cast<DWORD>(source[i * layout.bytesPerTexel + b]) << (8 * b);
        bgra[i * 4 + 0] = Channel(texel, layout.masks[2]);
        bgra[i * 4 + 1] = Channel(texel, layout.masks[1]);
        bgra[i * 4 + 2] = Channel(texel, layout.masks[0]);
        bgra[i * 4 + 3] = alpha ? Channel(texel, layout.masks[3]) : 255;
    }
}

// Works out the format, layout and sizes from the header; the payload is not looked at.
HRESULT Describe(const std::uint8_t* data, std::size_t size, DdsImage* image, SourceLayout* layout)
{
    if (!LooksLikeDds(data, size) || size < kHeaderBytes)
        return D3DXERR_INVALIDDATA;
    if (ReadDword(data + 4) != 124 || ReadDword(data + 4 + 72) != 32)
        return D3DXERR_INVALIDDATA;
    const Header h = ParseHeader(data);
    if (h.width == 0 || h.height == 0 || h.width > kMaxDdsExtent || h.height > kMaxDdsExtent)
        return D3DXERR_INVALIDDATA;
    if ((h.flags & kFlagDepth) || (h.caps2 & kCaps2Volume))
        return D3DXERR_INVALIDDATA;
    UINT faces = 1;
    if (h.caps2 & kCaps2Cubemap)
    {
        // A cube map needs all six face bits and square faces, since ReadDds counts on six equal
        // chains.
        if ((h.caps2 & kCaps2AllFaces) != kCaps2AllFaces || h.width != h.height)
            return D3DXERR_INVALIDDATA;
        faces = 6;
    }
    // The count is believed only when its flag is set; a missing or zero count means one level.
    UINT levels = (h.flags & kFlagMipMapCount) && h.mipCount > 0 ? h.mipCount : 1;
    if (levels > FullMipCount(h.width, h.height))
        return D3DXERR_INVALIDDATA;

    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (h.pixelFlags & kPixelFourCC)
    {
        // The DXT format values are themselves FourCC codes, so the file's code can be compared
        // and cast directly.
        switch (h.fourCC)
        {
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            format = static_cast<D3DFORMAT>(h.fourCC);
            break;
        default:
            return D3DXERR_INVALIDDATA;
        }
    }
    else if (h.pixelFlags & (kPixelRgb | kPixelLuminance))
    {
        if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
            return D3DXERR_INVALIDDATA;
        layout->bytesPerTexel = h.bitCount / 8;
        const bool luminance = (h.pixelFlags & kPixelLuminance) && !(h.pixelFlags & kPixelRgb);
        // Luminance has one mask, stored in the red slot; copying it to green and blue makes the
        // texel grey. Alpha keeps its own mask.
        for (int i = 0; i < 4; ++i)
            layout->masks[i] = luminance && i < 3 ? h.masks[0] : h.masks[i];
        for (const DWORD mask : layout->masks)
            if (!MaskIsValid(mask, h.bitCount))
                return D3DXERR_INVALIDDATA;
        if (!layout->masks[0] && !layout->masks[1] && !layout->masks[2])
            return D3DXERR_INVALIDDATA;
        // Alpha counts only when both the flag and a mask are present. Otherwise the mask is
        // cleared and the image becomes X8R8G8B8.
        const bool alpha = (h.pixelFlags & kPixelAlphaPixels) && layout->masks[3] != 0;
        if (!alpha)
            layout->masks[3] = 0;
        format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    else
        return D3DXERR_INVALIDDATA;

    image->format = format;
    image->width = h.width;
    image->height = h.height;
    image->levels = levels;
    image->faces = faces;
    return S_OK;
}

// Bytes of one level in the file.
std::uint64_t FileLevelBytes(const DdsImage& image, const SourceLayout& layout, UINT level)
{
    const UINT w = MipExtent(image.width, level), h = MipExtent(image.height, level);
    if (layout.bytesPerTexel)
        return std::uint64_t{w} * h * layout.bytesPerTexel;
    return std::uint64_t{LevelPitch(image.format, w)} * LevelRows(image.format, h);
}

} // namespace

bool LooksLikeDds(const std::uint8_t* data, std::size_t size)
{
    return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// Succeeds on a good header even if the payload is cut short; only ReadDds measures that. No
// surfaces are filled.
HRESULT ReadDdsHeader(const std::uint8_t* data, std::size_t size, DdsImage* image)
{
    *image = DdsImage{};
    SourceLayout layout;
    const HRESULT hr = Describe(data, size, image, &layout);
    if (FAILED(hr))
        *image = DdsImage{};
    return hr;
}

HRESULT ReadDds(const std::uint8_t* data, std::size_t size, DdsImage* image, UINT firstLevel)
{
    *image = DdsImage{};
    SourceLayout layout;
    DdsImage file;
    if (const HRESULT hr = Describe(data, size, &file, &layout); FAILED(hr))
        return hr;
    // Each face stores a whole chain, so one chain's bytes are multiplied by the face count.
    // Levels to be dropped count too.
    std::uint64_t needed = 0;
    for (UINT level = 0; level < file.levels; ++level)
        needed += FileLevelBytes(file, layout, level);
    needed *= file.faces;
    // The subtraction cannot wrap, as Describe has refused anything shorter than the header. Extra
    // bytes at the end are accepted.
    if (needed > size - kHeaderBytes)
        return D3DXERR_INVALIDDATA;
    if (firstLevel >= file.levels)
        return D3DERR_INVALIDCALL;

    // `file` keeps the stored sizes for finding offsets, while `result` describes what is kept:
    // 256x64 with 9 levels and firstLevel 2 becomes 64x16 with 7.
    DdsImage result = file;
    result.width = MipExtent(file.width, firstLevel);
    result.height = MipExtent(file.height, firstLevel);
    result.levels = file.levels - firstLevel;
    const bool alpha = result.format == D3DFMT_A8R8G8B8;
    try
    {
        result.surfaces.resize(std::size_t{result.faces} * result.levels);
        std::size_t offset = kHeaderBytes;
        for (UINT face = 0; face < file.faces; ++face)
            for (UINT level = 0; level < file.levels; ++level)
            {
                // The cast loses nothing, because the total was found to fit within `size`.
                const auto fileBytes = static_cast<std::size_t>(FileLevelBytes(file, layout, level));
                const std::size_t at = offset;
                // Must advance before the skip below, or later levels would be read from the wrong
                // place.
                offset += fileBytes;
                if (level < firstLevel)
                    continue;
                // Surfaces run face by face, largest kept level first. With 7 kept levels and
                // firstLevel 2, face 1's file level 3 lands at 1 * 7 + 1 = 8.
                std::vector<std::uint8_t>& surface =
                    result.surfaces[std::size_t{face} * result.levels + (level - firstLevel)];
                if (layout.bytesPerTexel)
                {
                    // Output is four bytes per texel whatever the source depth, so an 8-bit level
                    // grows fourfold.
                    const std::size_t texels = fileBytes / layout.bytesPerTexel;
                    surface.resize(texels * 4);
                    ConvertTexels(data + at, texels, layout, alpha, surface.data());
                }
                else
                    surface.assign(data + at, data + at + fileBytes);
            }
    }
    catch (const std::bad_alloc&)
    {
        // Only the local `result` was being filled, so `*image` is still the empty one set at the
        // start.
        return E_OUTOFMEMORY;
    }
    *image = std::move(result);
    return S_OK;
}

} // namespace platform
