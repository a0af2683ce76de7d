// Tests of the vertices a mesh gets when its normals have a face list of their own (flat shading,
// hard edges): a table of small meshes with the vertices and triangles each must give, a larger
// flat-shaded mesh against a plain reading of the rule, a face list whose faces do not match, and
// a flat-shaded model of two million triangles (six million vertices) that loads within the memory
// bound.
#include "tests/support/xfile_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using platform::XMesh;

// A vertex of the merged mesh as the position and the normal of the file it was made from.
using Made = std::pair<std::uint32_t, std::uint32_t>;
constexpr std::uint32_t kNoNormal = 0xFFFFFFFFu; // a vertex no face names: its normal is zero

// Position p of the fixtures is (p, 2p, 0), normal n is (0, 0, n + 1), the texture coordinate of
// position p is (p, 0.5) and its colour 0xFF0000pp, so every vertex says where it came from.
std::string FlatMeshText(std::uint32_t positions, const std::vector<std::vector<std::uint32_t>>& faces,
                         std::uint32_t normals, const std::vector<std::vector<std::uint32_t>>& normalFaces)
{
    const auto faceList = [](const std::vector<std::vector<std::uint32_t>>& list)
    {
        std::string text = std::to_string(list.size()) + ";\n";
        for (std::size_t f = 0; f < list.size(); ++f)
        {
            text += std::to_string(list[f].size()) + ";";
            for (std::size_t i = 0; i < list[f].size(); ++i)
                text += std::to_string(list[f][i]) + (i + 1 < list[f].size() ? "," : "");
            text += f + 1 < list.size() ? ";,\n" : ";;\n";
        }
        return text;
    };
    std::string text = "Mesh {\n" + std::to_string(positions) + ";\n";
    for (std::uint32_t p = 0; p < positions; ++p)
        text += std::to_string(p) + ";" + std::to_string(2 * p) + ";0;" + (p + 1 < positions ? ",\n" : ";\n");
    text += faceList(faces) + " MeshNormals {\n" + std::to_string(normals) + ";\n";
    for (std::uint32_t n = 0; n < normals; ++n)
        text += "0;0;" + std::to_string(n + 1) + ";" + (n + 1 < normals ? ",\n" : ";\n");
    text += faceList(normalFaces) + " }\n MeshTextureCoords {\n" + std::to_string(positions) + ";\n";
    for (std::uint32_t p = 0; p < positions; ++p)
        text += std::to_string(p) + ";0.5;" + (p + 1 < positions ? ",\n" : ";\n");
    text += " }\n MeshVertexColors {\n" + std::to_string(positions) + ";\n";
    for (std::uint32_t p = 0; p < positions; ++p)
        text += std::to_string(p) + ";0;0;" + std::to_string(p / 255.0) + ";1;;" +
                (p + 1 < positions ? ",\n" : ";\n");
    return text + " }\n}\n";
}

// The position and normal each vertex of `mesh` was made from, checking that its texture
// coordinate and colour are its position's.
std::vector<Made> MadeFrom(const XMesh& mesh)
{
    std::vector<Made> made;
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
    {
        const auto p = static_cast<std::uint32_t>(mesh.positions[v * 3]);
        EXPECT_EQ(mesh.positions[v * 3 + 1], 2.0f * static_cast<float>(p)) << "vertex " << v;
        EXPECT_EQ(mesh.texCoords[v * 2], static_cast<float>(p)) << "vertex " << v;
        EXPECT_EQ(mesh.colors[v], 0xFF000000u | p) << "vertex " << v;
        made.emplace_back(p, static_cast<std::uint32_t>(mesh.normals[v * 3 + 2]) - 1);
    }
    return made;
}

struct FlatCase
{
    const char* name;
    std::uint32_t positions, normals;
    std::vector<std::vector<std::uint32_t>> faces, normalFaces;
    std::vector<Made> vertices;         // (position, normal) of each vertex, in order
    std::vector<std::uint32_t> indices; // of the triangles, in file order
};

