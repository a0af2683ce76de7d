// This file contains the writing of an RGBA picture to a PNG file, the one way the program keeps
// a picture it drew. A failed write says why in the caller's Failure and leaves no file, or the
// part of one that the disk took before it refused, at the path.
#pragma once

#include "platform/core/failure.h"

#include <cstdint>
#include <string>

namespace platform
{

// Writes `rgba` (width x height pixels of 4 bytes, rows top first, no padding) to `path` (UTF-8)
// as an 8-bit RGBA PNG, replacing a file there. True when written; false with `failure` set
// (WrongFormat for a size below 1 or without pixels, OutOfMemory when it cannot be encoded,
// WriteFailed when the file cannot be created or written, with the system's words, or when the path
// names something other than a regular file, which is left as it was).
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, Failure& failure);

} // namespace platform
