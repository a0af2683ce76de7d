// This file contains the bounds of core/load_limits.h that every reader of a model applies alike:
// the model file opened for reading (a regular file, neither empty nor larger than the largest model
// file, refused before a byte is read), the check of the memory a mesh's counts need, and the
// word the debug output gives of numbers that were mended instead of refused; the one form a
// refused bound's reason takes comes with it from core. A refusal gives its kind and reason and
// leaves nothing open.
#pragma once

#include "platform/core/bound_failure.h" // TooLargeFailure, which every reader refusing a bound gives
#include "platform/core/failure.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

class RegularFile;

// Opens the model file at `path` (UTF-8, either separator) for reading. True with `file` open;
// false with `file` closed and the failure: NotFound for nothing at the path, Unreadable for a
// folder, a pipe, a device, a socket or a file without permission, WrongFormat for an empty file,
// TooLarge for one beyond kMaxModelFileBytes, refused before a byte is read.
bool OpenModelFile(const std::string& path, RegularFile& file, Failure& failure);

// False with a TooLarge failure when the merged arrays of a mesh of `vertices` and `triangles`
// (kModelBytesPerVertex and kModelBytesPerTriangle each) would take more than kMaxModelLoadBytes,
// or the counts are beyond what the device draws (kMaxModelVertices, kMaxModelTriangles); `failure`
// is left alone otherwise. Either count may be 0, to judge the other alone.
bool CheckModelSize(std::uint64_t vertices, std::uint64_t triangles, Failure& failure);

// Old exporters wrote NaN and infinities for the normals and texture coordinates of degenerate
// faces; such normals are computed from the faces and such coordinates become 0. This tells the
// debug output how many of each `reader` mended, and nothing when there were none.
void TellMendedNumbers(std::string_view reader, std::uint64_t normals, std::uint64_t texCoords);

} // namespace platform