TEST(XMeshSplit, CornersNamingAnotherNormalBecomeVerticesNumberedInFileOrder)
{
    const FlatCase cases[] = {
        {"one normal a face on a quad",
         4,
         2,
         {{0, 1, 2}, {0, 2, 3}},
         {{0, 0, 0}, {1, 1, 1}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {0, 1}, {2, 1}},
         {0, 1, 2, 4, 5, 3}},
        {"a pair met again takes the vertex made for it",
         3,
         3,
         {{0, 1, 2}, {0, 1, 2}, {2, 1, 0}},
         {{0, 0, 0}, {1, 1, 1}, {1, 2, 1}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}},
         {0, 1, 2, 3, 4, 5, 5, 6, 3}},
        // Numbered as the pairs first appear in the file, not position by position.
        {"pairs numbered in the order of the file",
         3,
         5,
         {{0, 1, 2}, {2, 1, 0}, {0, 1, 2}},
         {{0, 1, 2}, {3, 3, 3}, {4, 4, 3}},
         {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {1, 3}, {0, 3}, {0, 4}, {1, 4}},
         {0, 1, 2, 3, 4, 5, 6, 7, 3}},
        {"a polygon's corners split before it becomes a fan",
         4,
         2,
         {{0, 1, 2, 3}, {3, 2, 0}},
         {{0, 0, 1, 1}, {0, 0, 0}},
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {3, 0}, {2, 0}},
         {0, 1, 2, 0, 2, 3, 4, 5, 0}},
        {"normals indexed as the positions split nothing",
         4,
         4,
         {{0, 1, 2}, {0, 2, 3}},
         {{0, 1, 2}, {0, 2, 3}},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
         {0, 1, 2, 0, 2, 3}},
        {"a position no face names keeps no normal",
         4,
         1,
         {{0, 1, 2}},
         {{0, 0, 0}},
         {{0, 0}, {1, 0}, {2, 0}, {3, kNoNormal}},
         {0, 1, 2}},
    };
    for (const FlatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const XMesh mesh = test::LoadText(FlatMeshText(c.positions, c.faces, c.normals, c.normalFaces));
        ASSERT_EQ(mesh.VertexCount(), c.vertices.size());
        EXPECT_EQ(MadeFrom(mesh), c.vertices);
        EXPECT_EQ(mesh.indices, c.indices);
    }
}

// The rule read plainly, corner by corner with a map: the mesh the loader must give.
std::pair<std::vector<Made>, std::vector<std::uint32_t>>
SplitPlainly(std::uint32_t positions, const std::vector<std::vector<std::uint32_t>>& faces,
             const std::vector<std::vector<std::uint32_t>>& normalFaces)
{
    std::vector<Made> vertices;
    std::vector<std::uint32_t> firstNormal(positions, 0xFFFFFFFFu);
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (std::size_t i = 0; i < faces[f].size(); ++i)
            if (firstNormal[faces[f][i]] == 0xFFFFFFFFu)
                firstNormal[faces[f][i]] = normalFaces[f][i];
    for (std::uint32_t p = 0; p < positions; ++p)
        vertices.emplace_back(p, firstNormal[p]);
    std::map<Made, std::uint32_t> made;
    std::vector<std::uint32_t> corners, indices;
    for (std::size_t f = 0; f < faces.size(); ++f)
    {
        corners.clear();
        for (std::size_t i = 0; i < faces[f].size(); ++i)
        {
            const Made pair{faces[f][i], normalFaces[f][i]};
            if (firstNormal[pair.first] == pair.second)
                corners.push_back(pair.first);
            else
            {
                const auto [at, added] = made.try_emplace(pair, static_cast<std::uint32_t>(vertices.size()));
                if (added)
                    vertices.push_back(pair);
                corners.push_back(at->second);
            }
        }
        for (std::size_t i = 2; i < corners.size(); ++i)
            indices.insert(indices.end(), {corners[0], corners[i - 1], corners[i]});
    }
    return {vertices, indices};
}

