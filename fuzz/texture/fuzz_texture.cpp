// libFuzzer target over the texture loaders' whole path short of GL: the first byte chooses what
// the caller asks for (a cube or a 2D texture, the mip levels, the format, a colour key), the rest
// is the image file. DDS, PNG, JPG, BMP and TGA files go through the kind check, the size bounds,
// the decoders, mip generation and the format conversion. Any bytes must give S_OK with surfaces
// of the sizes the image promises, within the texel bound, or an error code with a reason; never a
// crash, a leak or an allocation beyond the bounds.
#include "fuzz/fuzz_defaults.h"
#include "platform/core/load_limits.h"
#include "platform/graphics/gl_texture.h"
#include "platform/graphics/texture_image.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{1} << 20, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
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
        return 0;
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
            if (image.Surface(face, level).size() != expected)
                std::abort();
        }
    return 0;
}
