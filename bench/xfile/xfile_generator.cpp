// This file contains the grid generators of the loader benchmark. The text form is written the way
// common exporters write it (six decimals, ';' after members, ',' between array elements); the
// binary form as lists of integers and floats, one list per array, as exporters do.
#include "bench/xfile/xfile_generator.h"

#include "bench/support/grid_surface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench
{
namespace
{

// Builds .x model files of a height-field grid as strings, in text or binary. A maker fills a
// Grid, whose surface arrays come from MakeGridSurface and whose normals have a face list of their
// own; GridText or GridBinary then writes positions, faces, normals, texture coordinates and
// materials in that order. The small writers append to one string, so the order of calls is the
// order in the file, and each opening brace needs its closing one later. GenerateBareGridBinary
// holds no Grid and computes positions and faces while it writes.
struct Grid : GridSurface
{
    std::vector<float> normals;
    std::vector<std::uint32_t> normalTriangles; // the normals' own face list, corner by corner
};

Grid MakeGrid(std::uint32_t side)
{
    Grid g;
    // Assigns the base part alone; the normals are still empty here and are filled below, one
    // upward normal per position.
    static_cast<GridSurface&>(g) = MakeGridSurface(side);
    for (std::size_t i = 0; i < g.positions.size(); i += 3)
        g.normals.insert(g.normals.end(), {0.0f, 1.0f, 0.0f});
    // Normal i belongs to position i, so the position triangles serve unchanged as the normals'
    // faces.
    g.normalTriangles = g.triangles;
    return g;
}

// The grid with hard edges: each triangle's own normal, named at its three corners, so that every
// inner position is met with six normals and becomes six vertices.
Grid MakeFlatGrid(std::uint32_t side)
{
    Grid g = MakeGrid(side);
    const std::size_t triangles = g.triangles.size() / 3;
    // MakeGrid's normals are dropped and the rest is kept, so the smooth and the flat grid differ
    // in their normals alone.
    g.normals.clear();
    g.normals.reserve(triangles * 3);
    g.normalTriangles.clear();
    g.normalTriangles.reserve(triangles * 3);
    for (std::size_t t = 0; t < triangles; ++t)
    {
        const float* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = &g.positions[std::size_t{g.triangles[t * 3 + k]} * 3];
        const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // The corner order decides the side: corners (0,0,0), (0,0,1), (1,0,0) give e1 = (0,0,1),
        // e2 = (1,0,0) and n = (0,1,0), upward.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area has length 0 and gets a zero normal, since dividing would give
        // NaN.
        for (float& c : n)
            c = length > 0 ? c / length : 0.0f;
        g.normals.insert(g.normals.end(), {n[0], n[1], n[2]});
        const auto index = static_cast<std::uint32_t>(t);
        g.normalTriangles.insert(g.normalTriangles.end(), {index, index, index});
    }
    return g;
}

// The values come from float arrays, whose longest "%f" form has 47 characters (sign, 39 digits,
// point, six decimals), so the buffer holds it whole. The append relies on that, because snprintf
// returns the full length even when it cuts the text.
void Put(std::string& out, const char* format, double value)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(n));
}

// Each number brings its own ';', and the mark after a row separates or ends the array: a row of
// width 3 reads "0.000000;1.000000;0.000000;," or, as the last one, ends in ";;".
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

// Triangles {0,2,1, 1,2,3} become "2;", "3;0,2,1;,", "3;1,2,3;;": the 3 is the face's corner
// count.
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

// Word and Dword copy the value's bytes as they lie in memory, which matches the little-endian
// file only on a little-endian host.
void Word(std::string& out, std::uint16_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 2);
}
void Dword(std::string& out, std::uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}
// The length goes before the characters and no terminating zero is written: "Mesh" takes 2 + 4 + 4
// = 10 bytes.
void Name(std::string& out, const char* name)
{
    Word(out, 1);
    Dword(out, static_cast<std::uint32_t>(std::strlen(name)));
    out += name;
}
// One token and one count cover the whole array; the count is of values, not bytes.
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
// The face count leads, then four numbers per triangle: two triangles give 1 + 2 * 4 = 9 values.
// GridBinary also reads the count back from element 0.
std::vector<std::uint32_t> FaceList(const std::vector<std::uint32_t>& triangles)
{
    std::vector<std::uint32_t> list{static_cast<std::uint32_t>(triangles.size() / 3)};
    for (std::size_t i = 0; i < triangles.size(); i += 3)
        list.insert(list.end(), {3u, triangles[i], triangles[i + 1], triangles[i + 2]});
    return list;
}

std::string GridText(const Grid& g)
{
    std::string out = "xof 0303txt 0032\n// generated grid\nFrame Root {\n FrameTransformMatrix {\n"
                      "  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
                      "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n }\n"
                      " Mesh Grid {\n";
    PutVectors(out, g.positions, 3);
    PutFaces(out, g.triangles);
    out += "  MeshNormals {\n";
    PutVectors(out, g.normals, 3);
    PutFaces(out, g.normalTriangles);
    out += "  }\n  MeshTextureCoords {\n";
    PutVectors(out, g.uvs, 2);
    const std::size_t faces = g.triangles.size() / 3;
    // One material, then one index per face, each 0 because there is no other material to name.
    out += "  }\n  MeshMaterialList {\n   1;\n   " + std::to_string(faces) + ";\n";
    for (std::size_t i = 0; i < faces; ++i)
        out += i + 1 < faces ? "0,\n" : "0;\n";
    out += "   Material {\n    1.000000;1.000000;1.000000;1.000000;;\n    10.000000;\n    "
           "0.000000;0.000000;0.000000;;\n"
           "    0.000000;0.000000;0.000000;;\n    TextureFilename {\n     \"grid.png\";\n    }\n   }\n  }\n "
           "}\n}\n";
    return out;
}

