// This file contains the file probe declared in file_probe.h. It opens with O_NONBLOCK and checks
// the opened descriptor with fstat, so the answer is about the very file that was opened and
// nothing can swap it in between; the mode bits and access() decide whether it may be written.
#include "platform/core/file_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
FileProbeResult ProbeFile(const std::filesystem::path& path, std::span<char> head)
{
    FileProbeResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        result.state = (errno == ENOENT || errno == ENOTDIR) ? FileProbe::Missing : FileProbe::Unreadable;
        return result;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        result.state = FileProbe::Unreadable;
        return result;
    }
    std::size_t filled = 0;
    while (filled < head.size())
    {
        const ssize_t got = ::read(fd, head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ::close(fd);
            result.state = FileProbe::Unreadable;
            return result;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    result.state = FileProbe::Readable;
    result.headBytes = filled;
    // A file without any write bit is read-only by its owner's choice, even to a user (root) whom
    // the system would let write it.
    result.writable =
        (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
    return result;
}
} // namespace platform
