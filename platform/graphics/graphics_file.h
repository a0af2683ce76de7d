// This file contains the reading of a whole file that the texture and effect loaders share: a
// UTF-16 path (either separator) read into memory, with an upper bound on the size so that a huge
// or endless file cannot exhaust memory. Only a regular file is read, and a named pipe or a device
// never makes it wait. A failure returns its code with a reason and leaves the output empty.
#pragma once

#include "platform/core/load_limits.h"
#include "platform/core/win_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

constexpr std::size_t kMaxGraphicsFileBytes = static_cast<std::size_t>(kMaxImageFileBytes);

// The UTF-8 path the file system reads for a UTF-16 path with '\' or '/' separators.
std::string GraphicsFilePath(LPCWSTR path);

// S_OK; E_POINTER for a null path; D3DERR_NOTFOUND for a missing, unreadable or non-regular file;
// E_OUTOFMEMORY for a file larger than maxBytes or memory that runs out. On failure `reason`, when
// given, says why, naming the path.
HRESULT ReadGraphicsFile(LPCWSTR path, std::vector<std::uint8_t>* bytes,
                         std::size_t maxBytes = kMaxGraphicsFileBytes, std::string* reason = nullptr);

} // namespace platform
