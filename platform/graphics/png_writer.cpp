// This file contains the PNG writer: stb_image_write encodes into memory and the file is written
// here, so that a failure to create or write it carries the system's reason. Only a regular file
// is written (a pipe or a device at the path is refused without waiting on it, and left as it
// was); a file cut short by a failed write is removed again.
#include "platform/graphics/png_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool WriteAll(int descriptor, const std::vector<unsigned char>& bytes, int& error)
{
    std::size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t step = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
        {
            error = step < 0 ? errno : ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(step);
    }
    return true;
}

// Opens `path` for a new picture: created or emptied, and only when it is a regular file. -1 with
// `failure` set otherwise.
int OpenPictureFile(const std::string& path, Failure& failure)
{
    // Without O_NONBLOCK a named pipe would hold the program until some reader opened it.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        failure = {FailureKind::WriteFailed,
                   "cannot create " + path + ": " +
                       (errno == ENXIO ? "it is not a regular file" : std::strerror(errno))};
        return -1;
    }
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        failure = {FailureKind::WriteFailed, "cannot create " + path + ": it is not a regular file"};
        return -1;
    }
    if (ftruncate(descriptor, 0) != 0)
    {
        failure = {FailureKind::WriteFailed, "cannot write " + path + ": " + std::strerror(errno)};
        close(descriptor);
        return -1;
    }
    return descriptor;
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
    const int descriptor = OpenPictureFile(path, failure);
    if (descriptor < 0)
        return false;
    int error = 0;
    bool written = WriteAll(descriptor, encoded, error);
    if (close(descriptor) != 0 && written)
    {
        error = errno;
        written = false;
    }
    if (!written)
    {
        // Half a PNG is no picture, and it would take a numbered name from the next one.
        unlink(path.c_str());
        failure = {FailureKind::WriteFailed, "cannot write " + path + ": " + std::strerror(error)};
        return false;
    }
    failure = {};
    return true;
}

} // namespace platform
