// This file contains the grid generator of the glTF benchmark. The JSON is written by hand, as small
// as exporters write it; the binary data is little-endian floats and 32-bit indices, each view
// aligned to four bytes.
#include "bench/models/gltf_generator.h"

#include "bench/support/grid_surface.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace bench
{
namespace
{

// Adds to the surface what glTF also needs. `corners` is the number of indices, three per
// triangle, and `normals` runs parallel to the positions, three floats per vertex.
struct Grid : GridSurface
{
    std::uint32_t vertices = 0, corners = 0;
    std::vector<float> normals;
};

Grid MakeGrid(std::uint32_t side)
{
    Grid g;
    // Assigns only the base part, leaving the members added by Grid to be filled in below.
    static_cast<GridSurface&>(g) = MakeGridSurface(side);
    for (std::size_t i = 0; i < g.positions.size(); i += 3)
    {
        // Tilted a little with the height, so that the normals are not all alike.
        const float h = g.positions[i + 1];
        // The y part is 1 before scaling, so the length is at least 1 and the division cannot
        // fail. A height of 0.1 gives (-0.03, 1, 0.02) with a length of about 1.00065.
        const float nx = -0.3f * h, nz = 0.2f * h, length = std::sqrt(nx * nx + 1 + nz * nz);
        g.normals.insert(g.normals.end(), {nx / length, 1 / length, nz / length});
    }
    g.vertices = side * side;
    g.corners = static_cast<std::uint32_t>(g.triangles.size());
    return g;
}

void Append(std::string& out, const void* data, std::size_t size)
{
    out.append(static_cast<const char*>(data), size);
}

// The binary buffer and its views' JSON, separate views or one interleaved vertex view.
std::string BufferAndViews(const Grid& g, bool interleaved, std::string& views)
{
    // Both layouts spend 32 bytes per vertex (12 + 12 + 8), so the indices start at `v * 32` in
    // either. For 4 vertices, separate views put positions at 0, normals at 48, uvs at 96 and
    // indices at 128.
    std::string data;
    const std::size_t v = g.vertices;
    if (interleaved)
    {
        for (std::size_t i = 0; i < v; ++i)
        {
            Append(data, &g.positions[i * 3], 12);
            Append(data, &g.normals[i * 3], 12);
            Append(data, &g.uvs[i * 2], 8);
        }
        views = "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(v * 32) +
                ",\"byteStride\":32,\"target\":34962},";
    }
    else
    {
        Append(data, g.positions.data(), v * 12);
        Append(data, g.normals.data(), v * 12);
        Append(data, g.uvs.data(), v * 8);
        views = "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(v * 12) +
                ",\"target\":34962}," + "{\"buffer\":0,\"byteOffset\":" + std::to_string(v * 12) +
                ",\"byteLength\":" + std::to_string(v * 12) + ",\"target\":34962}," +
                "{\"buffer\":0,\"byteOffset\":" + std::to_string(v * 24) +
                ",\"byteLength\":" + std::to_string(v * 8) + ",\"target\":34962},";
    }
    // The index view is the last in both layouts: number 3 after three separate views, number 1
    // after the single interleaved one. Accessors relies on this numbering.
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(v * 32) +
             ",\"byteLength\":" + std::to_string(std::size_t{g.corners} * 4) + ",\"target\":34963}";
    Append(data, g.triangles.data(), std::size_t{g.corners} * 4);
    return data;
}

// Writes the accessors in the order that the mesh in WriteGltfGrid refers to by number: positions,
// normals, uvs, indices. The position bounds are fixed text, so a change to the surface's extent
// has to be made here too.
std::string Accessors(const Grid& g, bool interleaved)
{
    const std::string count = std::to_string(g.vertices);
    // These two pick between the layouts: separate views each start at offset 0, while the shared
    // view needs each attribute's place within the 32-byte vertex, 12 for normals and 24 for uvs.
    const auto view = [&](int separate, int shared)
    { return std::to_string(interleaved ? shared : separate); };
    const auto offset = [&](int bytes) { return std::to_string(interleaved ? bytes : 0); };
    return "{\"bufferView\":0,\"componentType\":5126,\"count\":" + count +
           ",\"type\":\"VEC3\",\"min\":[-1,-0.1,-1],\"max\":[1,0.1,1]},"
           "{\"bufferView\":" +
           view(1, 0) + ",\"byteOffset\":" + offset(12) + ",\"componentType\":5126,\"count\":" + count +
           ",\"type\":\"VEC3\"},"
           "{\"bufferView\":" +
           view(2, 0) + ",\"byteOffset\":" + offset(24) + ",\"componentType\":5126,\"count\":" + count +
           ",\"type\":\"VEC2\"},"
           "{\"bufferView\":" +
           view(3, 1) + ",\"componentType\":5125,\"count\":" + std::to_string(g.corners) +
           ",\"type\":\"SCALAR\"}";
}

// Turns each three bytes into four characters of six bits, and fills a short last group with '='.
// A single byte 0xFF makes the group 0xFF0000, whose first two indices are 63 and 48, so the
// result is "/w==".
std::string Base64(const std::string& data)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3)
    {
        const std::size_t left = data.size() - i;
        // The cast to unsigned keeps bytes from 0x80 up from being sign-extended over the rest of
        // the group.
        std::uint32_t group = static_cast<unsigned char>(data[i]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(data[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void PadTo4(std::string& text, char with)
{
    while (text.size() % 4 != 0)
        text += with;
}

// Makes the narrowing explicit, which the braced arrays in WriteGlb require. Sizes must fit in 32
// bits, as the GLB fields hold no more.
std::uint32_t Word(std::size_t value)
{
    return static_cast<std::uint32_t>(value);
}

// Takes both parts by value because it pads its own copies before writing them.
bool WriteGlb(const std::string& path, std::string json, std::string data)
{
    // Padding comes before the header, which records the padded sizes: a JSON text of 401 bytes is
    // written, and counted, as 404. Spaces leave the JSON valid.
    PadTo4(json, ' ');
    PadTo4(data, '\0');
    std::string out = "glTF";
    // The total covers the file header (12 bytes), two chunk headers (8 each) and both chunks. The
    // JSON chunk's own length and type are the last two words of this array.
    const std::uint32_t header[] = {2, Word(12 + 8 + json.size() + 8 + data.size()), Word(json.size()),
                                    0x4E4F534A};
    Append(out, header, sizeof header);
    out += json;
    const std::uint32_t binaryHeader[] = {Word(data.size()), 0x004E4942};
    Append(out, binaryHeader, sizeof binaryHeader);
    out += data;
    return WriteFile(path, out);
}

} // namespace

// Writes one grid in the given layout. The .glb layouts and the data URI give a single file;
// TextWithBin writes a second one beside it. Returns false if a file could not be written.
bool WriteGltfGrid(const std::string& path, GltfLayout layout, std::uint32_t side)
{
    const Grid grid = MakeGrid(side);
    const bool interleaved = layout == GltfLayout::Interleaved;
    std::string views;
    const std::string data = BufferAndViews(grid, interleaved, views);
    // Stays empty for the .glb layouts, where a buffer without a URI means the file's own binary
    // chunk.
    std::string uri;
    if (layout == GltfLayout::TextWithBin)
    {
        // The URI is relative to the .gltf, so it holds the bare name: "out/grid_bin.gltf" gives
        // the file "out/grid_bin.bin" and the URI "grid_bin.bin". Without a slash, npos + 1 wraps
        // to 0 and the whole name is kept.
        const std::string bin = path.substr(0, path.find_last_of('.')) + ".bin";
        if (!WriteFile(bin, data))
            return false;
        uri = ",\"uri\":\"" + bin.substr(bin.find_last_of('/') + 1) + "\"";
    }
    else if (layout == GltfLayout::TextWithDataUri)
        uri = ",\"uri\":\"data:application/octet-stream;base64," + Base64(data) + "\"";
    // Only the interleaved file has a node transform and a material, so it also exercises those
    // parts of a loader.
    const std::string node =
        interleaved ? R"({"name":"Grid","mesh":0,"translation":[0,0.5,0],"scale":[2,2,2]})" : R"({"mesh":0})";
    const std::string material = interleaved ? R"(,"material":0)" : "";
    std::string json =
        std::string(R"({"asset":{"version":"2.0","generator":"bench"},"scene":0,"scenes":[{"nodes":[0]}],)") +
        R"("nodes":[)" + node + R"(],"meshes":[{"name":"Grid","primitives":[{"attributes":)" +
        R"({"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3)" + material + "}]}],";
    if (interleaved)
        json += R"("materials":[{"name":"Ground","pbrMetallicRoughness":{"baseColorFactor":[0.8,0.7,0.6,1],)"
                R"("metallicFactor":0,"roughnessFactor":0.5}}],)";
    json += "\"accessors\":[" + Accessors(grid, interleaved) + "],\"bufferViews\":[" + views +
            "],\"buffers\":[{\"byteLength\":" + std::to_string(data.size()) + uri + "}]}";
    if (layout == GltfLayout::Binary || layout == GltfLayout::Interleaved)
        return WriteGlb(path, json, data);
    return WriteFile(path, json);
}

} // namespace bench
