// This file contains the file probe declared in file_probe.h, on the regular-file open that every
// loader uses, so the probe's answer is about the very file that was opened; the mode bits and
// access() decide whether it may be written.
#include "platform/core/file_probe.h"

#include "platform/core/regular_file.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
FileProbeResult ProbeFile(const std::filesystem::path& path, std::span<char> head)
{
    FileProbeResult result;
    RegularFile file;
    std::string reason;
    bool missing = false;
    if (!OpenRegularFile(path.string(), file, reason, &missing))
    {
        result.state = missing ? FileProbe::Missing : FileProbe::Unreadable;
        return result;
    }
    std::size_t filled = 0;
    while (filled < head.size())
    {
        const ssize_t got = ::read(file.Descriptor(), head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            result.state = FileProbe::Unreadable;
            return result;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    struct stat info
    {
    };
    // A file without any write bit is read-only by its owner's choice, even to a user (root) whom
    // the system would let write it.
    result.writable = ::fstat(file.Descriptor(), &info) == 0 &&
                      (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                      ::access(path.c_str(), W_OK) == 0;
    result.state = FileProbe::Readable;
    result.headBytes = filled;
    return result;
}
} // namespace platform
