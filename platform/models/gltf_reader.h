// This file contains the glTF 2.0 reader: a .gltf (JSON, with its buffers in .bin files or data
// URIs) or a .glb model read into the merged mesh the .x path makes. The default scene (else the
// first, else every root node) is drawn with its node transforms, in its rest pose; points and lines
// are left out. One subset per material the drawn primitives use, in the file's order, with a white
// one for primitives without a material: the base colour factor is its diffuse colour, the base
// colour texture's file its texture. Right-handed, Y-up coordinates become the program's left-handed
// ones (z turned around, corners reversed), so the model faces the viewer as in other viewers.
// A failed read gives its failure and leaves the mesh empty.
#pragma once

#include "platform/mesh/xmesh.h"
#include "platform/models/model_source.h"

#include <span>
#include <string>

namespace platform
{

// Reads the model in `bytes` (JSON or binary, told by its first bytes); the files it names are read
// through `files`. False with the failure: WrongFormat for bytes that are neither a JSON object nor
// a glTF binary, or JSON without a glTF asset version; the kind of the read of a file it needs;
// TooLarge for a model beyond the size limits (with the counts the file declares), JSON nested
// deeper than gltf_json_nesting.h allows (found before tinygltf parses it), what it holds beyond
// the load's budget (core/load_budget.h, reserved before it is taken) or a model beyond the steps
// of work a load may take (placements times primitives, vertices, corners, materials); Cancelled
// for a load stopped through its budget; OutOfMemory; and Damaged for a malformed model,
// Draco-compressed meshes, KTX2 images, another extension the file requires, a scene with no
// triangles and non-finite numbers.
bool LoadGltfMesh(std::span<const char> bytes, const ModelFileReader& files, XMesh& mesh, Failure& failure);

} // namespace platform
