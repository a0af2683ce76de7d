// This file contains the texture loaders of d3dx_texture.h: DDS, BMP, PNG, JPG and TGA images, from
// a file or from memory, DDS through dds_reader.h and the others through image_decoder.h, in 32-bit ARGB
// with the top row first, with missing mip levels box-filtered from the level above. An image larger than
// the texel bound of load_limits.h or the device's largest texture is scaled down to fit; one that would
// take more than the decoded-image bound is refused from its header, before it is decoded. A failure
// returns its code, sends its reason to the debugger output and releases what it was filling.
#include "platform/graphics/d3dx_texture.h"

#include "platform/core/debug_output.h"
#include "platform/core/load_limits.h"
#include "platform/graphics/dds_reader.h"
#include "platform/graphics/device_core.h"
#include "platform/graphics/gl_texture.h"
#include "platform/graphics/graphics_file.h"
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/texture_image.h"

#include <cstring>
#include <new>
#include <span>
#include <string>

namespace
{

using platform::DdsImage;
using ImageBytes = std::span<const std::uint8_t>;

// Recognises the format by leading bytes, since callers in memory have no file name. TGA has no
// signature at its start, so anything unrecognised is labelled TGA, and a file that is no image at
// all is turned away later, when DescribeImage reads its header.
D3DXIMAGE_FILEFORMAT FileFormatOf(ImageBytes bytes)
{
    if (platform::LooksLikeDds(bytes.data(), bytes.size()))
        return D3DXIFF_DDS;
    // The length test comes before the comparison, so a shorter buffer is not read past its end;
    // the same holds for each test below.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0)
        return D3DXIFF_PNG;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return D3DXIFF_JPG;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return D3DXIFF_BMP;
    return D3DXIFF_TGA;
}

// Returns the code it was given, so a failing path can store its reason and leave in one
// statement. The reason is optional: with a null pointer the text is dropped and the code still
// comes back.
HRESULT Refuse(HRESULT hr, std::string text, std::string* reason)
{
    if (reason)
        *reason = std::move(text);
    return hr;
}

// Describes an image without decoding its texels.
HRESULT DescribeImage(ImageBytes bytes, D3DXIMAGE_INFO* info, std::string* reason)
{
    *info = D3DXIMAGE_INFO{};
    info->ImageFileFormat = FileFormatOf(bytes);
    info->Depth = 1;
    if (info->ImageFileFormat == D3DXIFF_DDS)
    {
        DdsImage header;
        if (const HRESULT hr = platform::ReadDdsHeader(bytes.data(), bytes.size(), &header); FAILED(hr))
            return Refuse(hr, "the DDS header is malformed or does not fit the file", reason);
        info->Width = header.width;
        info->Height = header.height;
        info->MipLevels = header.levels;
        info->Format = header.format;
        info->ResourceType = header.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
        return S_OK;
    }
    platform::ImageHeader header;
    platform::Failure failure;
    if (!platform::ReadImageHeader(bytes, &header, &failure))
        return Refuse(D3DXERR_INVALIDDATA,
                      "not a DDS, PNG, JPG, BMP or TGA image this loader can read (" + failure.reason + ")",
                      reason);
    info->Width = static_cast<UINT>(header.width);
    info->Height = static_cast<UINT>(header.height);
    info->MipLevels = 1;
    info->Format = header.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info->ResourceType = D3DRTYPE_TEXTURE;
    return S_OK;
}

// The widest and tallest texture: the device's largest when it says (`deviceExtent` > 0), else
// the bound of load_limits.h.
std::int64_t TextureExtent(std::int64_t deviceExtent)
{
    std::int64_t extent = platform::kMaxTextureExtent;
    if (deviceExtent > 0)
        extent = std::min<std::int64_t>(extent, deviceExtent);
    return extent;
}

// How many times an image must be halved to fit the texel bound, all faces counted, and `extent`.
UINT HalvingsToFit(UINT width, UINT height, UINT faces, std::int64_t extent)
{
    for (UINT halvings = 0;; ++halvings)
    {
        const UINT w = platform::MipExtent(width, halvings), h = platform::MipExtent(height, halvings);
        if ((w == 1 && h == 1) ||
            (std::uint64_t{w} * h * faces <= platform::kMaxTextureTexels && w <= extent && h <= extent))
            return halvings;
    }
}

std::string SizeText(UINT width, UINT height, UINT faces)
{
    return std::to_string(width) + "x" + std::to_string(height) +
           (faces > 1 ? " in " + std::to_string(faces) + " faces" : "");
}

// Which bound an image of the file's size is beyond: the device's largest texture when the device
// alone asks for more halvings, else the texel bound.
bool BeyondTheDevice(const D3DXIMAGE_INFO& info, UINT faces, std::int64_t deviceExtent)
{
    return HalvingsToFit(info.Width, info.Height, faces, TextureExtent(deviceExtent)) >
           HalvingsToFit(info.Width, info.Height, faces, platform::kMaxTextureExtent);
}

std::string BoundText(const D3DXIMAGE_INFO& info, UINT faces, std::int64_t deviceExtent)
{
    if (BeyondTheDevice(info, faces, deviceExtent))
    {
        const std::string extent = std::to_string(TextureExtent(deviceExtent));
        return "above the largest texture of " + extent + "x" + extent + " the device takes";
    }
    return "beyond the " + std::to_string(platform::kMaxTextureTexels) + " texels a texture may have";
}

// Guards the code that treats a surface as four separate bytes per texel: filtering, format
// conversion and colour keying. Other formats must not reach it, since their bytes are laid out
// differently.
bool Is32Bit(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// The bound on what an image takes decoded, checked from its header before anything is decoded:
// `bytes` decoded, and when it is to be halved the first half of its faces of `width` x `height`,
// which is made beside it.
HRESULT CheckDecodedBytes(const D3DXIMAGE_INFO& info, UINT faces, std::uint64_t bytes, bool halved,
                          UINT width, UINT height, std::string* reason)
{
    if (halved)
        bytes += std::uint64_t{platform::MipExtent(width, 1)} * platform::MipExtent(height, 1) * 4 * faces;
    if (bytes <= platform::kMaxDecodedImageBytes)
        return S_OK;
    return Refuse(E_OUTOFMEMORY,
                  "the image is " + SizeText(info.Width, info.Height, faces) + " (" + std::to_string(bytes) +
                      (halved ? " bytes decoded and halved" : " bytes decoded") + "), more than the " +
                      std::to_string(platform::kMaxDecodedImageBytes) + " bytes a decoded image may take",
                  reason);
}

HRESULT ResultOf(const platform::Failure& failure)
{
    using platform::FailureKind;
    return failure.kind == FailureKind::Cancelled ? E_ABORT
           : failure.kind == FailureKind::TooLarge || failure.kind == FailureKind::OutOfMemory
               ? E_OUTOFMEMORY
               : D3DXERR_INVALIDDATA;
}

// Decodes a BMP, PNG, JPG or TGA image into a one-level DdsImage of 32-bit ARGB texels, a JPEG
// beyond the texture bounds at a reduced scale, the bound on decoded bytes applied to the size it
// decodes to; `held` takes over the decoder's reservation.
HRESULT DecodeImage(ImageBytes bytes, const D3DXIMAGE_INFO& info, std::int64_t deviceExtent, DdsImage* image,
                    platform::ImageBytesReservation& held, std::string* reason)
{
    platform::Failure failure;
    platform::ImageHeader header;
    if (!platform::ReadImageHeader(bytes, &header, &failure))
        return Refuse(ResultOf(failure), "the image cannot be decoded: " + failure.reason, reason);
    // The fit leaves out the device, so that an image decoded ahead of it is the one the device's own
    // read makes; the device's bound is met by halving.
    const platform::ImageFit fit{platform::kMaxTextureTexels, static_cast<int>(platform::kMaxTextureExtent)};
    const platform::ImageHeader size = platform::DecodedSize(header, fit);
    const auto width = static_cast<UINT>(size.width), height = static_cast<UINT>(size.height);
    const bool halved = HalvingsToFit(width, height, 1, TextureExtent(deviceExtent)) > 0;
    if (const HRESULT hr =
            CheckDecodedBytes(info, 1, std::uint64_t{width} * height * 4, halved, width, height, reason);
        FAILED(hr))
        return hr;
    platform::DecodedImage decoded;
    if (!platform::DecodeImage(bytes, &decoded, &failure, fit))
        return Refuse(ResultOf(failure), "the image cannot be decoded: " + failure.reason, reason);
    if (decoded.width != size.width || decoded.height != size.height)
        return Refuse(D3DXERR_INVALIDDATA, "the image decodes to another size than its header gives", reason);
    // The decoder's texels are already in A8R8G8B8's byte order; they become the surface as they are,
    // and stay reserved while the image is scaled.
    held = std::move(decoded.reservation);
    image->surfaces.clear();
    image->surfaces.push_back(std::move(decoded.bgra));
    image->format = info.Format;
    image->width = static_cast<UINT>(decoded.width);
    image->height = static_cast<UINT>(decoded.height);
    image->levels = 1;
    image->faces = 1;
    return S_OK;
}

// Reads a DDS file from the first of its levels that fits the bounds, or its last when none does.
HRESULT ReadDdsToFit(ImageBytes bytes, const D3DXIMAGE_INFO& info, UINT faces, std::int64_t deviceExtent,
                     DdsImage* image, std::string* reason)
{
    const UINT halvings = HalvingsToFit(info.Width, info.Height, faces, TextureExtent(deviceExtent));
    const UINT first = std::min(halvings, info.MipLevels - 1);
    std::uint64_t kept = 0;
    for (UINT level = first; level < info.MipLevels; ++level)
        kept += std::uint64_t{platform::LevelPitch(info.Format, platform::MipExtent(info.Width, level))} *
                platform::LevelRows(info.Format, platform::MipExtent(info.Height, level));
    const UINT width = platform::MipExtent(info.Width, first),
               height = platform::MipExtent(info.Height, first);
    const bool halved = halvings > first;
    std::uint64_t decoded = kept * faces;
    if (halved && !Is32Bit(info.Format))
        decoded += std::uint64_t{width} * height * 4 * faces; // decompressed to be halved
    if (const HRESULT hr = CheckDecodedBytes(info, faces, decoded, halved, width, height, reason); FAILED(hr))
        return hr;
    const HRESULT hr = platform::ReadDds(bytes.data(), bytes.size(), image, first);
    return FAILED(hr) ? Refuse(hr, "the DDS data is malformed or does not fit the file", reason) : hr;
}

// Box-filters a 32-bit ARGB face of width x height to half its size (at least 1x1).
std::vector<std::uint8_t> Downsample(const std::vector<std::uint8_t>& above, UINT width, UINT height)
{
    // The level below has its own extents, while indexing into the level above must use the
    // original width as the row length.
    const UINT w = platform::MipExtent(width, 1), h = platform::MipExtent(height, 1);
    std::vector<std::uint8_t> below(std::size_t{w} * h * 4);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
        {
            // The clamps handle sides that have no second texel to pair. With a width of 1, x is 0
            // and both x0 and x1 become 0, so the single column counts twice and the sum still
            // holds four samples.
            const UINT x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const UINT y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            for (UINT c = 0; c < 4; ++c)
            {
                // Each channel is averaged on its own, so byte order does not matter here. The sum
                // of four bytes is at most 1020 and fits easily.
                const unsigned sum = above[(std::size_t{y0} * width + x0) * 4 + c] +
                                     above[(std::size_t{y0} * width + x1) * 4 + c] +
                                     above[(std::size_t{y1} * width + x0) * 4 + c] +
                                     above[(std::size_t{y1} * width + x1) * 4 + c];
                // Adding 2 before dividing rounds to nearest. Samples 10, 11, 12 and 13 sum to 46,
                // and 48 / 4 gives 12, where plain division would give 11.
                below[(std::size_t{y} * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    return below;
}

// The top level of every face of a DXT image decoded to 32-bit ARGB, the smaller levels dropped, so
// that it can be filtered down; reserved in `held` before it is taken.
HRESULT Decompress(DdsImage* image, platform::ImageBytesReservation& held, std::string* reason)
{
    std::vector<std::vector<std::uint8_t>> faces;
    try
    {
        for (UINT face = 0; face < image->faces; ++face)
        {
            platform::Failure failure;
            const std::uint64_t bytes = std::uint64_t{image->width} * image->height * 4;
            if (!held.Add(bytes, failure))
                return Refuse(ResultOf(failure),
                              "the image cannot be decompressed to scale it: " + failure.reason, reason);
            std::vector<std::uint8_t> texels(static_cast<std::size_t>(bytes));
            platform::DecodeDxt(image->format, image->Surface(face, 0).data(), image->width, image->height,
                                texels.data());
            // DecodeDxt gives R, G, B, A; A8R8G8B8 holds B, G, R, A.
            for (std::size_t i = 0; i < texels.size(); i += 4)
                std::swap(texels[i], texels[i + 2]);
            faces.push_back(std::move(texels));
        }
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(E_OUTOFMEMORY, "out of memory decompressing the image to scale it", reason);
    }
    image->surfaces = std::move(faces);
    image->format = D3DFMT_A8R8G8B8;
    image->levels = 1;
    return S_OK;
}

// Halves every face of an image `halvings` times by the box filter the mip chain is made with (a
// DXT image decompressed first), keeping only the top level (the chain is made again from it). Each
// halving is reserved in `held` before it is taken, beside the larger level it is made from.
HRESULT Halve(DdsImage* image, UINT halvings, platform::ImageBytesReservation& held, std::string* reason)
{
    if (halvings == 0)
        return S_OK;
    if (!Is32Bit(image->format))
        if (const HRESULT hr = Decompress(image, held, reason); FAILED(hr))
            return hr;
    std::vector<std::vector<std::uint8_t>> faces;
    UINT width = image->width, height = image->height;
    try
    {
        for (UINT face = 0; face < image->faces; ++face)
        {
            std::vector<std::uint8_t> surface = std::move(image->surfaces[std::size_t{face} * image->levels]);
            width = image->width;
            height = image->height;
            for (UINT step = 0; step < halvings; ++step)
            {
                platform::Failure failure;
                const std::uint64_t bytes =
                    std::uint64_t{platform::MipExtent(width, 1)} * platform::MipExtent(height, 1) * 4;
                if (!held.Add(bytes, failure))
                    return Refuse(ResultOf(failure), "the image cannot be scaled down: " + failure.reason,
                                  reason);
                surface = Downsample(surface, width, height);
                width = platform::MipExtent(width, 1);
                height = platform::MipExtent(height, 1);
            }
            faces.push_back(std::move(surface));
        }
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(E_OUTOFMEMORY, "out of memory scaling the image down", reason);
    }
    image->surfaces = std::move(faces);
    image->width = width;
    image->height = height;
    image->levels = 1;
    return S_OK;
}

// Decodes an image, whatever its kind, scaled down to fit the texel bound and the texture's extent
// (`deviceExtent` > 0: the device's largest texture): by skipping whole levels of a DDS file, else by
// a JPEG's reduced decoding and halving. `info` keeps the file's own description.
HRESULT LoadImageBytes(ImageBytes bytes, std::int64_t deviceExtent, DdsImage* image, D3DXIMAGE_INFO* info,
                       std::string* reason)
{
    if (const HRESULT hr = DescribeImage(bytes, info, reason); FAILED(hr))
        return hr;
    const UINT faces = info->ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    platform::ImageBytesReservation held;
    const HRESULT hr = info->ImageFileFormat == D3DXIFF_DDS
                           ? ReadDdsToFit(bytes, *info, faces, deviceExtent, image, reason)
                           : DecodeImage(bytes, *info, deviceExtent, image, held, reason);
    if (FAILED(hr))
        return hr;
    return Halve(image, HalvingsToFit(image->width, image->height, faces, TextureExtent(deviceExtent)), held,
                 reason);
}

// Reads the file and decodes it as LoadImageBytes does.
HRESULT LoadImage(LPCWSTR path, std::int64_t deviceExtent, DdsImage* image, D3DXIMAGE_INFO* info,
                  std::string* reason)
{
    std::vector<std::uint8_t> bytes;
    // The byte limit applies to the file as stored, while CheckImageSize bounds the decoded
    // texels; a compressed file can satisfy the first and fail the second.
    if (const HRESULT hr = platform::ReadGraphicsFile(path, &bytes, platform::kMaxGraphicsFileBytes, reason);
        FAILED(hr))
        return hr;
    return LoadImageBytes(bytes, deviceExtent, image, info, reason);
}

// Sends why a texture was refused to the debugger output, naming the call and the image's source.
HRESULT Report(const char* call, const std::string& source, HRESULT hr, const std::string& reason)
{
    // Success passes through silently and the code comes back unchanged, so callers can return the
    // result of this call directly. An empty reason is printed as "refused".
    if (FAILED(hr))
        OutputDebugStringA(
            (std::string(call) + ": " + source + ": " + (reason.empty() ? "refused" : reason) + "\n")
                .c_str());
    return hr;
}

// Takes the path as the caller gave it and reports the form that GraphicsFilePath makes of it.
HRESULT Report(const char* call, LPCWSTR path, HRESULT hr, const std::string& reason)
{
    return Report(call, platform::GraphicsFilePath(path), hr, reason);
}

// Sends to the debugger output that a texture is drawn smaller than its image, and why, once it is
// made; a texture of the image's own size says nothing.
HRESULT ReportScaled(const char* call, const std::string& source, const D3DXIMAGE_INFO& info, UINT width,
                     UINT height, std::int64_t deviceExtent)
{
    if (width == info.Width && height == info.Height)
        return S_OK;
    const UINT faces = info.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    OutputDebugStringA((std::string(call) + ": " + source + ": " + SizeText(info.Width, info.Height, faces) +
                        " drawn as " + SizeText(width, height, faces) + ", " +
                        BoundText(info, faces, deviceExtent) + "\n")
                           .c_str());
    return S_OK;
}

HRESULT ReportScaled(const char* call, LPCWSTR path, const D3DXIMAGE_INFO& info, UINT width, UINT height,
                     std::int64_t deviceExtent)
{
    return ReportScaled(call, platform::GraphicsFilePath(path), info, width, height, deviceExtent);
}

// Brings the image to the level count asked for (0 or D3DX_DEFAULT: a full chain; D3DX_FROM_FILE:
// the file's), generating missing levels of 32-bit images. DXT images keep the levels they have.
HRESULT ShapeLevels(DdsImage* image, UINT mipLevels)
{
    // A request is capped at the full chain. A 256 x 256 image has 9 levels at most, so asking for
    // 20 gives 9, and asking for 1 drops the file's smaller levels.
    const UINT full = platform::FullMipCount(image->width, image->height);
    UINT wanted = image->levels;
    if (mipLevels == 0 || mipLevels == D3DX_DEFAULT)
        wanted = full;
    else if (mipLevels != D3DX_FROM_FILE)
        wanted = std::min(mipLevels, full);
    // Only growing is refused for other formats, because Downsample cannot average compressed
    // blocks. Dropping levels still works for them, as it just leaves surfaces out.
    if (wanted > image->levels && !Is32Bit(image->format))
        wanted = image->levels;
    if (wanted == image->levels)
        return S_OK;
    try
    {
        // Surfaces are stored face by face, each with its levels in order, so a changed level
        // count moves every face after the first. The new list is therefore built separately
        // instead of appending to the old one.
        std::vector<std::vector<std::uint8_t>> surfaces;
        for (UINT face = 0; face < image->faces; ++face)
            for (UINT level = 0; level < wanted; ++level)
            {
                // Existing levels are moved, not copied, using the old level count as stride.
                // Going from 10 levels to 3, face 2 level 1 is taken from index 21 and lands at
                // index 7. A missing level is made from the last surface pushed, which is the
                // level above it in the same face.
                if (level < image->levels)
                    surfaces.push_back(std::move(image->surfaces[std::size_t{face} * image->levels + level]));
                else
                    surfaces.push_back(Downsample(surfaces.back(),
                                                  platform::MipExtent(image->width, level - 1),
                                                  platform::MipExtent(image->height, level - 1)));
            }
        image->surfaces = std::move(surfaces);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    // The count changes after the loop, which needs the old value both as its index stride and to
    // tell existing levels from missing ones.
    image->levels = wanted;
    return S_OK;
}

// Converts between the two 32-bit formats and applies a colour key.
HRESULT ShapeFormat(DdsImage* image, D3DFORMAT format, D3DCOLOR colorKey)
{
    // D3DFMT_UNKNOWN and D3DFMT_FROM_FILE both keep the image's format, as does asking for the
    // format it already has.
    if (format != D3DFMT_UNKNOWN && format != D3DFMT_FROM_FILE && format != image->format)
    {
        // The two 32-bit formats share one layout, so switching between them needs no repacking.
        // Any other pair is refused, including one compressed format to another.
        if (!Is32Bit(format) || !Is32Bit(image->format))
            return D3DERR_NOTAVAILABLE;
        // Offset 3 is the alpha byte of each texel. It is set to opaque because the new format
        // gives it no meaning; going the other way changes just the format label.
        if (format == D3DFMT_X8R8G8B8)
            for (auto& surface : image->surfaces)
                for (std::size_t i = 3; i < surface.size(); i += 4)
                    surface[i] = 255;
        image->format = format;
    }
    // A key of 0 means no keying. This runs after any conversion above, so the comparison uses the
    // final format.
    if (colorKey != 0 && Is32Bit(image->format))
        for (auto& surface : image->surfaces)
            for (std::size_t i = 0; i + 4 <= surface.size(); i += 4)
            {
                // Rebuilds the 32-bit colour from bytes in B, G, R, A order: 30, 20, 10, 255 gives
                // 0xFF0A141E. For X8R8G8B8 the alpha counts as 255 whatever is stored, so a key
                // must have 0xFF on top to match.
                const D3DCOLOR texel =
                    static_cast<D3DCOLOR>(surface[i]) | (static_cast<D3DCOLOR>(surface[i + 1]) << 8) |
                    (static_cast<D3DCOLOR>(surface[i + 2]) << 16) |
                    (static_cast<D3DCOLOR>(image->format == D3DFMT_X8R8G8B8 ? 255 : surface[i + 3]) << 24);
                // The match is exact in all four channels, and a matching texel becomes
                // transparent black, colour included.
                if (texel == colorKey)
                    std::memset(&surface[i], 0, 4);
            }
    return S_OK;
}

// Sends every face and level of the image from `firstLevel` on to the texture, whose top level that is.
HRESULT Fill(IDirect3DBaseTexture9* texture, const DdsImage& image, UINT firstLevel = 0)
{
    for (UINT face = 0; face < image.faces; ++face)
        for (UINT level = firstLevel; level < image.levels; ++level)
        {
            const auto& surface = image.Surface(face, level);
            if (const HRESULT hr = platform::WriteTextureLevel(texture, face, level - firstLevel,
                                                               surface.data(), surface.size());
                FAILED(hr))
                return hr;
        }
    return S_OK;
}

// Images are not resized here, so an explicit size has to equal the image's own: asking for 256 on
// a 512-wide image fails. The special values stand for taking the image's size as it is.
bool SizeIsAccepted(UINT asked, UINT actual)
{
    return asked == 0 || asked == D3DX_DEFAULT || asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE ||
           asked == actual;
}

// The smallest level of every face of an image, as an image of its own.
HRESULT CopyLastLevel(const DdsImage& image, DdsImage* last, std::string* reason)
{
    last->format = image.format;
    last->width = platform::MipExtent(image.width, image.levels - 1);
    last->height = platform::MipExtent(image.height, image.levels - 1);
    last->levels = 1;
    last->faces = image.faces;
    try
    {
        for (UINT face = 0; face < image.faces; ++face)
            last->surfaces.push_back(image.Surface(face, image.levels - 1));
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(E_OUTOFMEMORY, "out of memory scaling the image down", reason);
    }
    return S_OK;
}

} // namespace

HRESULT platform::PrepareTextureImage(const std::vector<std::uint8_t>& bytes, const TextureRequest& request,
                                      DdsImage* image, D3DXIMAGE_INFO* info, std::string* reason)
{
    *image = DdsImage{};
    HRESULT hr =
        LoadImageBytes(ImageBytes(bytes.data(), bytes.size()), request.deviceExtent, image, info, reason);
    if (SUCCEEDED(hr) && image->faces != (request.cube ? 6u : 1u))
        hr = Refuse(D3DXERR_INVALIDDATA,
                    request.cube ? "not a cube map of six faces" : "a cube map, not a 2D texture", reason);
    if (SUCCEEDED(hr) &&
        (!SizeIsAccepted(request.width, info->Width) || !SizeIsAccepted(request.height, info->Height)))
        hr = Refuse(D3DERR_INVALIDCALL, "the size asked for is not the image's", reason);
    if (SUCCEEDED(hr))
        hr = ShapeLevels(image, request.mipLevels);
    if (SUCCEEDED(hr))
        hr = ShapeFormat(image, request.format, request.colorKey);
    if (FAILED(hr))
    {
        if (reason && reason->empty())
            *reason = "out of memory or a format the image cannot take";
        *image = DdsImage{};
    }
    return hr;
}

// The whole file is read, but its texels are not decoded and the size bounds are not applied, so
// an image too large to load can still be described. If the file cannot be read, the caller's
// structure is left untouched.
HRESULT D3DXGetImageInfoFromFileW(LPCWSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcFile || !pSrcInfo)
        return D3DERR_INVALIDCALL;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    HRESULT hr = platform::ReadGraphicsFile(pSrcFile, &bytes, platform::kMaxGraphicsFileBytes, &reason);
    if (SUCCEEDED(hr))
        hr = DescribeImage(bytes, pSrcInfo, &reason);
    return Report("D3DXGetImageInfoFromFile", pSrcFile, hr, reason);
}

namespace
{

// The 2D texture of an image already in its levels and format, from level `firstLevel` down; none
// when it cannot be made.
HRESULT MakeFilledTexture(const std::shared_ptr<platform::DeviceCore>& core, const DdsImage& image,
                          UINT firstLevel, DWORD usage, D3DPOOL pool, LPDIRECT3DTEXTURE9* ppTexture)
{
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = platform::CreateTextureObject(
        core, platform::MipExtent(image.width, firstLevel), platform::MipExtent(image.height, firstLevel),
        image.levels - firstLevel, usage, image.format, pool, &texture, false);
    if (SUCCEEDED(hr))
        hr = Fill(texture, image, firstLevel);
    if (FAILED(hr))
    {
        platform::SafeRelease(texture);
        return hr;
    }
    *ppTexture = texture;
    return S_OK;
}

// The 2D texture of a decoded image, in the levels and format asked for; the size asked for must be
// the file's, which the image may have been scaled down from.
HRESULT CreateTexture2D(const std::shared_ptr<platform::DeviceCore>& core, DdsImage& image,
                        const D3DXIMAGE_INFO& info, UINT width, UINT height, UINT mipLevels, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo,
                        LPDIRECT3DTEXTURE9* ppTexture)
{
    if (!SizeIsAccepted(width, info.Width) || !SizeIsAccepted(height, info.Height))
        return D3DERR_INVALIDCALL;
    if (const HRESULT hr = ShapeLevels(&image, mipLevels); FAILED(hr))
        return hr;
    if (const HRESULT hr = ShapeFormat(&image, format, colorKey); FAILED(hr))
        return hr;
    if (const HRESULT hr = MakeFilledTexture(core, image, 0, usage, pool, ppTexture); FAILED(hr))
        return hr;
    if (pSrcInfo)
        *pSrcInfo = info;
    return S_OK;
}

} // namespace

HRESULT D3DXCreateTextureFromFileExW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     LPDIRECT3DTEXTURE9* ppTexture)
{
    (void)Filter;
    (void)MipFilter;
    (void)pPalette;
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const auto core = platform::CoreOf(pDevice);
    if (!core || !pSrcFile)
        return D3DERR_INVALIDCALL;
    DdsImage image;
    D3DXIMAGE_INFO info{};
    std::string reason;
    if (const HRESULT hr = LoadImage(pSrcFile, core->maxTextureSize, &image, &info, &reason); FAILED(hr))
        return Report("D3DXCreateTextureFromFileEx", pSrcFile, hr, reason);
    if (image.faces != 1)
        return Report("D3DXCreateTextureFromFileEx", pSrcFile, D3DXERR_INVALIDDATA,
                      "a cube map, not a 2D texture");
    if (const HRESULT hr = CreateTexture2D(core, image, info, Width, Height, MipLevels, Usage, Format, Pool,
                                           ColorKey, pSrcInfo, ppTexture);
        FAILED(hr))
        return hr;
    return ReportScaled("D3DXCreateTextureFromFileEx", pSrcFile, info, image.width, image.height,
                        core->maxTextureSize);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture)
{
    (void)Filter;
    (void)MipFilter;
    (void)pPalette;
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const auto core = platform::CoreOf(pDevice);
    if (!core || !pSrcData || SrcDataSize == 0)
        return D3DERR_INVALIDCALL;
    constexpr const char* kCall = "D3DXCreateTextureFromFileInMemoryEx";
    const std::string source = "an image of " + std::to_string(SrcDataSize) + " bytes in memory";
    if (SrcDataSize > platform::kMaxGraphicsFileBytes)
        return Report(kCall, source, E_OUTOFMEMORY,
                      "larger than the " + std::to_string(platform::kMaxGraphicsFileBytes) +
                          " bytes an image file may have");
    DdsImage image;
    D3DXIMAGE_INFO info{};
    std::string reason;
    const ImageBytes bytes(static_cast<const std::uint8_t*>(pSrcData), SrcDataSize);
    if (const HRESULT hr = LoadImageBytes(bytes, core->maxTextureSize, &image, &info, &reason); FAILED(hr))
        return Report(kCall, source, hr, reason);
    if (image.faces != 1)
        return Report(kCall, source, D3DXERR_INVALIDDATA, "a cube map, not a 2D texture");
    if (const HRESULT hr = CreateTexture2D(core, image, info, Width, Height, MipLevels, Usage, Format, Pool,
                                           ColorKey, pSrcInfo, ppTexture);
        FAILED(hr))
        return hr;
    return ReportScaled(kCall, source, info, image.width, image.height, core->maxTextureSize);
}

// Does the part of loading that needs no device. It reports nothing itself: the outcome and its
// reason are kept in the result, and CreatePreparedTexture sends them on. A null path is stored as
// an invalid call.
platform::PreparedTexture platform::PrepareTextureFromFile(LPCWSTR path)
{
    PreparedTexture prepared;
    try
    {
        std::vector<std::uint8_t> bytes;
        prepared.result = path ? ReadGraphicsFile(path, &bytes, kMaxGraphicsFileBytes, &prepared.reason)
                               : D3DERR_INVALIDCALL;
        if (SUCCEEDED(prepared.result))
            prepared.result = PrepareTextureImage(bytes, TextureRequest{}, &prepared.image, &prepared.info,
                                                  &prepared.reason);
    }
    catch (const std::bad_alloc&)
    {
        // Starts again from an empty result, so nothing half-filled before the allocation failed
        // is passed on with the error code.
        prepared = PreparedTexture{};
        prepared.result = E_OUTOFMEMORY;
        prepared.reason = "out of memory reading the image";
    }
    return prepared;
}

HRESULT platform::CreatePreparedTexture(LPDIRECT3DDEVICE9 device, LPCWSTR path,
                                        const PreparedTexture& prepared, LPDIRECT3DTEXTURE9* texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const auto core = CoreOf(device);
    if (!core || !path)
        return D3DERR_INVALIDCALL;
    constexpr const char* kCall = "D3DXCreateTextureFromFileEx";
    if (FAILED(prepared.result))
        return Report(kCall, path, prepared.result, prepared.reason);
    // The image was scaled to the bounds that hold without the device; the device's own is met by
    // starting lower in its chain, which holds the levels the device's own read would make, or, below
    // the chain of a DDS file, by halving its last level as that read does.
    const DdsImage& image = prepared.image;
    const UINT first =
        HalvingsToFit(image.width, image.height, image.faces, TextureExtent(core->maxTextureSize));
    if (first < image.levels)
    {
        if (const HRESULT hr = MakeFilledTexture(core, image, first, 0, D3DPOOL_MANAGED, texture); FAILED(hr))
            return hr;
        return ReportScaled(kCall, path, prepared.info, platform::MipExtent(image.width, first),
                            platform::MipExtent(image.height, first), core->maxTextureSize);
    }
    DdsImage last;
    std::string reason;
    platform::ImageBytesReservation held;
    HRESULT hr = CopyLastLevel(image, &last, &reason);
    if (SUCCEEDED(hr))
        hr = Halve(&last, first - (image.levels - 1), held, &reason);
    if (SUCCEEDED(hr))
        hr = ShapeLevels(&last, D3DX_DEFAULT);
    if (FAILED(hr))
        return Report(kCall, path, hr, reason);
    if (const HRESULT made = MakeFilledTexture(core, last, 0, 0, D3DPOOL_MANAGED, texture); FAILED(made))
        return made;
    return ReportScaled(kCall, path, prepared.info, last.width, last.height, core->maxTextureSize);
}

// Takes the image's own size and format, a full mip chain where levels can be generated, the
// managed pool and no colour key.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          LPDIRECT3DTEXTURE9* ppTexture)
{
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Uses the same defaults as the in-memory version, so a file and its bytes in memory give the same
// texture.
HRESULT D3DXCreateTextureFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture)
{
    return D3DXCreateTextureFromFileExW(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        nullptr, nullptr, ppTexture);
}

HRESULT D3DXCreateCubeTextureFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile,
                                       LPDIRECT3DCUBETEXTURE9* ppCubeTexture)
{
    if (!ppCubeTexture)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    const auto core = platform::CoreOf(pDevice);
    if (!core || !pSrcFile)
        return D3DERR_INVALIDCALL;
    DdsImage image;
    D3DXIMAGE_INFO info{};
    std::string reason;
    if (const HRESULT hr = LoadImage(pSrcFile, core->maxTextureSize, &image, &info, &reason); FAILED(hr))
        return Report("D3DXCreateCubeTextureFromFile", pSrcFile, hr, reason);
    if (image.faces != 6)
        return Report("D3DXCreateCubeTextureFromFile", pSrcFile, D3DXERR_INVALIDDATA,
                      "not a cube map of six faces");
    if (const HRESULT hr = ShapeLevels(&image, D3DX_DEFAULT); FAILED(hr))
        return hr;
    IDirect3DCubeTexture9* cube = nullptr;
    HRESULT hr = platform::CreateCubeTextureObject(core, image.width, image.levels, 0, image.format,
                                                   D3DPOOL_MANAGED, &cube, false);
    if (SUCCEEDED(hr))
        hr = Fill(cube, image);
    if (FAILED(hr))
    {
        platform::SafeRelease(cube);
        return hr;
    }
    *ppCubeTexture = cube;
    return ReportScaled("D3DXCreateCubeTextureFromFile", pSrcFile, info, image.width, image.height,
                        core->maxTextureSize);
}
