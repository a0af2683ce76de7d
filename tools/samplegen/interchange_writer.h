// This file contains the writers of a generated model in the two interchange formats the program
// also reads: glTF 2.0 (a .gltf file with its buffer in a .bin file beside it, frames as nodes with
// their matrices) and Wavefront OBJ with its MTL library (frames' transforms applied). Both formats
// are right-handed with counter-clockwise fronts and OBJ counts texture rows from the bottom, so
// z is turned around, corners are reversed and OBJ rows flipped on the way out. Writing is pure: it
// returns the files' bytes or an error text.
#pragma once

#include "xfile_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen
{

struct WrittenFile
{
    std::string name; // beside the model, e.g. "airplane.bin"
    std::vector<std::uint8_t> bytes;
};

// The .gltf file named `baseName` + ".gltf" first, then its buffer. False with a reason for a
// model that names a material it lacks.
bool WriteGltfModel(const Model& model, const std::string& baseName, std::vector<WrittenFile>& files,
                    std::string& error);

// The .obj file named `baseName` + ".obj" first, then its material library. Same contract.
bool WriteObjModel(const Model& model, const std::string& baseName, std::vector<WrittenFile>& files,
                   std::string& error);

} // namespace samplegen
