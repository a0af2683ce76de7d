// This file contains the description of one model as the generator writes it (frames, meshes,
// materials with textures and effect defaults) and the writer that turns it into the bytes of a .x
// file in text, binary or MSZIP-compressed form. Writing is pure: it returns the bytes or an error
// text and never leaves a file behind.
#pragma once

#include "geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace samplegen
{

struct EffectDefault
{
    enum class Kind : std::uint8_t
    {
        String,
        Dword,
        Floats,
    };
    Kind kind = Kind::String;
    std::string parameter;
    std::string text;          // for Kind::String
    std::uint32_t dword = 0;   // for Kind::Dword
    std::vector<float> floats; // for Kind::Floats
};

struct Material
{
    std::string name;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float power = 20.0f;
    float specular[3] = {0.5f, 0.5f, 0.5f};
    float emissive[3] = {0.0f, 0.0f, 0.0f};
    std::string texture;    // empty: no TextureFilename
    std::string effectFile; // empty: no EffectInstance
    std::vector<EffectDefault> effectDefaults;
};

struct Mesh
{
    std::string name;
    MeshPart part;
    bool writeNormals = true;
    bool writeTextureCoords = true;
};

struct Frame
{
    std::string name;
    Mat4 transform;
    std::vector<Mesh> meshes;
    std::vector<Frame> children;
};

struct Model
{
    std::vector<Material> materials;
    // Materials written once at the top of the file and named from each mesh's material list,
    // instead of inline in every list that uses them.
    bool sharedMaterials = false;
    Frame root;
};

enum class Encoding : std::uint8_t
{
    Text,
    Binary,
    CompressedText,
    CompressedBinary,
};

// The 16-byte header for an encoding, e.g. "xof 0303txt 0032".
std::string XHeader(Encoding encoding);

// Writes the model with the declarations of every template it uses. Returns false with a reason,
// leaving bytes empty, when the model cannot be written (a face using a material the model lacks,
// a mesh without faces, a name that is not an identifier).
bool WriteXFile(const Model& model, Encoding encoding, std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace samplegen
