// This file contains the probe that tells, before a file is handed to a loader, whether it exists,
// whether it is a regular file this user may read, and what its first bytes are. The probe opens
// without blocking (a FIFO or a device never stalls it) and never writes; a failed probe leaves
// nothing open.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

namespace platform
{
enum class FileProbe
{
    Readable,   // a regular file, opened for reading; its first bytes were read
    Missing,    // nothing at the path (or a folder on the way is missing)
    Unreadable, // something is there but it is not a regular file this user may read
};

struct FileProbeResult
{
    FileProbe state = FileProbe::Missing;
    std::size_t headBytes = 0; // bytes read into the head buffer (0 for an empty file)
    bool writable = false;     // a Readable file with a write bit that this user may open for writing
};

// Probes `path` and, when it is a readable regular file, reads up to head.size() of its first
// bytes into `head`.
FileProbeResult ProbeFile(const std::filesystem::path& path, std::span<char> head);
} // namespace platform
