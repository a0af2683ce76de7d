// This file contains the non-blocking open of regular_file.h. The path is opened with O_NONBLOCK,
// so that opening a named pipe without a writer or a device that waits for a carrier returns at
// once; fstat on the descriptor then tells what was opened, and anything but a regular file is
// closed again. Reading a regular file never blocks, so the flag is dropped before it is handed on.
#include "platform/core/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

} // namespace

RegularFile::~RegularFile()
{
    Close();
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_)
{
    other.fd_ = -1;
    other.size_ = 0;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other)
    {
        Close();
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
        other.size_ = 0;
    }
    return *this;
}

void RegularFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool OpenRegularFile(const std::string& path, RegularFile& file, std::string& reason, bool* missing)
{
    file.Close();
    if (missing)
        *missing = false;
    if (path.empty())
    {
        reason = "no file named";
        if (missing)
            *missing = true;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        const int error = errno;
        if (missing)
            *missing = error == ENOENT || error == ENOTDIR;
        // A socket cannot be opened at all; say what it is rather than "no such device".
        struct stat info
        {
        };
        if (error == ENXIO && ::stat(path.c_str(), &info) == 0)
            reason = "'" + path + "' is " + KindOf(info.st_mode) + ", not a regular file";
        else
            reason = "cannot open '" + path + "': " + std::strerror(error);
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
    {
        reason = "cannot read '" + path + "': " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        reason = "'" + path + "' is " + KindOf(info.st_mode) + ", not a regular file";
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.fd_ = fd;
    file.size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool CheckRegularFile(const std::string& path, std::string& reason, std::uint64_t* size, bool* missing)
{
    RegularFile file;
    if (!OpenRegularFile(path, file, reason, missing))
        return false;
    if (size)
        *size = file.Size();
    return true;
}

} // namespace platform