std::string GridBinary(const Grid& g)
{
    std::string out = "xof 0303bin 0032";
    const std::vector<std::uint32_t> faces = FaceList(g.triangles);
    const auto count = static_cast<std::uint32_t>(g.positions.size() / 3);
    Name(out, "Frame");
    Name(out, "Root");
    // Token 10 opens a brace and 11 closes it, as '{' and '}' do in GridText.
    Word(out, 10);
    Name(out, "FrameTransformMatrix");
    Word(out, 10);
    Floats(out, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Word(out, 11);
    Name(out, "Mesh");
    Name(out, "Grid");
    Word(out, 10);
    Integers(out, {count});
    Floats(out, g.positions);
    Integers(out, faces);
    Name(out, "MeshNormals");
    Word(out, 10);
    Integers(out, {static_cast<std::uint32_t>(g.normals.size() / 3)});
    Floats(out, g.normals);
    Integers(out, FaceList(g.normalTriangles));
    Word(out, 11);
    Name(out, "MeshTextureCoords");
    Word(out, 10);
    Integers(out, {count});
    Floats(out, g.uvs);
    Word(out, 11);
    Name(out, "MeshMaterialList");
    Word(out, 10);
    // The braces make a list of two elements, the material count and the face count, not a vector
    // of a given size. The resize adds a zero index per face: 8 faces give 10 values.
    std::vector<std::uint32_t> materials{1, faces[0]};
    materials.resize(materials.size() + faces[0], 0);
    Integers(out, materials);
    Name(out, "Material");
    Word(out, 10);
    // The members of the text form's Material run together: four of colour, the power 10, three
    // specular, three emissive.
    Floats(out, {1, 1, 1, 1, 10, 0, 0, 0, 0, 0, 0});
    Name(out, "TextureFilename");
    Word(out, 10);
    Word(out, 2);
    // The length must match the characters that follow; "grid.png" has 8.
    Dword(out, 8);
    out += "grid.png";
    Word(out, 20);
    // Closes, from the inside out, TextureFilename, Material, MeshMaterialList, Mesh and Frame.
    Word(out, 11);
    Word(out, 11);
    Word(out, 11);
    Word(out, 11);
    Word(out, 11);
    return out;
}

} // namespace

std::string GenerateGridText(std::uint32_t side)
{
    return GridText(MakeGrid(side));
}

std::string GenerateGridBinary(std::uint32_t side)
{
    return GridBinary(MakeGrid(side));
}

std::string GenerateFlatGridText(std::uint32_t side)
{
    return GridText(MakeFlatGrid(side));
}

std::string GenerateFlatGridBinary(std::uint32_t side)
{
    return GridBinary(MakeFlatGrid(side));
}

// Needs side >= 2, since positions are divided by side - 1. The face list's 32-bit length, 1 + 8 *
// (side - 1)^2, fits up to side 23171.
std::string GenerateBareGridBinary(std::uint32_t side)
{
    // Written straight into the string: at the largest sizes a grid held beside it would double
    // the generator's memory.
    const std::uint32_t count = side * side;
    const std::uint32_t faces = 2 * (side - 1) * (side - 1);
    std::string out = "xof 0303bin 0032";
    out.reserve(64 + std::size_t{count} * 12 + std::size_t{faces} * 16);
    Name(out, "Mesh");
    Name(out, "Grid");
    Word(out, 10);
    Integers(out, {count});
    // Token and length are written by hand because no vector holds the values; the loops must
    // append exactly count * 3 floats.
    Word(out, 7);
    Dword(out, count * 3);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
        {
            // Dividing by side - 1 puts the last vertex on 1: with side 3, x runs -1, 0, 1. Rows
            // go outermost, as the index y * side + x below expects.
            const float fx = static_cast<float>(x) / static_cast<float>(side - 1);
            const float fy = static_cast<float>(y) / static_cast<float>(side - 1);
            const float p[3] = {fx * 2 - 1, 0.1f * std::sin(fx * 17.0f) * std::cos(fy * 13.0f), fy * 2 - 1};
            out.append(reinterpret_cast<const char*>(p), sizeof p);
        }
    Word(out, 6);
    // The leading face count is part of the list: side 3 has 8 faces and a length of 33.
    Dword(out, 1 + faces * 4);
    Dword(out, faces);
    for (std::uint32_t y = 0; y + 1 < side; ++y)
        for (std::uint32_t x = 0; x + 1 < side; ++x)
        {
            // With side 3, the square at x = 1, y = 0 has a = 1, b = 2, c = 4, d = 5 and gives
            // triangles (1,4,2) and (2,4,5), which share the edge b-c and face the same way.
            const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            const std::uint32_t two[8] = {3, a, c, b, 3, b, c, d};
            out.append(reinterpret_cast<const char*>(two), sizeof two);
        }
    Word(out, 11);
    return out;
}

} // namespace bench
