// libFuzzer target over the DDS reader: any bytes must give S_OK with surfaces of the sizes the
// header promises, or an error code, and never a crash or an allocation beyond the input's reach.
#include "platform/graphics/dds_reader.h"
#include "platform/graphics/gl_texture.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::DdsImage image;
    if (platform::ReadDds(data, size, &image) != S_OK)
        return 0;
    // Every surface must hold exactly one level's bytes; a mismatch is a reader fault.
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
