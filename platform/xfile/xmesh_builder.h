// This file contains the .x loader's entry points: the merged mesh built from a .x file's bytes,
// from a parsed document, or from the file at a path. Every Mesh at top level or inside Frames is
// taken, with the frames' transforms applied. A failed load returns false with its kind and reason
// and leaves the mesh empty.
#pragma once

#include "platform/core/failure.h"
#include "platform/mesh/xmesh.h"
#include "platform/xfile/xfile_document.h"

#include <span>
#include <string>

namespace platform
{

// Builds the merged mesh from the bytes of a .x file. A Mesh without a material list gets one
// default white material. Returns false and leaves `mesh` empty with the failure: WrongFormat
// without the "xof " signature, TooLarge beyond a bound of load_limits.h or the load's budget
// (core/load_budget.h: the file, its parsed values, the mesh reserved as they grow), OutOfMemory,
// and Damaged for a malformed file, a file without any Mesh, or one whose counts and indices do not
// fit its data.
bool LoadXMesh(std::span<const char> bytes, XMesh& mesh, Failure& failure);

// Builds the merged mesh from an already parsed document. Same contract as LoadXMesh.
bool BuildXMesh(const XDocument& document, XMesh& mesh, Failure& failure);

// Reads the file at `path` (UTF-8, '/' or '\' separators) and loads it as LoadXMesh does; without
// `withAdjacency` the adjacency is left empty (callers that do not use it save its time). A file
// that cannot be opened or read fails as OpenModelFile says (model_bounds.h), or Unreadable with a
// reason naming the path.
bool LoadXMeshFile(const std::string& path, XMesh& mesh, Failure& failure, bool withAdjacency = true);

} // namespace platform
