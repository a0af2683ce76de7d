// Tests of the numbers old exporters wrote for degenerate faces (1.#QNAN0, -1.#IND00, 1.#INF00 in
// text, NaN and infinities in binary): a normal that is not finite is computed as missing normals
// are and the file's other normals are kept, a texture coordinate that is not finite becomes 0, the
// debug output counts both; a position that is not finite still refuses the model.
#include "tests/support/debug_output_scope.h"
#include "tests/support/xfile_test_support.h"

#include "platform/mesh/xmesh_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Normal = std::array<float, 3>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The corner of a cube: three faces around the origin, so that a computed normal at a shared
// vertex differs from every face's own.
const char* const kCornerPositions =
    "4; 0;0;0;, 1;0;0;, 0;1;0;, 0;0;1;;\n 3; 3;0,1,2;, 3;0,2,3;, 3;0,3,1;;\n";
const std::vector<float> kCornerPositionFloats = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<std::uint32_t> kCornerFaces = {3, 3, 0, 1, 2, 3, 0, 2, 3, 3, 0, 3, 1};
// The unit normals the fixtures give where they give good ones, one per vertex.
const std::vector<Normal> kGivenNormals = {{{0, 0, 1}}, {{0, 1, 0}}, {{1, 0, 0}}, {{0.6f, 0.8f, 0}}};
constexpr std::size_t kNoQuirk = 4; // names no vertex

std::string TextCorner(const std::string& normals, const std::string& coords)
{
    std::string body = "xof 0303txt 0032\nMesh {\n " + std::string(kCornerPositions);
    if (!normals.empty())
        body += " MeshNormals { " + normals + " }\n";
    if (!coords.empty())
        body += " MeshTextureCoords { 4; " + coords + " }\n";
    return body + "}\n";
}

// Normals indexed like the positions, the one of vertex `quirky` written as `quirk`.
std::string TextNormalsAlongside(std::size_t quirky, const std::string& quirk)
{
    std::string list = "4; ";
    for (std::size_t v = 0; v < kGivenNormals.size(); ++v)
    {
        const Normal& n = kGivenNormals[v];
        list += v == quirky
                    ? quirk
                    : std::to_string(n[0]) + ";" + std::to_string(n[1]) + ";" + std::to_string(n[2]) + ";";
        list += v + 1 < kGivenNormals.size() ? ", " : ";\n ";
    }
    return list + "3; 3;0,1,2;, 3;0,2,3;, 3;0,3,1;;";
}

std::string BinaryCorner(const std::vector<float>& normals, const std::vector<float>& coords)
{
    test::BinaryWriter w;
    w.Name("Mesh").Open().Integers({4}).Floats(kCornerPositionFloats).Integers(kCornerFaces);
    if (!normals.empty())
        w.Name("MeshNormals").Open().Integers({4}).Floats(normals).Integers(kCornerFaces).Close();
    if (!coords.empty())
        w.Name("MeshTextureCoords").Open().Integers({4}).Floats(coords).Close();
    return w.Close().Bytes();
}

std::vector<float> GivenNormalsWith(std::size_t quirky, Normal quirk)
{
    std::vector<float> out;
    for (std::size_t v = 0; v < kGivenNormals.size(); ++v)
    {
        const Normal& n = v == quirky ? quirk : kGivenNormals[v];
        out.insert(out.end(), n.begin(), n.end());
    }
    return out;
}

struct Quirk
{
    const char* name;
    std::string bytes;
    // Per vertex: the normal the mesh must hold, or none for one computed from the faces.
    std::vector<std::optional<Normal>> normals;
    std::vector<float> texCoords; // the mesh's coordinates, empty for none
    std::string told;             // what the debug output says, empty for nothing
    const char* refusal = nullptr;
};

void PrintTo(const Quirk& q, std::ostream* out)
{
    *out << q.name;
}

// The given normals, but for the one of vertex `computed` (kNoQuirk for none).
std::vector<std::optional<Normal>> GivenExcept(std::size_t computed)
{
    std::vector<std::optional<Normal>> out(kGivenNormals.begin(), kGivenNormals.end());
    if (computed < out.size())
        out[computed].reset();
    return out;
}

const std::string kOneNormal =
    ".x: mended 1 normal (computed from the faces) and 0 texture coordinates (set to 0) that were not "
    "finite numbers\n";

