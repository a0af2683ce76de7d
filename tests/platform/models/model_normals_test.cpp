// Tests of the normals the glTF and OBJ readers give: a glTF primitive without normals is drawn
// flat (each triangle with corners of its own and its face normal, placed, mirrored or not), one with
// normals keeps them as the file gives them, and normals and texture coordinates that are not finite
// numbers are mended as in .x files, while positions that are not finite still refuse the model.
#include "tests/support/debug_output_scope.h"
#include "tests/support/model_fixtures.h"

#include "platform/loading/model_file.h"
#include "platform/mesh/xmesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>

namespace
{

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string WithFloatAt(std::string bytes, std::size_t offset, float value)
{
    EXPECT_LE(offset + sizeof value, bytes.size());
    bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

platform::XMesh LoadOk(const std::filesystem::path& path)
{
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    EXPECT_TRUE(platform::LoadModelFile(path.string(), mesh, failure)) << path << ": " << failure.reason;
    return mesh;
}

// VIVERUZI_DEBUG set for the test, so that the debug output can be read back.
class DebugOutputOn : public testing::Test
{
protected:
    const test::DebugOutputScope debugOutput_;
};

TEST(ModelNormals, GltfPrimitiveWithoutNormalsIsFlatWithCornersOfItsOwn)
{
    const auto folder = test::FreshFolder("flat");
    test::WriteFile(folder / "box.png", test::SmallPng());
    test::WriteFile(folder / "box.gltf", test::BoxGltf(test::DataUri(test::BoxBuffer()), "box.png", false));
    test::WriteFile(folder / "box.glb", test::BoxGlb({}, false));
    // Placed, scaled, rotated and mirrored boxes: the face normal follows each placed winding.
    test::WriteFile(folder / "placed.gltf", Replace(test::NodeHierarchyGltf(), R"("NORMAL": 1, )", ""));
    const struct
    {
        const char* name;
        std::uint32_t triangles;
    } cases[] = {{"box.gltf", 12}, {"box.glb", 12}, {"placed.gltf", 36}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const platform::XMesh mesh = LoadOk(folder / c.name);
        ASSERT_EQ(mesh.TriangleCount(), c.triangles);
        ASSERT_TRUE(mesh.hasNormals);
        EXPECT_TRUE(mesh.hasTexCoords);
        // 36 corners of 12 triangles, none shared, so nothing can average across an edge.
        ASSERT_EQ(mesh.VertexCount(), c.triangles * 3);
        EXPECT_EQ(std::set<std::uint32_t>(mesh.indices.begin(), mesh.indices.end()).size(),
                  mesh.indices.size());
        for (std::uint32_t box = 0; box < c.triangles / 12; ++box)
            EXPECT_EQ(test::OutwardTriangles(mesh, box * 12, 12), 12u) << "box " << box;
        for (std::uint32_t t = 0; t < c.triangles; ++t)
        {
            const std::uint32_t* tri = &mesh.indices[std::size_t{t} * 3];
            float face[3];
            platform::ComputeFaceNormal(&mesh.positions[std::size_t{tri[0]} * 3],
                                        &mesh.positions[std::size_t{tri[1]} * 3],
                                        &mesh.positions[std::size_t{tri[2]} * 3], face);
            // The boxes' faces lie along the axes: a face normal is one axis, either way.
            float longest = 0;
            for (float f : face)
                longest = std::max(longest, std::fabs(f));
            EXPECT_FLOAT_EQ(longest, 1.0f) << "triangle " << t;
            for (int corner = 0; corner < 3; ++corner)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(mesh.normals[std::size_t{tri[corner]} * 3 + i], face[i])
                        << "triangle " << t << " corner " << corner;
        }
    }
    std::filesystem::remove_all(folder);
}

// A fan of 9,700,000 triangles around three vertices without normals: drawn flat its 29,100,000
// vertices would take more than the memory bound of a model, so it is drawn smooth on its three
// vertices instead of refused, and the debug output says so.
TEST_F(DebugOutputOn, GltfTooLargeToDrawFlatIsDrawnSmooth)
{
    constexpr std::uint32_t kTriangles = 9700000;
    std::string bin;
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        bin.append(reinterpret_cast<const char*>(&f), sizeof f);
    for (std::uint32_t i = 0; i < kTriangles + 2; ++i)
        bin += static_cast<char>(i == 0 ? 0 : 1 + i % 2);
    const auto folder = test::FreshFolder("fan");
    test::WriteFile(folder / "fan.bin", bin);
    test::WriteFile(folder / "fan.gltf", R"({"asset": {"version": "2.0"},
      "buffers": [{"uri": "fan.bin", "byteLength": )" +
                                             std::to_string(bin.size()) + R"(}],
      "bufferViews": [{"buffer": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": )" +
                                             std::to_string(kTriangles + 2) + R"(}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5121, "count": )" +
                                             std::to_string(kTriangles + 2) + R"(,
                     "type": "SCALAR"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "mode": 6}]}],
      "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}]})");
    ::testing::internal::CaptureStderr();
    const platform::XMesh mesh = LoadOk(folder / "fan.gltf");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(mesh.TriangleCount(), kTriangles);
    EXPECT_EQ(mesh.VertexCount(), 3u);
    EXPECT_FALSE(mesh.hasNormals);
    EXPECT_NE(
        told.find("glTF: the primitives without normals drawn flat would take 2,172,800,000 bytes for the "
                  "arrays of 29,100,000 vertices and 9,700,000 triangles, the limit is 2,147,483,648; they "
                  "are drawn smooth"),
        std::string::npos)
        << told;
    std::filesystem::remove_all(folder);
}

// Normals the file gives are kept, shared by the faces that share the vertex: here the NORMAL
// accessor names the positions, so every normal points away from the box's first corner.
TEST(ModelNormals, GltfNormalsTheFileGivesStayAsGiven)
{
    const auto folder = test::FreshFolder("given");
    test::WriteFile(folder / "box.png", test::SmallPng());
    test::WriteFile(folder / "box.gltf", Replace(test::BoxGltf(test::DataUri(test::BoxBuffer())),
                                                 R"("NORMAL": 1)", R"("NORMAL": 0)"));
    const platform::XMesh mesh = LoadOk(folder / "box.gltf");
    ASSERT_EQ(mesh.TriangleCount(), 12u);
    ASSERT_EQ(mesh.VertexCount(), 24u);
    ASSERT_TRUE(mesh.hasNormals);
    std::uint32_t smooth = 0;
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
    {
        const float* p = &mesh.positions[std::size_t{v} * 3];
        const float* n = &mesh.normals[std::size_t{v} * 3];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(n[i], length > 0 ? p[i] / length : 0.0f, 1e-6f) << "vertex " << v;
        smooth += std::fabs(n[0]) < 0.999f && std::fabs(n[1]) < 0.999f && std::fabs(n[2]) < 0.999f;
    }
    EXPECT_GT(smooth, 12u) << "the given normals were replaced by face normals";
    std::filesystem::remove_all(folder);
}

TEST_F(DebugOutputOn, GltfAndObjNumbersThatAreNotFiniteAreMendedOrRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The box buffer: 24 positions from byte 0, 24 normals from 288, 24 coordinates from 576.
    const std::string box = test::BoxBuffer();
    const std::string quirky =
        WithFloatAt(WithFloatAt(WithFloatAt(box, 288 + 4, nan), 576 + 8, inf), 576 + 12, nan);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* told;    // the debug output, for a model that loads
        const char* refusal; // a text of the refusal, for one that does not
    } cases[] = {
        {"quirky.gltf", test::BoxGltf(test::DataUri(quirky)),
         "glTF: mended 1 normal (computed from the faces) and 2 texture coordinates (set to 0) that were not "
         "finite numbers\n",
         nullptr},
        {"nan_position.gltf", test::BoxGltf(test::DataUri(WithFloatAt(box, 12, nan))), "",
         "the model holds a position that is not a finite number"},
        {"quirky.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1e39\nvt 0.5 0.5\nvt 1e39 0.25\nf 1/1/1 2/2/2 3/1/1\n",
         "OBJ: mended 1 normal (computed from the faces) and 1 texture coordinate (set to 0) that were not "
         "finite numbers\n",
         nullptr},
        {"inf_position.obj", "v 0 0 0\nv 1 0 -1e39\nv 0 1 0\nf 1 2 3\n", "",
         "the model holds a position that is not a finite number"},
    };
    const auto folder = test::FreshFolder("quirks");
    test::WriteFile(folder / "box.png", test::SmallPng());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::WriteFile(folder / c.name, c.bytes);
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        ::testing::internal::CaptureStderr();
        const bool loaded = platform::LoadModelFile((folder / c.name).string(), mesh, failure);
        const std::string told = ::testing::internal::GetCapturedStderr();
        if (c.refusal)
        {
            EXPECT_FALSE(loaded);
            EXPECT_NE(failure.reason.find(c.refusal), std::string::npos) << failure.reason;
            continue;
        }
        ASSERT_TRUE(loaded) << failure.reason;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        ASSERT_TRUE(mesh.hasNormals);
        // Every face is flat, so a normal computed from the faces is its face's normal.
        for (std::uint32_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            const std::uint32_t* tri = &mesh.indices[std::size_t{t} * 3];
            float face[3];
            platform::ComputeFaceNormal(&mesh.positions[std::size_t{tri[0]} * 3],
                                        &mesh.positions[std::size_t{tri[1]} * 3],
                                        &mesh.positions[std::size_t{tri[2]} * 3], face);
            for (int corner = 0; corner < 3; ++corner)
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(mesh.normals[std::size_t{tri[corner]} * 3 + i], face[i], 1e-6f)
                        << "triangle " << t << " corner " << corner;
        }
        for (float f : mesh.texCoords)
            EXPECT_TRUE(std::isfinite(f));
    }
    std::filesystem::remove_all(folder);
}

} // namespace
