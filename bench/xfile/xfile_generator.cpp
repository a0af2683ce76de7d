// This file contains the grid generators of the loader benchmark. The text form is written the way
// common exporters write it (six decimals, ';' after members, ',' between array elements); the
// binary form as lists of integers and floats, one list per array, as exporters do.
#include "bench/xfile/xfile_generator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench
{
namespace
{

// Vertices lie row by row, so vertex (x, y) has index y * side + x in each of the three vertex
// arrays: three floats for a position or a normal, two for a uv. Triangles hold three such indices
// each. Both encodings are written from this one structure, so they describe the same mesh.
struct Grid
{
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> triangles;
};

Grid MakeGrid(std::uint32_t side)
{
    Grid g;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
        {
            // Both fractions run from 0 to 1 across the grid; the division needs a side of at
            // least 2.
            const float fx = static_cast<float>(x) / static_cast<float>(side - 1);
            const float fy = static_cast<float>(y) / static_cast<float>(side - 1);
            // The grid spans -1 to 1 in x and z, and its height stays within 0.1 of zero.
            g.positions.insert(g.positions.end(),
                               {fx * 2 - 1, 0.1f * std::sin(fx * 17.0f) * std::cos(fy * 13.0f), fy * 2 - 1});
            g.normals.insert(g.normals.end(), {0.0f, 1.0f, 0.0f});
            g.uvs.insert(g.uvs.end(), {fx, fy});
        }
    // Writing y + 1 < side rather than y < side - 1 keeps the unsigned arithmetic from wrapping
    // when side is 0.
    for (std::uint32_t y = 0; y + 1 < side; ++y)
        for (std::uint32_t x = 0; x + 1 < side; ++x)
        {
            // With side 3, the cell at x = 1, y = 0 has a = 1, b = 2, c = 4, d = 5 and gives
            // triangles 1,4,2 and 2,4,5, which share the edge from b to c.
            const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            g.triangles.insert(g.triangles.end(), {a, c, b, b, c, d});
        }
    return g;
}

void Put(std::string& out, const char* format, double value)
{
    // snprintf returns the full length even when it truncates, so the text must fit in 63
    // characters for the append to stay inside the buffer. The grid's values lie between -1 and 1
    // and need at most nine, as in -1.000000.
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(n));
}

// Each component carries its own ';' and the vector then adds ',' or, for the last one, ';'. A
// final 0, 1, 0 therefore ends as 0.000000;1.000000;0.000000;; with two semicolons.
void PutVectors(std::string& out, const std::vector<float>& values, std::size_t width)
{
    const std::size_t count = values.size() / width;
    out += std::to_string(count) + ";\n";
    for (std::size_t i = 0; i < count; ++i)
    {
        for (std::size_t k = 0; k < width; ++k)
        {
            Put(out, "%f", values[i * width + k]);
            out += ';';
        }
        out += i + 1 < count ? ",\n" : ";\n";
    }
}

void PutFaces(std::string& out, const std::vector<std::uint32_t>& triangles)
{
    const std::size_t count = triangles.size() / 3;
    out += std::to_string(count) + ";\n";
    for (std::size_t i = 0; i < count; ++i)
    {
        out += "3;" + std::to_string(triangles[i * 3]) + ',' + std::to_string(triangles[i * 3 + 1]) + ',' +
               std::to_string(triangles[i * 3 + 2]);
        out += i + 1 < count ? ";,\n" : ";;\n";
    }
}

// The value is copied in the host's byte order, so the file comes out little-endian, as the binary
// form needs, on a little-endian host.
void Word(std::string& out, std::uint16_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 2);
}
void Dword(std::string& out, std::uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}
// A name is its token, its length in bytes and its characters, with no terminating zero.
void Name(std::string& out, const char* name)
{
    Word(out, 1);
    Dword(out, static_cast<std::uint32_t>(std::strlen(name)));
    out += name;
}
// The length field counts entries, not bytes; Floats follows the same rule.
void Integers(std::string& out, const std::vector<std::uint32_t>& values)
{
    Word(out, 6);
    Dword(out, static_cast<std::uint32_t>(values.size()));
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}
void Floats(std::string& out, const std::vector<float>& values)
{
    Word(out, 7);
    Dword(out, static_cast<std::uint32_t>(values.size()));
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}
// Puts the triangle count first and a corner count of 3 before each triangle, so two triangles
// make 1 + 2 * 4 = 9 entries.
std::vector<std::uint32_t> FaceList(const std::vector<std::uint32_t>& triangles)
{
    std::vector<std::uint32_t> list{static_cast<std::uint32_t>(triangles.size() / 3)};
    for (std::size_t i = 0; i < triangles.size(); i += 3)
        list.insert(list.end(), {3u, triangles[i], triangles[i + 1], triangles[i + 2]});
    return list;
}

} // namespace

