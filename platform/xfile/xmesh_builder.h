// This file contains the .x loader's entry points: the merged mesh built from a .x file's bytes,
// from a parsed document, or from the file at a path. Every Mesh at top level or inside Frames is
// taken, with the frames' transforms applied. A failed load returns false with a reason and leaves
// the mesh empty.
#pragma once

#include "platform/mesh/model_bounds.h"
#include "platform/mesh/xmesh.h"
#include "platform/xfile/xfile_document.h"

#include <span>
#include <string>

namespace platform
{

// Builds the merged mesh from the bytes of a .x file. A Mesh without a material list gets one
// default white material. Returns false with a reason and leaves `mesh` empty for a malformed file,
// a file without any Mesh, or one whose counts and indices do not fit its data.
bool LoadXMesh(std::span<const char> bytes, XMesh& mesh, std::string& reason);

// Builds the merged mesh from an already parsed document. Same contract as LoadXMesh.
bool BuildXMesh(const XDocument& document, XMesh& mesh, std::string& reason);

// Reads the file at `path` (UTF-8, '/' or '\' separators) and loads it as LoadXMesh does; without
// `withAdjacency` the adjacency is left empty (callers that do not use it save its time). A file
// that cannot be opened or read gives false with a reason naming the path; `failure`, when given,
// tells which kind of failure it was.
bool LoadXMeshFile(const std::string& path, XMesh& mesh, std::string& reason, XLoadFailure* failure = nullptr,
                   bool withAdjacency = true);

} // namespace platform
