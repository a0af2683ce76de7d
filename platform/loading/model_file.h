// This file contains the one place a model file is read into the merged mesh, whatever its format:
// .x files by the .x loader, glTF 2.0 (.gltf, .glb) and Wavefront OBJ (.obj) files by their readers,
// told apart by the file's name and, for glTF, by its first bytes. Every mesh comes out the same, so
// that what is built on it does not know the format.
#pragma once

#include "platform/mesh/model_bounds.h"
#include "platform/mesh/xmesh.h"

#include <string>
#include <string_view>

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

// Reads the model file at `path` (UTF-8) into `mesh` as LoadXMeshFile does, whatever its format;
// without `withAdjacency` the adjacency is left empty. Same contract as LoadXMeshFile.
bool LoadModelFile(const std::string& path, XMesh& mesh, std::string& reason, XLoadFailure* failure = nullptr,
                   bool withAdjacency = true);

// The name tools print for the kind of file a mesh was read from ("text", "glTF binary", "OBJ" ...).
const char* ModelSourceName(const XMesh& mesh);

} // namespace platform
