// This file contains the writers of the glTF and OBJ test models.
#include "tests/support/model_fixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace test
{
namespace
{

// Copies the value's bytes in the machine's own order. The glTF and GLB data built from it must be
// little-endian, so this relies on a little-endian host, and T has to be a plain number type.
template <class T> void Append(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Four corners per face, counter-clockwise seen from outside as glTF wants them.
struct BoxGeometry
{
    std::vector<float> positions, normals, texCoords;
    std::vector<std::uint16_t> indices;
};

// Gives each face four vertices of its own, because a corner shared by three faces needs a
// different normal and texture coordinate on each. That makes 24 vertices and 36 indices, the
// counts BoxParts writes into its accessors.
BoxGeometry MakeBox(const float size[3])
{
    BoxGeometry box;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            const float sign = side ? 1.0f : -1.0f;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // (u, v, axis) is right-handed, so u x v points along +axis; swapped on the minus side.
            const int first = side ? u : v, second = side ? v : u;
            // Taken before the face's corners are appended, so it is the index of the first of
            // them: 0, 4, 8 and so on up to 20.
            const auto base = static_cast<std::uint16_t>(box.positions.size() / 3);
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners)
            {
                float p[3];
                // The box starts at the origin instead of being centred on it: the minus side lies
                // at 0 and the plus side at the full size.
                p[axis] = side ? size[axis] : 0.0f;
                p[first] = c[0] * size[first];
                p[second] = c[1] * size[second];
                box.positions.insert(box.positions.end(), p, p + 3);
                float n[3] = {0, 0, 0};
                n[axis] = sign;
                box.normals.insert(box.normals.end(), n, n + 3);
                box.texCoords.insert(box.texCoords.end(), {c[0], c[1]});
            }
            // Both triangles share the diagonal from corner 0 to corner 2 and keep the winding of
            // the corner order.
            for (int i : {0, 1, 2, 0, 2, 3})
                box.indices.push_back(static_cast<std::uint16_t>(base + i));
        }
    return box;
}

// The order of the four blocks and their tight packing must match the byte offsets in BoxParts: 24
// x 12 = 288 bytes of positions, 288 of normals, 24 x 8 = 192 of texture coordinates and 36 x 2 =
// 72 of indices, 840 in all.
std::string BufferOf(const BoxGeometry& box)
{
    std::string out;
    for (float f : box.positions)
        Append(out, f);
    for (float f : box.normals)
        Append(out, f);
    for (float f : box.texCoords)
        Append(out, f);
    for (std::uint16_t i : box.indices)
        Append(out, i);
    return out;
}

// The JSON of the box's accessors, views and mesh; `buffer` is the buffer object's JSON.
// `extraView`, when given, is the JSON of a fifth buffer view.
std::string BoxParts(const std::string& buffer, const std::string& image, const float size[3],
                     bool normals = true, const std::string& extraView = {})
{
    // glTF requires the bounds of the POSITION accessor. The minimum can be a fixed zero because
    // MakeBox starts each box at the origin.
    const std::string max =
        std::to_string(size[0]) + "," + std::to_string(size[1]) + "," + std::to_string(size[2]);
    // The text has no outer braces and no trailing comma, so that each caller can wrap it and add
    // its own nodes and scenes. Without normals only the NORMAL attribute is dropped; its view and
    // accessor stay, which keeps the numbers of the later ones and the layout of the buffer
    // unchanged.
    return R"("asset": {"version": "2.0"},
  "buffers": [)" +
           buffer + R"(],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 288},
    {"buffer": 0, "byteOffset": 288, "byteLength": 288},
    {"buffer": 0, "byteOffset": 576, "byteLength": 192},
    {"buffer": 0, "byteOffset": 768, "byteLength": 72})" +
           (extraView.empty() ? "" : ",\n    " + extraView) + R"(],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 24, "type": "VEC3", "min": [0,0,0], "max": [)" +
           max + R"(]},
    {"bufferView": 1, "componentType": 5126, "count": 24, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 24, "type": "VEC2"},
    {"bufferView": 3, "componentType": 5123, "count": 36, "type": "SCALAR"}],
  "images": [)" +
           image + R"(],
  "textures": [{"source": 0}],
  "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
                                          "baseColorFactor": [0.5, 0.25, 1.0, 1.0]}}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, )" +
           (normals ? R"("NORMAL": 1, )" : "") + R"("TEXCOORD_0": 2},
                              "indices": 3, "material": 0}]}])";
}

