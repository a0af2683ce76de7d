// This file contains the bounds of core/load_limits.h that every reader of a model applies alike:
// the model file opened for reading (a regular file, neither empty nor larger than the largest model
// file, refused before a byte is read) and the check of a mesh's vertex and triangle counts. A
// refusal gives a reason and leaves nothing open.
#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// Why a model file could not be loaded.
enum class XLoadFailure : std::uint8_t
{
    None,
    NotFound,    // nothing at the path
    Unreadable,  // a folder, a named pipe, a device, a socket, or a read error
    Invalid,     // the bytes are not a mesh this loader can read
    OutOfMemory, // a mesh too large for the memory at hand
    TooLarge,    // a file larger than the largest model file read (load_limits.h)
};

class RegularFile;

// Opens the model file at `path` (UTF-8, either separator) for reading: a regular file, neither
// empty nor larger than the largest model file, refused before a byte is read. Returns None with
// `file` open, or why it cannot be read with the reason in `reason`.
XLoadFailure OpenModelFile(const std::string& path, RegularFile& file, std::string& reason);

// False with a reason naming the counts when a mesh of `vertices` and `triangles` is beyond
// kMaxModelVertices or kMaxModelTriangles.
bool CheckModelSize(std::uint64_t vertices, std::uint64_t triangles, std::string& reason);

} // namespace platform
