// This file contains the opening of a model file within its bounds and the size check of a mesh.
#include "platform/mesh/model_bounds.h"

#include "platform/core/load_limits.h"
#include "platform/core/regular_file.h"

#include <algorithm>

namespace platform
{

XLoadFailure OpenModelFile(const std::string& path, RegularFile& file, std::string& reason)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    bool missing = false;
    if (!OpenRegularFile(native, file, reason, &missing))
        return missing ? XLoadFailure::NotFound : XLoadFailure::Unreadable;
    if (file.Size() == 0)
    {
        reason = "the file is empty: " + path;
        return XLoadFailure::Invalid;
    }
    if (file.Size() > kMaxModelFileBytes)
    {
        // Refused before a byte is read, so a huge or sparse file costs nothing.
        reason = path + " holds " + std::to_string(file.Size()) + " bytes; the largest model file read is " +
                 std::to_string(kMaxModelFileBytes) + " bytes";
        return XLoadFailure::TooLarge;
    }
    return XLoadFailure::None;
}

bool CheckModelSize(std::uint64_t vertices, std::uint64_t triangles, std::string& reason)
{
    if (vertices > kMaxModelVertices)
        reason = "the model holds " + std::to_string(vertices) + " vertices; the largest model loaded has " +
                 std::to_string(kMaxModelVertices);
    else if (triangles > kMaxModelTriangles)
        reason = "the model holds " + std::to_string(triangles) +
                 " triangles; the largest model loaded has " + std::to_string(kMaxModelTriangles);
    else
        return true;
    return false;
}

} // namespace platform
