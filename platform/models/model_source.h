// This file contains how the readers of glTF and OBJ models reach their files: the whole-file read
// that every model, buffer and material file goes through (only regular files, opened so that a
// FIFO or a device cannot block, and no larger than a model file may be) and the folder of a model
// path.
#pragma once

#include "platform/mesh/model_bounds.h"
#include "platform/mesh/xmesh.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform
{

// Reads the whole file at `path` (UTF-8, '/' or '\' separators). False with a reason naming the
// path for nothing there, something that is not a regular file, an empty file, one larger than
// kMaxModelFileBytes (refused before a byte is read) and a read error; `failure`, when given, tells the kind.
// `bytes` is left empty on failure.
bool ReadModelSource(const std::string& path, std::vector<char>& bytes, std::string& reason,
                     XLoadFailure* failure = nullptr);

// The files a model names beside itself (buffers, material libraries), read by a name relative to
// the model's folder. A reader given none (an in-memory model) refuses every such name.
using ModelFileReader =
    std::function<bool(const std::string& name, std::vector<char>& bytes, std::string& reason)>;

// A reader of the files in `folder` (ending in '/' or empty for the current folder) through
// ReadModelSource.
ModelFileReader FolderFileReader(const std::string& folder);

// A reader of one model format: the model's bytes, the files it names, the mesh and the reason of a
// failure.
using ModelReader = bool (*)(std::span<const char> bytes, const ModelFileReader& files, XMesh& mesh,
                             std::string& reason);

// Reads the file at `path` and gives it to `reader`, with the files it names read from the file's
// folder. Same contract as LoadXMeshFile.
bool LoadModelWith(ModelReader reader, const std::string& path, XMesh& mesh, std::string& reason,
                   XLoadFailure* failure = nullptr);

// The part of `path` up to and including its last '/' or '\'; empty when it has none.
std::string ModelFolderOf(const std::string& path);

} // namespace platform