std::string GenerateGridText(std::uint32_t side)
{
    const Grid g = MakeGrid(side);
    std::string out = "xof 0303txt 0032\n// generated grid\nFrame Root {\n FrameTransformMatrix {\n"
                      "  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
                      "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n }\n"
                      " Mesh Grid {\n";
    PutVectors(out, g.positions, 3);
    PutFaces(out, g.triangles);
    out += "  MeshNormals {\n";
    PutVectors(out, g.normals, 3);
    // Normal i belongs to vertex i, so the faces of the normals reuse the position indices.
    PutFaces(out, g.triangles);
    out += "  }\n  MeshTextureCoords {\n";
    PutVectors(out, g.uvs, 2);
    const std::size_t faces = g.triangles.size() / 3;
    out += "  }\n  MeshMaterialList {\n   1;\n   " + std::to_string(faces) + ";\n";
    // One material index per face, each 0 because the list holds a single material.
    for (std::size_t i = 0; i < faces; ++i)
        out += i + 1 < faces ? "0,\n" : "0;\n";
    out += "   Material {\n    1.000000;1.000000;1.000000;1.000000;;\n    10.000000;\n    "
           "0.000000;0.000000;0.000000;;\n"
           "    0.000000;0.000000;0.000000;;\n    TextureFilename {\n     \"grid.png\";\n    }\n   }\n  }\n "
           "}\n}\n";
    return out;
}

std::string GenerateGridBinary(std::uint32_t side)
{
    const Grid g = MakeGrid(side);
    std::string out = "xof 0303bin 0032";
    const std::vector<std::uint32_t> faces = FaceList(g.triangles);
    const auto count = static_cast<std::uint32_t>(g.positions.size() / 3);
    Name(out, "Frame");
    Name(out, "Root");
    Word(out, 10);
    Name(out, "FrameTransformMatrix");
    Word(out, 10);
    Floats(out, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Word(out, 11);
    Name(out, "Mesh");
    Name(out, "Grid");
    Word(out, 10);
    // Counts are integers and coordinates floats, so the vertex count needs an integer list of its
    // own before the float list.
    Integers(out, {count});
    Floats(out, g.positions);
    Integers(out, faces);
    Name(out, "MeshNormals");
    Word(out, 10);
    Integers(out, {count});
    Floats(out, g.normals);
    Integers(out, faces);
    Word(out, 11);
    Name(out, "MeshTextureCoords");
    Word(out, 10);
    Integers(out, {count});
    Floats(out, g.uvs);
    Word(out, 11);
    Name(out, "MeshMaterialList");
    Word(out, 10);
    // The first entry of faces is the triangle count. Two triangles give 1, 2, 0, 0: one material,
    // two faces, and index 0 for each face.
    std::vector<std::uint32_t> materials{1, faces[0]};
    materials.resize(materials.size() + faces[0], 0);
    Integers(out, materials);
    Name(out, "Material");
    Word(out, 10);
    Floats(out, {1, 1, 1, 1, 10, 0, 0, 0, 0, 0, 0});
    Name(out, "TextureFilename");
    Word(out, 10);
    // The 8 must match the length of the file name appended after it.
    Word(out, 2);
    Dword(out, 8);
    out += "grid.png";
    Word(out, 20);
    // These close, from the inside out, TextureFilename, Material, MeshMaterialList, Mesh and
    // Frame.
    Word(out, 11);
    Word(out, 11);
    Word(out, 11);
    Word(out, 11);
    Word(out, 11);
    return out;
}

} // namespace bench