// Appends instead of assigning, so the image comes out whole however many pieces the PNG writer
// delivers. The context must point to the receiving std::string.
void WritePngBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

std::string BoxBuffer()
{
    return BufferOf(MakeBox(kBoxSize));
}

// The length is fixed at 840, so whatever the buffer URI leads to must hold the bytes of
// BoxBuffer. This only makes text; the buffer and image files are for the caller to write.
std::string BoxGltf(const std::string& bufferUri, const std::string& imageUri, bool normals)
{
    return "{\n  " +
           BoxParts(R"({"uri": ")" + bufferUri + R"(", "byteLength": 840})",
                    R"({"uri": ")" + imageUri + R"("})", kBoxSize, normals) +
           R"(,
  "nodes": [{"mesh": 0}],
  "scenes": [{"nodes": [0]}],
  "scene": 0
}
)";
}

std::string BoxGlb(const std::string& embeddedPng, bool normals)
{
    std::string bin = BoxBuffer();
    std::string image = R"({"uri": "box.png"})", imageView;
    if (!embeddedPng.empty())
    {
        image = R"({"bufferView": 4, "mimeType": "image/png"})";
        // The image's view starts where the box data ends, at 840, and its length is that of the
        // PNG without padding. Both are therefore taken before the image and the zero bytes are
        // appended.
        imageView = R"({"buffer": 0, "byteOffset": )" + std::to_string(bin.size()) + R"(, "byteLength": )" +
                    std::to_string(embeddedPng.size()) + "}";
        bin += embeddedPng;
        while (bin.size() % 4)
            bin += '\0';
    }
    // Built after the padding, because the buffer's byteLength is the final size of the binary
    // chunk.
    std::string json = "{" +
                       BoxParts(R"({"byteLength": )" + std::to_string(bin.size()) + "}", image, kBoxSize,
                                normals, imageView) +
                       R"(, "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}], "scene": 0})";
    // GLB chunks must end on a 4-byte boundary. JSON is padded with spaces, which a parser skips,
    // and the binary chunk with zeros.
    while (json.size() % 4)
        json += ' ';
    std::string out = "glTF";
    Append(out, std::uint32_t{2});
    // The total covers the 12-byte file header, and for each of the two chunks an 8-byte header
    // and its padded data.
    Append(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    Append(out, static_cast<std::uint32_t>(json.size()));
    out += "JSON";
    out += json;
    Append(out, static_cast<std::uint32_t>(bin.size()));
    // The explicit length keeps the closing NUL of the four-byte chunk type; a plain literal would
    // stop at three bytes and shift all that follows.
    out += std::string("BIN\0", 4);
    out += bin;
    return out;
}

// Base64 turns three bytes into four digits, and '=' fills the places of missing bytes in the last
// group. The single byte "M" (0x4D) gives the digits 19 and 16 and so "TQ==". Empty input leaves
// just the prefix.
std::string DataUri(const std::string& bytes, const std::string& mimeType)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:" + mimeType + ";base64,";
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and
        // spoil the other bits of the chunk.
        std::uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            chunk |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(chunk >> 18) & 63];
        out += kDigits[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
    }
    return out;
}

std::string SmallPng()
{
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string out;
    // The last argument is the row stride: 2 pixels of 4 bytes. The rows read red, green and then
    // blue, white, so a flipped or channel-swapped image can be told apart.
    stbi_write_png_to_func(WritePngBytes, &out, 2, 2, 4, pixels, 8);
    return out;
}

std::string OneColourPng(unsigned char r, unsigned char g, unsigned char b)
{
    const unsigned char pixels[] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    std::string out;
    stbi_write_png_to_func(WritePngBytes, &out, 2, 2, 4, pixels, 8);
    return out;
}