TEST(XMeshSplit, AFlatShadedGridGivesTheVerticesOfThePlainRule)
{
    // A grid of quads and triangles, each face with normals of its own, some shared with the
    // face before, so that positions meet between one and eight normals in scattered order.
    constexpr std::uint32_t kSide = 12;
    std::vector<std::vector<std::uint32_t>> faces, normalFaces;
    std::uint32_t normals = 0;
    for (std::uint32_t y = 0; y + 1 < kSide; ++y)
        for (std::uint32_t x = 0; x + 1 < kSide; ++x)
        {
            const std::uint32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            const bool reuse = (x + y) % 3 == 0 && normals > 0;
            const std::uint32_t n = reuse ? normals - 1 : normals++;
            if ((x * 7 + y) % 4 == 0)
            {
                faces.push_back({a, c, d, b});
                normalFaces.push_back({n, n, n, n});
            }
            else
            {
                faces.push_back({a, c, b});
                faces.push_back({b, c, d});
                const std::uint32_t m = normals++;
                normalFaces.push_back({n, n, n});
                normalFaces.push_back({m, m, m});
            }
        }
    const XMesh mesh = test::LoadText(FlatMeshText(kSide * kSide, faces, normals, normalFaces));
    const auto [vertices, indices] = SplitPlainly(kSide * kSide, faces, normalFaces);
    EXPECT_EQ(MadeFrom(mesh), vertices);
    EXPECT_EQ(mesh.indices, indices);
}

TEST(XMeshSplit, ANormalFaceOfAnotherLengthIsRefusedNamingIt)
{
    XMesh mesh;
    platform::Failure failure;
    EXPECT_FALSE(test::Load("xof 0303txt 0032\n" +
                                FlatMeshText(4, {{0, 1, 2}, {0, 2, 3}}, 2, {{0, 0, 0}, {1, 1, 1, 1}}),
                            mesh, failure));
    EXPECT_EQ(failure.kind, platform::FailureKind::Damaged);
    EXPECT_EQ(failure.reason, "MeshNormals face 1 has 4 corners, the mesh face has 3");
    EXPECT_EQ(mesh.VertexCount(), 0u);
}

// A flat-shaded grid of 2,000,000 triangles, one normal each: 6,000,000 vertices once split, far
// within the memory a model may take, so no count of vertices refuses it.
TEST(XMeshSplit, AFlatShadedModelOfTwoMillionTrianglesLoads)
{
    constexpr std::uint32_t kSide = 1001; // 2 * 1000^2 triangles
    constexpr std::uint32_t kTriangles = 2 * (kSide - 1) * (kSide - 1);
    std::vector<float> positions;
    positions.reserve(std::size_t{kSide} * kSide * 3);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x)
            positions.insert(positions.end(), {static_cast<float>(x), 0.0f, static_cast<float>(y)});
    std::vector<std::uint32_t> faces{kTriangles}, normalFaces{kTriangles};
    faces.reserve(std::size_t{kTriangles} * 4 + 1);
    normalFaces.reserve(std::size_t{kTriangles} * 4 + 1);
    for (std::uint32_t y = 0; y + 1 < kSide; ++y)
        for (std::uint32_t x = 0; x + 1 < kSide; ++x)
        {
            const std::uint32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
            const auto n = static_cast<std::uint32_t>(normalFaces.size() / 4);
            faces.insert(faces.end(), {3, a, c, b, 3, b, c, d});
            normalFaces.insert(normalFaces.end(), {3, n, n, n, 3, n + 1, n + 1, n + 1});
        }
    test::BinaryWriter w;
    w.Name("Mesh").Open().Integers({kSide * kSide}).Floats(positions).Integers(faces);
    w.Name("MeshNormals").Open().Integers({kTriangles});
    w.Floats(std::vector<float>(std::size_t{kTriangles} * 3, 1.0f)).Integers(normalFaces).Close().Close();
    XMesh mesh;
    platform::Failure failure;
    ASSERT_TRUE(test::Load(w.Bytes(), mesh, failure)) << failure.reason;
    EXPECT_EQ(mesh.TriangleCount(), kTriangles);
    // Each position keeps one vertex and gets one more for each further face around it: six for
    // an inner one, fewer at the edges, three corners a triangle in all.
    EXPECT_EQ(mesh.VertexCount(), std::uint64_t{kTriangles} * 3);
}

} // namespace
