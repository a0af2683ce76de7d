// This file contains the PNG writer. The picture is encoded in memory first, so that the file is
// opened only once there is something whole to put in it, and the write's own errors (which
// stb_image_write's file output would swallow) reach the user as words. A file that could not be
// written whole is removed again.
#include "platform/graphics/png_writer.h"

// The functions stay private to this file: other parts of the program may build the same header.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{

void AppendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

// The few words a person reads for the write's errno.
std::string WriteErrorWords(int error)
{
    switch (error)
    {
    case EISDIR:
        return "a folder of that name is in the way";
    case ENOENT:
    case ENOTDIR:
        return "the folder does not exist";
    case EACCES:
    case EPERM:
        return "no permission to write there";
    case EROFS:
        return "the disk is read-only";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    default:
        return std::strerror(error);
    }
}

bool WriteAll(int descriptor, const std::vector<std::uint8_t>& bytes, int& error)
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

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, Failure& failure)
{
    if (width <= 0 || height <= 0 || !rgba)
    {
        failure = {FailureKind::WrongFormat, "the picture is empty"};
        return false;
    }
    std::vector<std::uint8_t> encoded;
    if (!stbi_write_png_to_func(AppendBytes, &encoded, width, height, 4, rgba, width * 4))
    {
        failure = {FailureKind::OutOfMemory, "the picture could not be encoded"};
        return false;
    }
    // Without O_NONBLOCK a named pipe would hold the program until some reader opened it.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        failure = {FailureKind::WriteFailed,
                   errno == ENXIO ? "it is not a regular file" : WriteErrorWords(errno)};
        return false;
    }
    // A device or a pipe is no picture file, and removing one after a failed write would be worse.
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        failure = {FailureKind::WriteFailed, "it is not a regular file"};
        return false;
    }
    if (ftruncate(descriptor, 0) != 0)
    {
        const int error = errno;
        close(descriptor);
        failure = {FailureKind::WriteFailed, WriteErrorWords(error)};
        return false;
    }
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
        failure = {FailureKind::WriteFailed, WriteErrorWords(error)};
        return false;
    }
    failure = {};
    return true;
}

} // namespace platform
