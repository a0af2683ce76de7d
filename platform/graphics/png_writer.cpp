// This file contains the PNG writer: stb_image_write encodes into memory and the file is written
// here, so that a failure to create or write it carries the system's reason. A file cut short by a
// failed write is removed again.
#include "platform/graphics/png_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace platform
{
namespace
{

void AppendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, Failure& failure)
{
    constexpr int kChannels = 4;
    // stb counts a row's bytes in an int.
    if (width < 1 || height < 1 || !rgba || width > std::numeric_limits<int>::max() / kChannels)
    {
        failure = {FailureKind::WrongFormat, "no picture to write: " + std::to_string(width) + " x " +
                                                 std::to_string(height) + " pixels"};
        return false;
    }
    std::vector<unsigned char> encoded;
    if (!stbi_write_png_to_func(AppendBytes, &encoded, width, height, kChannels, rgba, width * kChannels))
    {
        failure = {FailureKind::OutOfMemory, "the picture could not be encoded as PNG"};
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        failure = {FailureKind::WriteFailed, "cannot create " + path + ": " + std::strerror(errno)};
        return false;
    }
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        failure = {FailureKind::WriteFailed,
                   "cannot write " + path + ": " + std::strerror(written ? errno : writeError)};
        std::remove(path.c_str());
        return false;
    }
    failure = {};
    return true;
}

} // namespace platform
