// libFuzzer target over the texture loaders' whole path short of GL, several images per input one
// after another, so that whatever one decode leaves in the decoders or on the heap reaches the
// next. The input is split at each "--next-image--"; in each piece the first byte chooses what the
// caller asks for (a cube or a 2D texture, the mip levels, the format, a colour key), the rest is
// the image file (DDS, PNG, JPG, BMP or TGA). Any bytes must give S_OK with surfaces of the sizes
// the image promises, within the texel bound, or an error code with a reason; never a crash, a
// leak, a read of uninitialised memory or an allocation beyond the bounds.
#include "fuzz/fuzz_defaults.h"
#include "platform/core/load_limits.h"
#include "platform/graphics/gl_texture.h"
#include "platform/graphics/texture_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr std::string_view kSeparator = "--next-image--";
// More images per input add little that two or three do not, and slow every run.
constexpr int kMostImages = 8;

volatile std::size_t g_writtenBytes = 0;

void PrepareOne(std::span<const std::uint8_t> piece)
{
    if (piece.empty())
        return;
    const std::uint8_t choice = piece[0];
    const std::vector<std::uint8_t> bytes(piece.begin() + 1, piece.end());
    static const UINT kLevels[] = {D3DX_DEFAULT, 0, 1, 3, D3DX_FROM_FILE};
    static const D3DFORMAT kFormats[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_DXT1};
    platform::TextureRequest request;
    request.cube = (choice & 1) != 0;
    request.mipLevels = kLevels[(choice >> 1) % 5];
    request.format = request.cube ? D3DFMT_UNKNOWN : kFormats[(choice >> 4) & 3];
    request.colorKey = (choice & 0x40) && !request.cube ? 0xFF000000u : 0;
    request.deviceExtent = (choice & 0x80) ? 64 : 0;
    platform::DdsImage image;
    D3DXIMAGE_INFO info{};
    std::string reason;
    if (platform::PrepareTextureImage(bytes, request, &image, &info, &reason) != S_OK)
    {
        if (reason.empty() || !image.surfaces.empty())
            std::abort();
        return;
    }
    if (image.faces != (request.cube ? 6u : 1u) ||
        image.surfaces.size() != std::size_t{image.faces} * image.levels ||
        image.levels > platform::FullMipCount(image.width, image.height) ||
        std::uint64_t{image.width} * image.height * image.faces > platform::kMaxTextureTexels)
        std::abort();
    // Every surface must hold exactly one level's bytes; a mismatch is a loader fault.
    for (UINT face = 0; face < image.faces; ++face)
        for (UINT level = 0; level < image.levels; ++level)
        {
            const std::size_t expected =
                platform::LevelPitch(image.format, platform::MipExtent(image.width, level)) *
                platform::LevelRows(image.format, platform::MipExtent(image.height, level));
            const std::vector<std::uint8_t>& surface = image.Surface(face, level);
            if (surface.size() != expected)
                std::abort();
            // A texel the decoder never wrote is uninitialised memory, which valgrind and
            // MemorySanitizer report once a branch depends on it; the count keeps the branch.
            for (const std::uint8_t byte : surface)
                if (byte != 0)
                    g_writtenBytes = g_writtenBytes + 1;
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{1} << 20, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    std::size_t begin = 0;
    for (int images = 0; images < kMostImages && begin <= size; ++images)
    {
        const auto rest = input.subspan(begin);
        const auto at = std::search(rest.begin(), rest.end(), kSeparator.begin(), kSeparator.end(),
                                    [](std::uint8_t a, char b) { return a == std::uint8_t(b); });
        const auto length = static_cast<std::size_t>(at - rest.begin());
        PrepareOne(rest.first(length));
        begin += length + kSeparator.size();
    }
    return 0;
}
