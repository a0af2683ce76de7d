// This file contains the CPU form of a mesh loaded from a .x file: every Mesh of the file merged into
// one triangle list with its materials and effect instances, and LoadXMesh, which builds it. The
// device-side mesh (d3dx_mesh.h) and the xinfo tool are made from it. A failed load returns false
// with a reason and leaves the mesh empty.
#pragma once

#include "platform/xfile/xfile_document.h"

#include <cstdint>
#include <memory>
#include <span>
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
    XFile,      // a .x file, in `encoding`
    GltfText,   // a .gltf (JSON) file
    GltfBinary, // a .glb file
    Obj,        // a Wavefront .obj file
};

struct XMesh
{
    XMeshSource source = XMeshSource::XFile;
    XEncoding encoding = XEncoding::Text;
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
    std::vector<std::uint32_t> adjacency;  // 3 per triangle: the neighbour across each edge, or kXNone
    std::vector<XMaterial> materials;      // subset i is drawn with material i

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(positions.size() / 3); }
    std::uint32_t TriangleCount() const { return static_cast<std::uint32_t>(attributes.size()); }
};

// Builds the merged mesh from the bytes of a .x file. Every Mesh at top level or inside Frames is
// taken, with the frames' transforms applied; a Mesh without a material list gets one default white
// material. Returns false with a reason and leaves `mesh` empty for a malformed file, a file without
// any Mesh, or one whose counts and indices do not fit its data.
bool LoadXMesh(std::span<const char> bytes, XMesh& mesh, std::string& reason);

// Builds the merged mesh from an already parsed document. Same contract as LoadXMesh.
bool BuildXMesh(const XDocument& document, XMesh& mesh, std::string& reason);

// Why LoadXMeshFile failed.
enum class XLoadFailure : std::uint8_t
{
    None,
    NotFound,    // nothing at the path
    Unreadable,  // a folder, a named pipe, a device, a socket, or a read error
    Invalid,     // the bytes are not a mesh this loader can read
    OutOfMemory, // a mesh too large for the memory at hand
    TooLarge,    // a file larger than the largest model file read (load_limits.h)
};

class RegularFile;

// Opens the model file at `path` (UTF-8, either separator) for reading: a regular file, neither
// empty nor larger than the largest model file, refused before a byte is read. Returns None with
// `file` open, or why it cannot be read with the reason in `reason`.
XLoadFailure OpenModelFile(const std::string& path, RegularFile& file, std::string& reason);

// Reads the file at `path` (UTF-8, '/' or '\' separators) and loads it as LoadXMesh does; without
// `withAdjacency` the adjacency is left empty (callers that do not use it save its time). A file
// that cannot be opened or read gives false with a reason naming the path; `failure`, when given,
// tells which kind of failure it was.
bool LoadXMeshFile(const std::string& path, XMesh& mesh, std::string& reason, XLoadFailure* failure = nullptr,
                   bool withAdjacency = true);

} // namespace platform
