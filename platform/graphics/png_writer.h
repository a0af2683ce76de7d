// This file contains the writing of a picture as a PNG file: RGBA bytes encoded with
// stb_image_write and written to the path given, replacing what was there. A failed write says
// why (a folder in the way, no permission, a full disk) and leaves no file of its own behind, but
// an existing file it was to replace may be cut short.
#pragma once

#include "platform/core/failure.h"

#include <cstdint>
#include <string>

namespace platform
{

// Writes the `width` by `height` picture of R, G, B, A bytes (rows from the top, no padding) as a
// PNG at `path` (UTF-8). False with a WriteFailed failure naming the cause when the file cannot be
// made or written whole or `path` names something other than a regular file (left untouched), or with
// WrongFormat for an empty size or no pixels; nothing is written then.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, Failure& failure);

} // namespace platform