std::string NodeHierarchyGltf()
{
    const float unit[3] = {1, 1, 1};
    const std::string buffer = R"({"uri": ")" + DataUri(BufferOf(MakeBox(unit))) + R"(", "byteLength": 840})";
    // In the file's space the default scene puts the scaled box at x 10..12, y and z 0..2. The
    // mirrored one covers x -1..0, and its negative determinant reverses the windings. The last is
    // turned 90 degrees about z and then moved, which gives x -1..0, y 5..6.
    return "{" + BoxParts(buffer, R"({"uri": "box.png"})", unit) + R"(,
  "nodes": [
    {"translation": [10, 0, 0], "children": [1]},
    {"scale": [2, 2, 2], "mesh": 0},
    {"matrix": [-1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], "mesh": 0},
    {"rotation": [0, 0, 0.70710678, 0.70710678], "translation": [0, 5, 0], "mesh": 0}],
  "scenes": [{"nodes": [2]}, {"nodes": [0, 2, 3]}],
  "scene": 1
})";
}

// The hexagon is an L of area 3 whose inner corner is its second vertex, and the square covers x
// 3..4, y 0..1. The hexagon's corners name a position and a normal, the square's a position and a
// texture coordinate, so both short forms are read. The closing line element has no area and adds
// no triangle.
std::string TwoMaterialObj(const std::string& mtllib)
{
    // The hexagon starts at a corner that cannot see every other one, so a fan from it would
    // leave the polygon.
    return "# two materials\nmtllib " + mtllib + R"(
v 2 1 0
v 1 1 0
v 1 2 0
v 0 2 0
v 0 0 0
v 2 0 0
v 3 0 0
v 4 0 0
v 4 1 0
v 3 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl red
f 1//1 2//1 3//1 4//1 5//1 6//1
usemtl wood
f 7/1 8/2 9/3 10/4
l 1 2
)";
}

// The names must match the usemtl lines of TwoMaterialObj. Only "wood" sets an opacity and a
// texture, so "red" shows what a reader does when they are absent.
std::string TwoMaterialMtl()
{
    return R"(newmtl red
Kd 1 0 0
newmtl wood
Kd 0.5 0.5 0.5
d 0.75
map_Kd wood.png
)";
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bounds BoundsOf(const platform::XMesh& mesh)
{
    Bounds b;
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
        for (int i = 0; i < 3; ++i)
        {
            const float p = mesh.positions[std::size_t{v} * 3 + i];
            // The first vertex sets both ends, so a mesh away from the origin is not stretched to
            // include 0. A mesh without vertices keeps all bounds at zero.
            b.lo[i] = v == 0 ? p : std::min(b.lo[i], p);
            b.hi[i] = v == 0 ? p : std::max(b.hi[i], p);
        }
    return b;
}

std::uint32_t OutwardTriangles(const platform::XMesh& mesh, std::uint32_t first, std::uint32_t count)
{
    const auto at = [&](std::uint32_t corner)
    { return &mesh.positions[std::size_t{mesh.indices[corner]} * 3]; };
    // Averages over triangle corners, so a vertex used by several triangles counts several times.
    // With a count of 0 neither loop runs and the result is 0.
    double centre[3] = {0, 0, 0};
    for (std::uint32_t c = first * 3; c < (first + count) * 3; ++c)
        for (int i = 0; i < 3; ++i)
            centre[i] += at(c)[i] / (count * 3.0);
    std::uint32_t outward = 0;
    for (std::uint32_t t = first; t < first + count; ++t)
    {
        const float *a = at(t * 3), *b = at(t * 3 + 1), *c = at(t * 3 + 2);
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // In a left-handed space this cross product points to the side from which the corners run
        // clockwise, which is the front.
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        double dot = 0;
        for (int i = 0; i < 3; ++i)
            dot += n[i] * ((a[i] + b[i] + c[i]) / 3.0 - centre[i]);
        // Triangles with no area, or lying in a plane through the centre, give 0 and are not
        // counted. A flat mesh therefore scores about nothing, and the test suits shapes whose
        // faces all look away from their middle, such as a box.
        outward += dot > 0;
    }
    return outward;
}

// The process id keeps test programs running side by side apart. Asking twice for one name in the
// same process empties the folder the first call returned.
std::filesystem::path FreshFolder(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("viveruzi-models-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace test
