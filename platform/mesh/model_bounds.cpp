// This file contains the opening of a model file within its bounds, the memory check of a mesh's
// counts and the debug output's word on mended numbers.
#include "platform/mesh/model_bounds.h"

#include "platform/core/bound_failure.h"
#include "platform/core/debug_output.h"
#include "platform/core/load_limits.h"
#include "platform/core/regular_file.h"

#include <algorithm>

namespace platform
{

bool OpenModelFile(const std::string& path, RegularFile& file, Failure& failure)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    bool missing = false;
    std::string reason;
    if (!OpenRegularFile(native, file, reason, &missing))
        failure = {missing ? FailureKind::NotFound : FailureKind::Unreadable, std::move(reason)};
    else if (file.Size() == 0)
        // No reader takes a file without a byte: it is a model file of no format.
        failure = {FailureKind::WrongFormat, "the file is empty: " + path};
    else if (file.Size() > kMaxModelFileBytes)
        // Refused before a byte is read, so a huge or sparse file costs nothing.
        failure = TooLargeFailure(file.Size(), "bytes", kMaxModelFileBytes);
    else
        return true;
    file.Close();
    return false;
}

bool CheckModelSize(std::uint64_t vertices, std::uint64_t triangles, Failure& failure)
{
    if (vertices > kMaxModelVertices)
        failure = TooLargeFailure(vertices, "vertices", kMaxModelVertices);
    else if (triangles > kMaxModelTriangles)
        failure = TooLargeFailure(triangles, "triangles", kMaxModelTriangles);
    else if (const std::uint64_t bytes = vertices * kModelBytesPerVertex + triangles * kModelBytesPerTriangle;
             bytes > kMaxModelLoadBytes)
        // The counts within the device's limits cannot make the sum wrap.
        failure = TooLargeFailure(bytes,
                                  "bytes for the arrays of " + WithSeparators(vertices) + " vertices and " +
                                      WithSeparators(triangles) + " triangles",
                                  kMaxModelLoadBytes);
    else
        return true;
    return false;
}

void TellMendedNumbers(std::string_view reader, std::uint64_t normals, std::uint64_t texCoords)
{
    if (normals == 0 && texCoords == 0)
        return;
    const auto counted = [](std::uint64_t count, const char* one, const char* many)
    { return WithSeparators(count) + " " + (count == 1 ? one : many); };
    const std::string text = std::string(reader) + ": mended " + counted(normals, "normal", "normals") +
                             " (computed from the faces) and " +
                             counted(texCoords, "texture coordinate", "texture coordinates") +
                             " (set to 0) that were not finite numbers\n";
    OutputDebugStringA(text.c_str());
}

} // namespace platform