std::vector<Quirk> Quirks()
{
    const std::string goodNormals = TextNormalsAlongside(kNoQuirk, "");
    return {
        {"text_qnan_normal",
         TextCorner(TextNormalsAlongside(0, "-1.#QNAN0;-1.#QNAN0;-1.#QNAN0;"), ""),
         GivenExcept(0),
         {},
         kOneNormal},
        {"text_ind_normal",
         TextCorner(TextNormalsAlongside(1, "-1.#IND00;1.#IND00;0;"), ""),
         GivenExcept(1),
         {},
         kOneNormal},
        {"text_inf_normal",
         TextCorner(TextNormalsAlongside(2, "0;0;1.#INF00;"), ""),
         GivenExcept(2),
         {},
         kOneNormal},
        {"text_normal_beyond_a_float",
         TextCorner(TextNormalsAlongside(3, "0;0;1e39;"), ""),
         GivenExcept(3),
         {},
         kOneNormal},
        {"binary_nan_normal",
         BinaryCorner(GivenNormalsWith(0, {kNaN, kNaN, kNaN}), {}),
         GivenExcept(0),
         {},
         kOneNormal},
        {"binary_inf_normal",
         BinaryCorner(GivenNormalsWith(3, {0, -kInf, 0}), {}),
         GivenExcept(3),
         {},
         kOneNormal},
        {"every_normal_nan",
         BinaryCorner(std::vector<float>(12, kNaN), {}),
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {},
         ".x: mended 4 normals (computed from the faces) and 0 texture coordinates (set to 0) that were not "
         "finite numbers\n"},
        {"text_qnan_texture_coordinate",
         TextCorner(goodNormals, "0.25;0.5;, 1.#QNAN0;0.75;, 0;-1.#IND00;, 1;1;;"),
         GivenExcept(kNoQuirk),
         {0.25f, 0.5f, 0, 0.75f, 0, 0, 1, 1},
         ".x: mended 0 normals (computed from the faces) and 2 texture coordinates (set to 0) that were not "
         "finite numbers\n"},
        {"binary_nan_texture_coordinate",
         BinaryCorner(GivenNormalsWith(kNoQuirk, {}), {0.25f, 0.5f, kNaN, 0.75f, 0, 0, 1, kInf}),
         GivenExcept(kNoQuirk),
         {0.25f, 0.5f, 0, 0.75f, 0, 0, 1, 0},
         ".x: mended 0 normals (computed from the faces) and 2 texture coordinates (set to 0) that were not "
         "finite numbers\n"},
        {"ordinary_numbers",
         TextCorner(goodNormals, "0;0;, 1;0;, 0;1;, 1;1;;"),
         GivenExcept(kNoQuirk),
         {0, 0, 1, 0, 0, 1, 1, 1},
         ""},
        {"text_qnan_position",
         "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;-1.#QNAN0;0;, 0;1;0;; 1; 3;0,1,2;; }\n",
         {},
         {},
         "",
         "vertex 1 has a position that is not a finite number (nan)"},
        {"binary_inf_position",
         test::BinaryWriter()
             .Name("Mesh")
             .Open()
             .Integers({3})
             .Floats({0, 0, 0, 1, 0, 0, 0, kInf, 0})
             .Integers({1, 3, 0, 1, 2})
             .Close()
             .Bytes(),
         {},
         {},
         "",
         "vertex 2 has a position that is not a finite number (inf)"},
    };
}

class ExporterQuirk : public testing::TestWithParam<Quirk>
{
protected:
    const test::DebugOutputScope debugOutput_;
};

TEST_P(ExporterQuirk, LoadsWithNumbersMendedOrRefusesANonFinitePosition)
{
    const Quirk& q = GetParam();
    platform::XMesh mesh;
    platform::Failure failure;
    ::testing::internal::CaptureStderr();
    const bool loaded = test::Load(q.bytes, mesh, failure);
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (q.refusal)
    {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(failure.kind, platform::FailureKind::Damaged);
        EXPECT_EQ(failure.reason, q.refusal);
        EXPECT_EQ(mesh.VertexCount(), 0u);
        return;
    }
    ASSERT_TRUE(loaded) << failure.reason;
    EXPECT_EQ(told, q.told);
    ASSERT_EQ(mesh.VertexCount(), q.normals.size());
    ASSERT_TRUE(mesh.hasNormals);
    // What a mesh without normals would be given: the welded normals of its faces.
    std::vector<float> computed(mesh.normals.size());
    platform::ComputeWeldedVertexNormals(
        platform::PositionView{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                               mesh.VertexCount()},
        mesh.indices.data(), mesh.TriangleCount(), reinterpret_cast<unsigned char*>(computed.data()), 12);
    for (std::size_t v = 0; v < q.normals.size(); ++v)
    {
        SCOPED_TRACE("vertex " + std::to_string(v));
        const float* n = &mesh.normals[v * 3];
        const Normal expected =
            q.normals[v] ? *q.normals[v] : Normal{computed[v * 3], computed[v * 3 + 1], computed[v * 3 + 2]};
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(std::isfinite(n[i]));
            EXPECT_NEAR(n[i], expected[static_cast<std::size_t>(i)], 1e-6f);
        }
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f);
    }
    EXPECT_EQ(mesh.hasTexCoords, !q.texCoords.empty());
    EXPECT_EQ(mesh.texCoords, q.texCoords);
}

INSTANTIATE_TEST_SUITE_P(Files, ExporterQuirk, testing::ValuesIn(Quirks()),
                         [](const testing::TestParamInfo<Quirk>& quirk)
                         { return std::string(quirk.param.name); });

// A normal with its own face indices that is not finite mends only the corners that name it: here
// the second face's flat normal, so the corners of the other two faces keep theirs.
TEST(ExporterQuirks, NormalWithItsOwnIndicesMendsOnlyTheCornersThatNameIt)
{
    const platform::XMesh mesh =
        test::LoadText(std::string("Mesh {\n ") + kCornerPositions +
                       " MeshNormals { 3; 0;0;-1;, -1.#IND00;-1.#IND00;-1.#IND00;, 0;-1;0;;\n"
                       " 3; 3;0,0,0;, 3;1,1,1;, 3;2,2,2;; }\n}\n");
    ASSERT_TRUE(mesh.hasNormals);
    ASSERT_EQ(mesh.TriangleCount(), 3u);
    std::vector<float> computed(mesh.normals.size());
    platform::ComputeWeldedVertexNormals(
        platform::PositionView{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                               mesh.VertexCount()},
        mesh.indices.data(), mesh.TriangleCount(), reinterpret_cast<unsigned char*>(computed.data()), 12);
    const Normal given[3] = {{{0, 0, -1}}, {{0, 0, 0}}, {{0, -1, 0}}};
    for (std::uint32_t t = 0; t < 3; ++t)
        for (std::uint32_t c = 0; c < 3; ++c)
        {
            SCOPED_TRACE("face " + std::to_string(t) + " corner " + std::to_string(c));
            const std::uint32_t v = mesh.indices[t * 3 + c];
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(mesh.normals[v * 3 + i], t == 1 ? computed[v * 3 + i] : given[t][i]);
        }
}

} // namespace
