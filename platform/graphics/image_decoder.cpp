// This file contains the image decoder over stb_image. The library's own code is compiled here
// without our warning set (it is the distribution's, not ours to change) and with its functions
// static, so only the four functions below leave this file.
#include "platform/graphics/image_decoder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == platform::kMaxImageEdge,
              "the decoder's limit is the one the header names");

namespace platform
{

bool ReadImageHeader(const std::uint8_t* bytes, int size, int* width, int* height, int* channels)
{
    return stbi_info_from_memory(bytes, size, width, height, channels) != 0;
}

std::uint8_t* DecodeImageTexels(const std::uint8_t* bytes, int size, int* width, int* height)
{
    int channels = 0;
    return stbi_load_from_memory(bytes, size, width, height, &channels, 4);
}

const char* ImageFailureReason()
{
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown";
}

void FreeImageTexels(std::uint8_t* texels)
{
    stbi_image_free(texels);
}

} // namespace platform
