// This file contains the CPU form of a loaded model, the one every reader fills whatever the file's
// format: its meshes merged into one triangle list with its materials and effect instances. The
// device-side mesh (loading/d3dx_mesh.h) and the xinfo tool are made from it. Records only; a
// reader that fails leaves its mesh empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// The kind of value an effect default carries; the numbers are those of D3DXEFFECTDEFAULTTYPE.
enum class XEffectDefaultType : std::uint32_t
{
    String = 1, // bytes: the text and its terminating NUL
    Floats = 2, // bytes: 32-bit floats
    Dword = 3,  // bytes: one 32-bit value
};

struct XEffectDefault
{
    std::string name;
    XEffectDefaultType type = XEffectDefaultType::Dword;
    std::vector<std::uint8_t> bytes;
};

// An image held inside a model file (a glTF data URI or buffer view): the image file's bytes as the
// model holds them and the media type the model gives ("image/png", "image/jpeg"; empty when it
// gives none). Shared, not copied, by the copies of a mesh's materials.
struct XEmbeddedImage
{
    std::string mimeType;
    std::vector<std::uint8_t> bytes;
};

struct XMaterial
{
    float diffuse[4] = {1, 1, 1, 1}; // the file's face colour
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    bool hasTexture = false;
    std::string textureFilename;                           // as the file writes it, in the file's code page
    std::shared_ptr<const XEmbeddedImage> embeddedTexture; // the texture when the model holds it
    bool hasEffect = false;
    std::string effectFilename;
    std::vector<XEffectDefault> defaults;
};

// The kind of file a mesh was read from.
enum class XMeshSource : std::uint8_t
{
    XText,             // a .x file of text
    XBinary,           // a .x file of binary tokens
    XCompressedText,   // a .x file of MSZIP-compressed text
    XCompressedBinary, // a .x file of MSZIP-compressed binary tokens
    GltfText,          // a .gltf (JSON) file
    GltfBinary,        // a .glb file
    Obj,               // a Wavefront .obj file
};

struct XMesh
{
    XMeshSource source = XMeshSource::XText;
    bool hasNormals = false;
    bool hasTexCoords = false;
    bool hasColors = false;
    bool defaultMaterial = false;          // no Mesh had a material list: one white material was added
    std::vector<float> positions;          // 3 per vertex, frame transforms applied
    std::vector<float> normals;            // 3 per vertex when hasNormals
    std::vector<float> texCoords;          // 2 per vertex when hasTexCoords
    std::vector<std::uint32_t> colors;     // A8R8G8B8 per vertex when hasColors
    std::vector<std::uint32_t> indices;    // 3 per triangle, triangles ordered by attribute
    std::vector<std::uint32_t> attributes; // material of each triangle, ascending
    std::vector<std::uint32_t> adjacency;  // 3 per triangle: the neighbour across each edge, or 0xFFFFFFFF
    std::vector<XMaterial> materials;      // subset i is drawn with material i

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(positions.size() / 3); }
    std::uint32_t TriangleCount() const { return static_cast<std::uint32_t>(attributes.size()); }
};

} // namespace platform
