// This file contains the one place a model file is read into the merged mesh, whatever its format:
// .x files by the .x loader, glTF 2.0 (.gltf, .glb) and Wavefront OBJ (.obj) files by their readers,
// told apart by the file's name and, for glTF, by its first bytes. Every mesh comes out the same, so
// that what is built on it does not know the format; a failure comes out with its kind, the format
// and the reason, so that the user can be told why in the words of the file's format.
#pragma once

#include "platform/core/failure.h"
#include "platform/mesh/xmesh.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class ModelFileFormat : std::uint8_t
{
    X,
    Gltf, // .gltf or .glb
    Obj,
};

// The format a model file's name says (letter case ignored); .x for every name that is not .gltf,
// .glb or .obj, so that the .x loader tells what is wrong with any other file.
ModelFileFormat ModelFileFormatOf(std::string_view path);

// True for the names of the model files the program reads: .x, .gltf, .glb and .obj (letter case
// ignored).
bool IsModelFileName(std::string_view path);

// The model files (IsModelFileName) directly inside `folder`, folders in it not entered, in the
// order of their file names. False, with `models` empty and the system's words in `failure`
// (Unreadable), when the folder cannot be read.
bool ModelFilesInFolder(const std::string& folder, std::vector<std::string>& models, Failure& failure);

// Why a model file did not load: the kind and reason its reader found, and the format its name says.
struct ModelLoadFailure
{
    FailureKind kind = FailureKind::None;
    ModelFileFormat format = ModelFileFormat::X;
    std::string reason; // the few words of why; empty after a load that succeeded

    explicit operator bool() const { return kind != FailureKind::None; }
    bool operator==(const ModelLoadFailure&) const = default;
};

// Reads the model file at `path` (UTF-8) into `mesh` as LoadXMeshFile does, whatever its format;
// without `withAdjacency` the adjacency is left empty. False with `mesh` empty and the failure as
// the format's reader gives it (xfile/xmesh_builder.h, models/gltf_reader.h, models/obj_reader.h),
// the format added. The load spends the thread's current budget (core/load_budget.h), or a budget
// of its own with the bounds of load_limits.h: TooLarge "too much work: ..." past its steps,
// Cancelled once it is stopped.
bool LoadModelFile(const std::string& path, XMesh& mesh, ModelLoadFailure& failure,
                   bool withAdjacency = true);

// The name tools print for the kind of file a mesh was read from ("text", "glTF binary", "OBJ" ...).
const char* ModelSourceName(const XMesh& mesh);

} // namespace platform
