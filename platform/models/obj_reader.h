// This file contains the Wavefront OBJ reader: an .obj model with its MTL material libraries read
// into the merged mesh the .x path makes. Polygons, concave ones included, are split into
// triangles; points and lines are left out. One subset per material the faces use, in the order of
// the material libraries, with a white one for faces without a material: Kd (with d) is its diffuse
// colour, map_Kd its texture, named from the model's folder (a library in another folder names its
// textures from its own). Right-handed, Y-up coordinates become the program's left-handed ones (z
// turned around, corners reversed) and texture rows run from the top. A failed read gives its failure
// and leaves the mesh empty.
#pragma once

#include "platform/mesh/xmesh.h"
#include "platform/models/model_source.h"

#include <span>
#include <string>

namespace platform
{

// Reads the model in `bytes`; material libraries are read through `files`. False with the failure:
// WrongFormat for bytes that name no vertex, TooLarge for a model beyond the size limits (with the
// counts the file holds), beyond the load's memory budget (core/load_budget.h) or beyond the steps
// of work a load may take (lines, corners, materials, material libraries read), Cancelled for a
// load stopped through its budget, OutOfMemory, and Damaged for a model without faces (or with
// only points and lines), faces naming vertices the file does not have, non-finite numbers, and
// numbers of the model or a library beyond what obj_number_check.h takes (with their line). A
// material library that cannot be read leaves its faces white; polygons beyond the time ear
// clipping may take are split as fans.
bool LoadObjMesh(std::span<const char> bytes, const ModelFileReader& files, XMesh& mesh, Failure& failure);

// Reads the model file at `path` as LoadModelWith(LoadObjMesh, ...) does (model_source.h), the
// file mapped instead of copied and its pages handed back as they are read. False with the
// failure of the file's opening (OpenModelFile), Unreadable when it cannot be mapped, or the
// reader's; `mesh` is then empty.
bool LoadObjMeshFile(const std::string& path, XMesh& mesh, Failure& failure);

} // namespace platform
