// Tests of loading .x files into the merged CPU mesh: the real cube in its three encodings, and
// small fixtures for frames, 64-bit floats, polygons, normals with their own indices, materials by
// reference, effect instances, merging, adjacency, the templates that are passed over, and long
// binary runs read in place from a file.
#include "tests/support/xfile_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <unistd.h>

namespace
{

using platform::XMesh;

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Every array of two meshes that two ways of reading one model must build alike.
void ExpectSameArrays(const XMesh& a, const XMesh& b)
{
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.texCoords, b.texCoords);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.adjacency, b.adjacency);
}

const char* const kTriangleMesh = R"(
Mesh Tri {
 3;
 0.0;0.0;0.0;,
 1.0;0.0;0.0;,
 0.0;1.0;0.0;;
 1;
 3;0,1,2;;
})";

std::string Floats(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        float f;
        std::memcpy(&f, bytes.data() + i, 4);
        if (!out.empty())
            out += ' ';
        out += std::to_string(f);
    }
    return out;
}

TEST(XMeshLoad, RealCubeGivesTheSameMeshInAllThreeEncodings)
{
    XMesh meshes[3];
    const char* files[3] = {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"};
    for (int i = 0; i < 3; ++i)
    {
        platform::Failure failure;
        ASSERT_TRUE(platform::LoadXMeshFile(test::DataPath(files[i]), meshes[i], failure))
            << files[i] << ": " << failure.reason;
    }
    EXPECT_EQ(meshes[0].source, platform::XMeshSource::XText);
    EXPECT_EQ(meshes[1].source, platform::XMeshSource::XBinary);
    EXPECT_EQ(meshes[2].source, platform::XMeshSource::XCompressedBinary);

    const XMesh& text = meshes[0];
    EXPECT_EQ(text.VertexCount(), 24u);
    EXPECT_EQ(text.TriangleCount(), 12u);
    EXPECT_TRUE(text.hasNormals);
    EXPECT_TRUE(text.hasTexCoords);
    ASSERT_EQ(text.materials.size(), 1u);
    EXPECT_FALSE(text.defaultMaterial);
    EXPECT_NEAR(text.materials[0].diffuse[0], 0.639216f, 1e-6);
    EXPECT_NEAR(text.materials[0].power, 96.07843f, 1e-4);
    EXPECT_NEAR(text.materials[0].specular[2], 0.498039f, 1e-6);
    EXPECT_FALSE(text.materials[0].hasTexture);
    // The root frame turns the file's z-up cube: its first vertex (-1, -1, 1) lands at (-1, 1, -1).
    EXPECT_FLOAT_EQ(text.positions[0], -1.0f);
    EXPECT_FLOAT_EQ(text.positions[1], 1.0f);
    EXPECT_FLOAT_EQ(text.positions[2], -1.0f);

    for (int i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(files[i]);
        const XMesh& other = meshes[i];
        ASSERT_EQ(other.positions.size(), text.positions.size());
        for (std::size_t k = 0; k < text.positions.size(); ++k)
            EXPECT_NEAR(other.positions[k], text.positions[k], 1e-6);
        for (std::size_t k = 0; k < text.normals.size(); ++k)
            EXPECT_NEAR(other.normals[k], text.normals[k], 1e-6);
        EXPECT_EQ(other.texCoords, text.texCoords);
        EXPECT_EQ(other.indices, text.indices);
        EXPECT_EQ(other.attributes, text.attributes);
        EXPECT_EQ(other.adjacency, text.adjacency);
        ASSERT_EQ(other.materials.size(), 1u);
        EXPECT_NEAR(other.materials[0].diffuse[1], text.materials[0].diffuse[1], 1e-6);
    }
}

TEST(XMeshLoad, FrameTransformsApplyFromTheInnermostFrameOutwards)
{
    // Inner frame scales by 2, outer frame turns 90 degrees about z then moves by (10, 0, 0).
    const XMesh mesh = test::LoadText(std::string(R"(
Frame Outer {
 FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 10,0,0,1;; }
 Frame Inner {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  Mesh {
   3; 0;0;0;, 1;0;0;, 0;1;0;;
   1; 3;0,1,2;;
   MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; }
  }
 }
}
)") + kTriangleMesh);
    ASSERT_EQ(mesh.VertexCount(), 6u);
    const float expected[] = {10, 0, 0, 10, 2, 0, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(mesh.positions[i], expected[i], 1e-6) << i;
    // The normal turns with the frame and keeps its length despite the scale.
    EXPECT_NEAR(mesh.normals[0], 0.0f, 1e-6);
    EXPECT_NEAR(mesh.normals[1], 1.0f, 1e-6);
    EXPECT_EQ(mesh.TriangleCount(), 2u);
}

TEST(XMeshLoad, SixtyFourBitFloatsReadInTextAndBinary)
{
    test::BinaryWriter binary("0064");
    binary.Name("Mesh").Open().Integers({3}).Doubles({0.5, 0, 0, 1, 0, 0, 0, 1, 0}).Integers({1, 3, 0, 1, 2});
    binary.Name("MeshTextureCoords").Open().Integers({3}).Doubles({0.25, 0.75, 1, 0, 0, 1}).Close().Close();
    XMesh fromBinary;
    platform::Failure failure;
    ASSERT_TRUE(test::Load(binary.Bytes(), fromBinary, failure)) << failure.reason;
    EXPECT_FLOAT_EQ(fromBinary.positions[0], 0.5f);
    EXPECT_FLOAT_EQ(fromBinary.texCoords[1], 0.75f);

    const XMesh fromText = test::LoadText(kTriangleMesh, "0064");
    EXPECT_EQ(fromText.TriangleCount(), 1u);
}

TEST(XMeshLoad, PolygonsBecomeFansAroundTheirFirstCorner)
{
    const XMesh mesh = test::LoadText(R"(
Mesh {
 5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, -1;0.5;0;;
 2;
 4;0,1,2,3;,
 5;0,1,2,3,4;;
})");
    EXPECT_EQ(mesh.TriangleCount(), 5u);
    const std::vector<std::uint32_t> expected = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 3, 4};
    EXPECT_EQ(mesh.indices, expected);
}

TEST(XMeshLoad, LongFaceListsOfTrianglesWithSomePolygonsBecomeTheirFans)
{
    // Mostly triangles, in a list long enough to be read in several pieces; the normals' faces
    // repeat it. Now and then a quad or a pentagon, each a little further on from the one before,
    // so that they fall at every place among the triangles before and after them; a line and a
    // point. In text, compressed text and binary, whose lists are told apart from triangle lists.
    std::vector<int> cornersOf(9000, 3);
    for (int j = 0, f = 100; f < 9000; ++j, f += 64 + j)
        cornersOf[static_cast<std::size_t>(f)] = 4 + j % 2;
    cornersOf[4321] = 2;
    cornersOf[5000] = 1;
    std::string faceText;
    std::vector<std::uint32_t> expected, faceValues = {static_cast<std::uint32_t>(cornersOf.size())};
    const int kFaces = static_cast<int>(cornersOf.size());
    int triangles = 0;
    for (int f = 0; f < kFaces; ++f)
    {
        const int corners = cornersOf[static_cast<std::size_t>(f)];
        std::vector<std::uint32_t> corner;
        for (int i = 0; i < corners; ++i)
            corner.push_back(static_cast<std::uint32_t>((f + i) % 6));
        faceText += std::to_string(corners) + ";";
        faceValues.push_back(static_cast<std::uint32_t>(corners));
        faceValues.insert(faceValues.end(), corner.begin(), corner.end());
        for (int i = 0; i < corners; ++i)
            faceText += std::to_string(corner[static_cast<std::size_t>(i)]) + (i + 1 < corners ? "," : "");
        faceText += f + 1 < kFaces ? ";,\n" : ";;\n";
        for (int i = 2; i < corners; ++i, ++triangles)
            expected.insert(expected.end(), {corner[0], corner[static_cast<std::size_t>(i) - 1],
                                             corner[static_cast<std::size_t>(i)]});
    }
    const std::string text =
        "xof 0303txt 0032\nMesh {\n6; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, -1;0;0;, 0;-1;0;;\n" +
        std::to_string(kFaces) + ";\n" + faceText + "MeshNormals {\n6; 0;0;1;, 0;0;1;, " +
        "0;0;1;, 0;0;1;, 0;0;1;, 0;0;1;;\n" + std::to_string(kFaces) + ";\n" + faceText + "}\n}\n";
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    test::BinaryWriter w;
    w.Name("Mesh").Open().Integers({6}).Floats(positions).Integers(faceValues);
    w.Name("MeshNormals").Open().Integers({6}).Floats(normals).Integers(faceValues).Close().Close();
    for (const std::string& bytes : {text, test::Compress(text), w.Bytes()})
    {
        SCOPED_TRACE(bytes.substr(8, 4));
        XMesh mesh;
        platform::Failure failure;
        ASSERT_TRUE(test::Load(bytes, mesh, failure)) << failure.reason;
        EXPECT_EQ(mesh.TriangleCount(), static_cast<std::uint32_t>(triangles));
        EXPECT_EQ(mesh.indices, expected);
        EXPECT_EQ(mesh.VertexCount(), 6u);
    }
}

TEST(XMeshLoad, NormalsWithTheirOwnIndicesSplitSharedPositions)
{
    const XMesh mesh = test::LoadText(R"(
Mesh {
 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 2; 3;0,1,2;, 3;0,2,3;;
 MeshNormals {
  2; 0;0;-1;, 0;0;1;;
  2; 3;0,0,0;, 3;1,1,1;;
 }
 MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }
})");
    // Positions 0 and 2 carry both normals, so each gets a second vertex.
    ASSERT_EQ(mesh.VertexCount(), 6u);
    ASSERT_EQ(mesh.TriangleCount(), 2u);
    for (int corner = 0; corner < 3; ++corner)
    {
        EXPECT_FLOAT_EQ(mesh.normals[mesh.indices[corner] * 3 + 2], -1.0f);
        EXPECT_FLOAT_EQ(mesh.normals[mesh.indices[3 + corner] * 3 + 2], 1.0f);
    }
    // A split vertex keeps its position's place and texture coordinate.
    const std::uint32_t split = mesh.indices[4];
    EXPECT_GE(split, 4u);
    EXPECT_FLOAT_EQ(mesh.positions[split * 3], 1.0f);
    EXPECT_FLOAT_EQ(mesh.texCoords[split * 2 + 1], 1.0f);
    // Adjacency welds the split vertices back: the two triangles share an edge.
    EXPECT_EQ(mesh.adjacency[2], 1u);
    EXPECT_EQ(mesh.adjacency[3], 0u);
}

TEST(XMeshLoad, MeshWithoutNormalsOrMaterialsGetsOneWhiteMaterial)
{
    const XMesh mesh = test::LoadText(kTriangleMesh);
    EXPECT_FALSE(mesh.hasNormals);
    EXPECT_FALSE(mesh.hasTexCoords);
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.defaultMaterial);
    ASSERT_EQ(mesh.materials.size(), 1u);
    for (float c : mesh.materials[0].diffuse)
        EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(mesh.materials[0].hasTexture);
    EXPECT_FALSE(mesh.materials[0].hasEffect);
    EXPECT_EQ(mesh.adjacency, (std::vector<std::uint32_t>{kNone, kNone, kNone}));
}

TEST(XMeshLoad, MaterialsComeInlineOrByReferenceAndShortListsRepeatTheLastIndex)
{
    const XMesh mesh = test::LoadText(R"(
// a material defined once and named from the list
Material Red { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; }
Mesh {
 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 3; 3;0,1,2;, 3;0,2,3;, 3;1,2,3;;
 MeshMaterialList {
  2; 2; 1, 0;
  { Red }
  Material Blue { 0;0;1;0.5;; 1; 0.2;0.2;0.2;; 0;0;0;; TextureFilename { "textures\\blue.png"; } }
 }
})");
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_EQ(mesh.materials[1].diffuse[2], 1.0f);
    EXPECT_EQ(mesh.materials[1].diffuse[3], 0.5f);
    EXPECT_TRUE(mesh.materials[1].hasTexture);
    EXPECT_EQ(mesh.materials[1].textureFilename, "textures\\\\blue.png");
    // Faces 1 and 2 use material 0 (the third repeats the last entry) and come first.
    EXPECT_EQ(mesh.attributes, (std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 3),
              (std::vector<std::uint32_t>{0, 2, 3}));
}

TEST(XMeshLoad, EffectInstancesKeepDefaultsOfEveryType)
{
    const XMesh mesh = test::LoadText(std::string(R"(
Material Shaded {
 1;1;1;1;; 0; 0;0;0;; 0;0;0;;
 EffectInstance {
  "shade.fx";
  EffectParamString { "g_name"; "hello"; }
  EffectParamDWord { "g_count"; 7; }
  EffectParamFloats { "g_tint"; 3; 0.5, 0.25, 1.0; }
 }
}
Mesh {
 3; 0;0;0;, 1;0;0;, 0;1;0;;
 1; 3;0,1,2;;
 MeshMaterialList { 1; 1; 0;; { Shaded } }
})"));
    ASSERT_EQ(mesh.materials.size(), 1u);
    const platform::XMaterial& m = mesh.materials[0];
    ASSERT_TRUE(m.hasEffect);
    EXPECT_EQ(m.effectFilename, "shade.fx");
    ASSERT_EQ(m.defaults.size(), 3u);
    EXPECT_EQ(m.defaults[0].name, "g_name");
    EXPECT_EQ(m.defaults[0].type, platform::XEffectDefaultType::String);
    EXPECT_EQ(m.defaults[0].bytes, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', 0}));
    EXPECT_EQ(m.defaults[1].type, platform::XEffectDefaultType::Dword);
    EXPECT_EQ(m.defaults[1].bytes, (std::vector<std::uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(m.defaults[2].type, platform::XEffectDefaultType::Floats);
    EXPECT_EQ(Floats(m.defaults[2].bytes), "0.500000 0.250000 1.000000");
}

TEST(XMeshLoad, MergedMeshesNumberTheirSubsetsOneAfterAnother)
{
    // The second mesh has normals and the first has none: the first gets normals from its faces.
    const XMesh mesh = test::LoadText(std::string(kTriangleMesh) + R"(
Mesh {
 3; 0;0;1;, 0;1;1;, 1;0;1;;
 1; 3;0,1,2;;
 MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }
 MeshMaterialList { 1; 1; 0;; Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } }
})");
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.attributes, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(mesh.materials[1].diffuse[1], 1.0f);
    ASSERT_TRUE(mesh.hasNormals);
    EXPECT_FLOAT_EQ(mesh.normals[2], 1.0f);   // computed for the first mesh
    EXPECT_FLOAT_EQ(mesh.normals[11], -1.0f); // read for the second
}

TEST(XMeshLoad, MeshesNamedByFramesAreDrawnThereOnly)
{
    const XMesh mesh = test::LoadText(std::string(kTriangleMesh) + R"(
Frame A { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; } { Tri } }
Frame B { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,7,1;; } { Tri } }
)");
    ASSERT_EQ(mesh.VertexCount(), 6u);
    EXPECT_FLOAT_EQ(mesh.positions[2], 5.0f);
    EXPECT_FLOAT_EQ(mesh.positions[11], 7.0f);
}

TEST(XMeshLoad, VertexColoursAreReadForTheVerticesTheyName)
{
    const XMesh mesh = test::LoadText(R"(
Mesh {
 3; 0;0;0;, 1;0;0;, 0;1;0;;
 1; 3;0,1,2;;
 MeshVertexColors { 1; 2; 1.0;0.0;0.0;1.0;;; }
})");
    ASSERT_TRUE(mesh.hasColors);
    EXPECT_EQ(mesh.colors, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u}));
}

TEST(XMeshLoad, TemplatesTheLoaderDoesNotDrawArePassedOver)
{
    const XMesh mesh = test::LoadText(std::string(R"(
# a comment in the other style
template Note {
 <12345678-1234-1234-1234-123456789ABC>
 DWORD nLines;
 array STRING lines[nLines];
 [...]
}
Note { 2; "one", "two"; Note { 0;; } }
Undeclared { 1; 2; { nested braces } Child { "text with } inside"; } }
AnimTicksPerSecond { 24; }
AnimationSet Walk {
 Animation { { Tri } AnimationKey { 0; 1; 0; 4; 1.0, 0.0, 0.0, 0.0;;; } }
}
)") + R"(
Mesh Tri {
 3; 0;0;0;, 1;0;0;, 0;1;0;;
 1; 3;0,1,2;;
 XSkinMeshHeader { 1; 1; 1; }
 SkinWeights { "Bone"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }
 VertexDuplicationIndices { 3; 3; 0, 1, 2; }
})");
    EXPECT_EQ(mesh.TriangleCount(), 1u);
}

TEST(XMeshLoad, CompressedFilesReadAcrossBlocksPrimedByTheBlockBefore)
{
    // The cube's text in blocks of 300 bytes: each block refers back into the one before it.
    const std::string text = test::ReadFile(test::DataPath("test_cube_text.x"));
    const std::string packed = test::Compress(text, 300);
    XMesh fromText, fromPacked;
    platform::Failure failure;
    ASSERT_TRUE(test::Load(text, fromText, failure)) << failure.reason;
    ASSERT_TRUE(test::Load(packed, fromPacked, failure)) << failure.reason;
    EXPECT_EQ(fromPacked.source, platform::XMeshSource::XCompressedText);
    ExpectSameArrays(fromPacked, fromText);
}

// A mesh of `side` x `side` vertices in text, several megabytes, with long runs of filler between
// its values: comments and blank space far longer than any read-ahead, and a long texture name.
std::string LargeTextMesh(int side, const std::string& filler)
{
    std::string x = "xof 0303txt 0032\nMesh {\n" + std::to_string(side * side) + ";\n";
    for (int v = 0; v < side * side; ++v)
    {
        x += std::to_string(v % side) + ".125;" + std::to_string(v / side) + ".5;-0.0625;";
        x += v + 1 < side * side ? ",\n" : ";\n";
        if (v == side * side / 2)
            x += filler;
    }
    const int faces = 2 * (side - 1) * (side - 1);
    x += std::to_string(faces) + ";" + filler;
    int written = 0;
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            const int a = r * side + c, b = a + side;
            x += "3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a + 1) + ";,";
            x += "3;" + std::to_string(a + 1) + "," + std::to_string(b) + "," + std::to_string(b + 1) + ";";
            x += (written += 2) < faces ? ",\n" : ";\n";
        }
    x += "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" +
         std::string(300000, 't') + ".png\"; } } }\n}\n";
    return x;
}

TEST(XMeshLoad, CompressedTextParsedAsItInflatesGivesTheMeshAndTheReasonsOfTheWholeText)
{
    const struct
    {
        int side;
        std::string filler;
    } cases[] = {
        {150, "# " + std::string(3 << 20, 'c') + "\n"}, // one comment longer than the read-ahead
        {150, std::string(3 << 20, ' ')},               // blank space just as long
        {150, "// " + std::string(1500000, '/') + "\n" + std::string(1500000, '\n')}, // both kinds together
        {450, ""}, // values over many megabytes, inflated into pages the reader is done with
    };
    for (const auto& [side, filler] : cases)
    {
        SCOPED_TRACE(side + filler.size());
        const std::string text = LargeTextMesh(side, filler);
        XMesh fromText, fromPacked;
        platform::Failure failure;
        ASSERT_TRUE(test::Load(text, fromText, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(test::Compress(text), fromPacked, failure)) << failure.reason;
        ExpectSameArrays(fromPacked, fromText);
        ASSERT_EQ(fromPacked.materials.size(), 1u);
        EXPECT_EQ(fromPacked.materials[0].textureFilename, fromText.materials[0].textureFilename);

        // A fault near the end is told at the same line as in the plain text.
        std::string broken = text;
        broken.insert(broken.rfind("MeshMaterialList"), "3;1,2,@;");
        platform::Failure textFailure, packedFailure;
        EXPECT_FALSE(test::Load(broken, fromText, textFailure));
        EXPECT_FALSE(test::Load(test::Compress(broken), fromPacked, packedFailure));
        EXPECT_EQ(packedFailure.reason, textFailure.reason);
        EXPECT_EQ(packedFailure.kind, platform::FailureKind::Damaged);
        EXPECT_NE(textFailure.reason.find("line "), std::string::npos) << textFailure.reason;
    }
}

// A text Mesh of `side` x `side` vertices with normals and texture coordinates, each array long
// enough to be read into one of its own. The normals' faces are the mesh's, but for `ownNormals`,
// where the first face's first corner takes a normal of its own. `children` go inside the Mesh.
std::string GridMesh(const std::string& name, int side, bool ownNormals, const std::string& children)
{
    const int vertices = side * side, faces = 2 * (side - 1) * (side - 1);
    std::string positions, normals, uv, faceText;
    for (int v = 0; v < vertices; ++v)
    {
        const char* end = v + 1 < vertices ? ";,\n" : ";;\n";
        positions += std::to_string(v % side) + ".5;" + std::to_string(v / side) + ";0.25" + end;
        normals += std::string(v % 2 ? "0;0.6;0.8" : "0;0;1") + end;
        uv += std::to_string(v % side) + ".25;0.5" + end;
    }
    for (int r = 0, written = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            const int a = r * side + c, b = a + side;
            faceText +=
                "3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a + 1) + ";,";
            faceText +=
                "3;" + std::to_string(a + 1) + "," + std::to_string(b) + "," + std::to_string(b + 1) + ";";
            faceText += (written += 2) < faces ? ",\n" : ";\n";
        }
    std::string normalFaces = faceText;
    if (ownNormals)
    {
        normalFaces.replace(0, normalFaces.find(','), "3;" + std::to_string(vertices));
        normals.replace(normals.size() - 3, 3, ";,\n1;0;0;;\n");
    }
    const std::string count = std::to_string(vertices), faceCount = std::to_string(faces);
    return "Mesh " + name + " {\n" + count + ";\n" + positions + faceCount + ";\n" + faceText +
           " MeshNormals {\n" + std::to_string(vertices + (ownNormals ? 1 : 0)) + ";\n" + normals +
           faceCount + ";\n" + normalFaces + " }\n MeshTextureCoords {\n" + count + ";\n" + uv + " }\n" +
           children + "}\n";
}

TEST(XMeshLoad, LongTextArraysTheMeshTakesOverGiveTheMeshOfACopy)
{
    // A mesh read from a file takes the document's long arrays where it needs them as they are;
    // one built from a document it may not change copies them. The two must agree wherever a
    // mesh or its parts are read more than once, moved, or merged with another.
    const std::string mesh = GridMesh("M", 100, false, "");
    const std::string matrix = "FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 5,0,0,1;; }\n";
    const std::string material = "Material Red { 1;0;0;1;; 5; 1;1;1;; 0;0;0;; }\n";
    // The grid's normals as an object of their own, and two grids naming them.
    const std::size_t normalsAt = mesh.find(" MeshNormals {"), coordsAt = mesh.find(" MeshTextureCoords");
    const std::string sharedNormals =
        "MeshNormals N" + mesh.substr(normalsAt + 12, coordsAt - normalsAt - 12);
    auto namingNormals = [&](const std::string& name)
    { return "Mesh " + name + mesh.substr(6, normalsAt - 6) + " {N}\n" + mesh.substr(coordsAt); };
    struct Case
    {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"one mesh", mesh},
        {"one mesh naming a material",
         material + GridMesh("M", 100, false, "MeshMaterialList { 1; 1; 0;; {Red} }\n")},
        {"in a frame that moves it", "Frame F {\n" + matrix + mesh + "}\n"},
        {"named by two frames", mesh + "Frame F { {M} }\nFrame G {\n" + matrix + "{M} }\n"},
        {"two meshes naming one set of normals", sharedNormals + namingNormals("A") + namingNormals("B")},
        {"normals with faces of their own", GridMesh("M", 100, true, "")},
        {"after a mesh of its own", kTriangleMesh + std::string("\n") + mesh},
        {"before another mesh", mesh + kTriangleMesh},
        {"with fewer texture coordinates than vertices",
         mesh.substr(0, coordsAt) + " MeshTextureCoords { 2; 0;0;, 1;1;; }\n}\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = "xof 0303txt 0032\n" + c.body;
        platform::XDocument document;
        platform::Failure failure;
        ASSERT_TRUE(platform::ParseXFile(std::span<const char>(text.data(), text.size()), document, failure))
            << failure.reason;
        XMesh copied, taken, takenFromPacked;
        ASSERT_TRUE(platform::BuildXMesh(document, copied, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(text, taken, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(test::Compress(text), takenFromPacked, failure)) << failure.reason;
        ExpectSameArrays(taken, copied);
        ExpectSameArrays(takenFromPacked, copied);
        EXPECT_GE(taken.VertexCount(), 10000u);
    }
}

TEST(XMeshLoad, BinaryFilesMayDeclareTheirOwnTemplatesAndCarryStrings)
{
    // The real binary cube declares its templates in tokens; its SkinWeights holds a string.
    const std::string bytes = test::ReadFile(test::DataPath("test_cube_binary.x"));
    platform::XDocument doc;
    platform::Failure failure;
    ASSERT_TRUE(platform::ParseXFile(std::span<const char>(bytes.data(), bytes.size()), doc, failure))
        << failure.reason;
    bool sawBone = false;
    for (std::string_view s : doc.strings)
        sawBone |= s == "Cube";
    EXPECT_TRUE(sawBone);
}

} // namespace

namespace
{

TEST(XMeshLoad, DeclaredMaterialCountsMakeUpOnlyTheMaterialsFacesUse)
{
    // Five declared, one named, faces using the first two: two materials, the second white.
    const XMesh mesh = test::LoadText(R"(
Mesh {
 3; 0;0;0;, 1;0;0;, 0;1;0;;
 2; 3;0,1,2;, 3;0,2,1;;
 MeshMaterialList { 5; 2; 0, 1;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }
})");
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[1].diffuse[1], 1.0f);

    // The fuzzer's find: a material count flipped to almost 2^32 and a face using material 2^26.
    platform::XMesh found;
    platform::Failure failure;
    EXPECT_FALSE(platform::LoadXMeshFile(test::DataPath("fuzz_material_count.x"), found, failure));
    EXPECT_NE(failure.reason.find("faces use material 100663296, the list names 1"), std::string::npos)
        << failure.reason;
}

TEST(XMeshLoad, MirroringFramesReverseTheWindingSoFacesKeepTheirFront)
{
    const XMesh mesh = test::LoadText(R"(
Frame { FrameTransformMatrix { -1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
})");
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1}));
}

} // namespace

namespace
{

TEST(XMeshLoad, DeclDataStandsInForNormalsTextureCoordinatesAndColours)
{
    // Elements: NORMAL FLOAT3, TANGENT FLOAT3 (passed over), TEXCOORD0 FLOAT2, COLOR0 D3DCOLOR.
    const XMesh mesh = test::LoadText(R"(
Mesh {
 3; 0;0;0;, 1;0;0;, 0;1;0;;
 1; 3;0,1,2;;
 DeclData {
  4; 2;0;3;0;, 2;0;6;0;, 1;0;5;0;, 4;0;10;0;;
  27;
  0,0,1065353216, 0,0,0, 0,1056964608, 4294901760,
  0,0,1065353216, 0,0,0, 1065353216,0, 4294901760,
  0,0,1065353216, 0,0,0, 0,1065353216, 4278190335;
 }
})");
    ASSERT_TRUE(mesh.hasNormals);
    ASSERT_TRUE(mesh.hasTexCoords);
    ASSERT_TRUE(mesh.hasColors);
    EXPECT_EQ(mesh.normals[2], 1.0f);
    EXPECT_EQ(mesh.texCoords[1], 0.5f);
    EXPECT_EQ(mesh.texCoords[2], 1.0f);
    EXPECT_EQ(mesh.colors, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu}));

    platform::XMesh broken;
    platform::Failure failure;
    EXPECT_FALSE(test::Load("xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; DeclData { 1; "
                            "2;0;3;0;; 3; 0,0,0; } }",
                            broken, failure));
    EXPECT_NE(failure.reason.find("DeclData holds 3 values, its 3 vertices need 9"), std::string::npos)
        << failure.reason;
}

} // namespace

namespace
{

TEST(XMeshLoad, AdjacencyPairsEdgesAroundAWideFanAndAcrossFlippedFaces)
{
    // Forty triangles around one centre: more edges at one point than a short scan covers.
    constexpr int kRim = 40;
    std::string text = "Mesh {\n " + std::to_string(kRim + 1) + ";\n 0;0;0;";
    for (int i = 0; i < kRim; ++i)
        text +=
            ", " + std::to_string(std::cos(0.157 * i)) + ";" + std::to_string(std::sin(0.157 * i)) + ";0;";
    text += ";\n " + std::to_string(kRim) + ";\n";
    for (int i = 0; i < kRim; ++i)
        text += " 3;0," + std::to_string(1 + i) + "," + std::to_string(1 + (i + 1) % kRim) +
                (i + 1 < kRim ? ";," : ";;");
    text += "\n}";
    const XMesh fan = test::LoadText(text);
    ASSERT_EQ(fan.TriangleCount(), static_cast<std::uint32_t>(kRim));
    for (std::uint32_t t = 0; t < kRim; ++t)
    {
        EXPECT_EQ(fan.adjacency[t * 3], (t + kRim - 1) % kRim) << t;
        EXPECT_EQ(fan.adjacency[t * 3 + 1], kNone) << t;
        EXPECT_EQ(fan.adjacency[t * 3 + 2], (t + 1) % kRim) << t;
    }

    // Two faces running the same way along their shared edge are still neighbours there.
    const XMesh flipped = test::LoadText(R"(
Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 0;-1;0;; 2; 3;0,1,2;, 3;0,1,3;; })");
    EXPECT_EQ(flipped.adjacency, (std::vector<std::uint32_t>{1, kNone, kNone, 0, kNone, kNone}));
}

TEST(XMeshLoad, ManyFacesOnOneEdgePairInOrderBothWays)
{
    // Sixty copies of a triangle and sixty of its reverse: more edges on one edge than a short scan
    // covers, so the k-th copy pairs with the k-th reverse across all three edges.
    constexpr std::uint32_t kCopies = 60;
    std::string text = "Mesh {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n " + std::to_string(kCopies * 2) + ";\n";
    for (std::uint32_t t = 0; t < kCopies * 2; ++t)
        text += std::string(t < kCopies ? " 3;0,1,2;" : " 3;0,2,1;") + (t + 1 < kCopies * 2 ? "," : ";");
    text += "\n}";
    const XMesh stack = test::LoadText(text);
    ASSERT_EQ(stack.TriangleCount(), kCopies * 2);
    for (std::uint32_t t = 0; t < kCopies * 2; ++t)
        for (std::uint32_t e = 0; e < 3; ++e)
            EXPECT_EQ(stack.adjacency[t * 3 + e], t < kCopies ? t + kCopies : t - kCopies) << t << " " << e;
}

TEST(XMeshLoad, LargeMeshesPairTheEdgesOfTheirWeldedCorners)
{
    // A grid of 300 x 300 corners written as separate triangles, each with vertices of its own:
    // enough vertices and corners for the welding and the adjacency to be shared among worker
    // threads. Every inner edge pairs the two triangles on either side of it, as a walk over the
    // grid's own corner numbers finds, and every edge on the rim has no neighbour.
    constexpr std::uint32_t kSide = 300;
    std::vector<std::uint32_t> cornerOf; // the grid corner of each vertex, three a triangle
    for (std::uint32_t r = 0; r + 1 < kSide; ++r)
        for (std::uint32_t c = 0; c + 1 < kSide; ++c)
        {
            const std::uint32_t a = r * kSide + c, b = a + kSide;
            cornerOf.insert(cornerOf.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    const std::size_t triangles = cornerOf.size() / 3;
    std::string text = "Mesh {\n" + std::to_string(cornerOf.size()) + ";\n";
    for (std::size_t v = 0; v < cornerOf.size(); ++v)
        text += std::to_string(cornerOf[v] % kSide) + ";" + std::to_string(cornerOf[v] / kSide) + ";0" +
                (v + 1 < cornerOf.size() ? ";,\n" : ";;\n");
    text += std::to_string(triangles) + ";\n";
    for (std::size_t t = 0; t < triangles; ++t)
        text += "3;" + std::to_string(3 * t) + "," + std::to_string(3 * t + 1) + "," +
                std::to_string(3 * t + 2) + (t + 1 < triangles ? ";,\n" : ";;\n");
    const XMesh mesh = test::LoadText(text + "}\n");
    ASSERT_EQ(mesh.TriangleCount(), triangles);

    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> trianglesOnEdge;
    auto edge = [&](std::size_t t, std::size_t e)
    {
        const std::uint64_t from = cornerOf[3 * t + e], to = cornerOf[3 * t + (e + 1) % 3];
        return std::min(from, to) << 32 | std::max(from, to);
    };
    for (std::size_t t = 0; t < triangles; ++t)
        for (std::size_t e = 0; e < 3; ++e)
            trianglesOnEdge[edge(t, e)].push_back(static_cast<std::uint32_t>(t));
    std::vector<std::uint32_t> expected;
    for (std::size_t t = 0; t < triangles; ++t)
        for (std::size_t e = 0; e < 3; ++e)
        {
            const std::vector<std::uint32_t>& on = trianglesOnEdge[edge(t, e)];
            expected.push_back(on.size() < 2 ? kNone : on[0] == t ? on[1] : on[0]);
        }
    EXPECT_EQ(mesh.adjacency, expected);
}

} // namespace

namespace
{

TEST(XMeshLoad, StandardNamesSpelledInAnotherCaseAreStillRead)
{
    const XMesh mesh = test::LoadText(R"(
mesh {
 3; 0;0;0;, 1;0;0;, 0;1;0;;
 1; 3;0,1,2;;
 MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFileName { "tex.png"; } } }
})");
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].textureFilename, "tex.png");
}

} // namespace

namespace
{

// A strip of 2 x `columns` vertices and its quads, in binary tokens. `nameLength` shifts every list
// that follows off four-byte alignment; `split` cuts the face list into two lists at that value, so
// the faces lie in more than one piece of the file.
std::string BinaryStrip(std::uint32_t columns, std::size_t nameLength, std::size_t split)
{
    std::vector<float> positions, normals, uv;
    for (std::uint32_t c = 0; c < columns; ++c)
        for (std::uint32_t r = 0; r < 2; ++r)
        {
            const auto x = static_cast<float>(c), y = static_cast<float>(r);
            positions.insert(positions.end(), {x, y, 0.25f * x});
            normals.insert(normals.end(), {0, 0, 1});
            uv.insert(uv.end(), {x / static_cast<float>(columns), y});
        }
    std::vector<std::uint32_t> faces = {columns - 1}, materials = {2, columns - 1};
    for (std::uint32_t c = 0; c + 1 < columns; ++c)
    {
        faces.insert(faces.end(), {4, 2 * c, 2 * c + 2, 2 * c + 3, 2 * c + 1});
        materials.push_back(c % 3 == 0 ? 1 : 0);
    }
    auto facesIn = [&](test::BinaryWriter& w)
    {
        if (split == 0 || split >= faces.size())
            w.Integers(faces);
        else
            w.Integers(std::vector<std::uint32_t>(faces.begin(),
                                                  faces.begin() + static_cast<std::ptrdiff_t>(split)))
                .Integers(std::vector<std::uint32_t>(faces.begin() + static_cast<std::ptrdiff_t>(split),
                                                     faces.end()));
    };
    test::BinaryWriter w;
    w.Name("Mesh").Name(std::string(nameLength, 'm')).Open().Integers({2 * columns}).Floats(positions);
    facesIn(w);
    w.Name("MeshNormals").Open().Integers({2 * columns}).Floats(normals);
    facesIn(w);
    w.Close();
    w.Name("MeshTextureCoords").Open().Integers({2 * columns}).Floats(uv).Close();
    w.Name("MeshMaterialList").Open().Integers(materials);
    for (float red : {1.0f, 0.5f})
        w.Name("Material").Open().Floats({red, 1, 1, 1, 8, 0, 0, 0, 0, 0, 0}).Close();
    w.Close().Close();
    return w.Bytes();
}

TEST(XMeshLoad, LongBinaryRunsReadInPlaceFromAFileGiveTheMeshOfACopy)
{
    struct Case
    {
        const char* what;
        std::size_t nameLength, split;
    };
    // The face list is its count, then (4, four corners) per face: faces begin at values 1, 6, 11 ...
    const Case cases[] = {{"aligned, one face list", 2, 0},
                          {"off alignment", 3, 0},
                          {"face list cut between faces", 5, 3001},
                          {"a face cut across two lists", 1, 3004}};
    const auto folder =
        std::filesystem::temp_directory_path() / ("xmesh_in_place_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string bytes = BinaryStrip(1500, c.nameLength, c.split);
        const std::string path = (folder / "strip.x").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        XMesh copied, inPlace;
        platform::Failure failure;
        ASSERT_TRUE(test::Load(bytes, copied, failure)) << failure.reason;
        ASSERT_TRUE(platform::LoadXMeshFile(path, inPlace, failure)) << failure.reason;
        EXPECT_EQ(inPlace.TriangleCount(), 2998u);
        ExpectSameArrays(inPlace, copied);
        ASSERT_EQ(inPlace.materials.size(), 2u);
        EXPECT_EQ(inPlace.materials[1].diffuse[0], 0.5f);
        EXPECT_EQ(inPlace.positions[3 * 2999 + 2], 0.25f * 1499);
    }
    std::filesystem::remove_all(folder);
}

TEST(XMeshLoad, CompressedBinaryParsedAsItInflatesGivesTheMeshAndTheReasonsOfThePlainFile)
{
    // Lists that span many blocks, faces cut across lists, and a strip of tens of megabytes whose
    // lists are inflated into pages the reader is done with; a fault near the end is told at the
    // same byte as in the plain file.
    const struct
    {
        const char* what;
        std::uint32_t columns;
        std::size_t split, blockSize;
    } cases[] = {{"small blocks", 1500, 0, 300},
                 {"a face cut across two lists", 1500, 3004, 32768},
                 {"tens of megabytes", 400000, 0, 32768}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string plain = BinaryStrip(c.columns, 3, c.split);
        XMesh fromPlain, fromPacked;
        platform::Failure failure;
        ASSERT_TRUE(test::Load(plain, fromPlain, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(test::Compress(plain, c.blockSize), fromPacked, failure)) << failure.reason;
        EXPECT_EQ(fromPacked.source, platform::XMeshSource::XCompressedBinary);
        EXPECT_EQ(fromPacked.TriangleCount(), 2 * (c.columns - 1));
        ExpectSameArrays(fromPacked, fromPlain);

        std::string broken = plain;
        broken.replace(broken.size() - 2, 2, std::string("\x63\x00", 2)); // the last '}' an unknown token
        platform::Failure plainFailure, packedFailure;
        EXPECT_FALSE(test::Load(broken, fromPlain, plainFailure));
        EXPECT_FALSE(test::Load(test::Compress(broken, c.blockSize), fromPacked, packedFailure));
        EXPECT_EQ(packedFailure.reason, plainFailure.reason);
        EXPECT_EQ(packedFailure.kind, platform::FailureKind::Damaged);
        EXPECT_NE(plainFailure.reason.find("unknown token 99"), std::string::npos) << plainFailure.reason;
    }
}

TEST(XMeshLoad, LargeMappedFilesGiveTheMeshOfTheirBytesHeldInMemory)
{
    // Files of several times the few megabytes after which a mapped file's pages are handed back
    // as the parser reads past them: the text grid's normals repeat its faces, whose bytes are
    // handed back before they are compared again; the binary strip's long lists are read in place
    // from pages handed back before. Both must read as the bytes held in memory do, and a fault
    // near the end of the text is told at the same line.
    const std::string text = "xof 0303txt 0032\n" + GridMesh("M", 300, false, "");
    std::string broken = text;
    broken.insert(broken.rfind(" MeshTextureCoords"), "3;1,2,@;");
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {{"text", text}, {"binary", BinaryStrip(120000, 3, 0)}, {"broken text", broken}};
    const auto folder =
        std::filesystem::temp_directory_path() / ("xmesh_mapped_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        ASSERT_GT(bytes.size(), std::size_t{10} << 20);
        const std::string path = (folder / "large.x").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        XMesh held, mapped;
        platform::Failure heldFailure, mappedFailure;
        const bool loaded = test::Load(bytes, held, heldFailure);
        EXPECT_EQ(platform::LoadXMeshFile(path, mapped, mappedFailure), loaded) << mappedFailure.reason;
        EXPECT_EQ(mappedFailure.reason, heldFailure.reason);
        EXPECT_EQ(mappedFailure.kind, heldFailure.kind);
        ExpectSameArrays(mapped, held);
        EXPECT_EQ(loaded, std::string(what) != "broken text") << heldFailure.reason;
    }
    std::filesystem::remove_all(folder);
}

} // namespace

namespace
{

// A strip of quads with one normal per vertex and a second normal for the strip's end, in text and
// in binary. The normals' faces repeat the mesh's faces, except face `differs`, whose first corner
// takes the end's normal (none differs when it is past the last face).
struct StripFiles
{
    std::string text, binary;
};

StripFiles NormalsStrip(std::uint32_t columns, std::uint32_t differs)
{
    const std::uint32_t vertices = 2 * columns, quads = columns - 1;
    std::vector<float> positions, normals;
    std::vector<std::uint32_t> faces = {quads}, normalFaces = {quads};
    std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string(vertices) + ";\n";
    std::string normalText = " MeshNormals {\n" + std::to_string(vertices + 1) + ";\n";
    for (std::uint32_t v = 0; v < vertices; ++v)
    {
        const auto x = static_cast<float>(v / 2), y = static_cast<float>(v % 2);
        positions.insert(positions.end(), {x, y, 0});
        normals.insert(normals.end(), {0, 0, 1});
        text += std::to_string(v / 2) + ";" + std::to_string(v % 2) + ";0;,\n";
        normalText += "0;0;1;,\n";
    }
    normals.insert(normals.end(), {1, 0, 0});
    text.replace(text.size() - 2, 1, ";");
    normalText += "1;0;0;;\n";
    std::string faceText = std::to_string(quads) + ";\n", normalFaceText = faceText;
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        const std::uint32_t corners[4] = {2 * q, 2 * q + 2, 2 * q + 3, 2 * q + 1};
        faces.push_back(4);
        normalFaces.push_back(4);
        faceText += "4;";
        normalFaceText += "4;";
        for (int i = 0; i < 4; ++i)
        {
            const std::uint32_t normal = q == differs && i == 0 ? vertices : corners[i];
            faces.push_back(corners[i]);
            normalFaces.push_back(normal);
            faceText += std::to_string(corners[i]) + (i < 3 ? "," : ";");
            normalFaceText += std::to_string(normal) + (i < 3 ? "," : ";");
        }
        faceText += q + 1 < quads ? ",\n" : ";\n";
        normalFaceText += q + 1 < quads ? ",\n" : ";\n";
    }
    StripFiles files;
    files.text = text + faceText + normalText + normalFaceText + " }\n}\n";
    test::BinaryWriter w;
    w.Name("Mesh").Open().Integers({vertices}).Floats(positions).Integers(faces);
    w.Name("MeshNormals")
        .Open()
        .Integers({vertices + 1})
        .Floats(normals)
        .Integers(normalFaces)
        .Close()
        .Close();
    files.binary = w.Bytes();
    return files;
}

TEST(XMeshLoad, NormalFacesRepeatingTheMeshFacesGiveTheMeshOfTheirOwnCopy)
{
    constexpr std::uint32_t kColumns = 2000;
    // The binary form is read by copying every list; the text form compares the normals' faces
    // with the mesh's and keeps one list where they are alike, and so does the compressed text,
    // whose bytes are gone by then, from the hashes of the pieces the mesh's faces were read in,
    // and the compressed binary, from the values the mesh's faces were copied into.
    for (const std::uint32_t differs : {kColumns, 0u, 1000u, kColumns - 2})
    {
        SCOPED_TRACE(differs);
        const StripFiles files = NormalsStrip(kColumns, differs);
        XMesh fromText, fromPacked, fromBinary, fromPackedBinary;
        platform::Failure failure;
        ASSERT_TRUE(test::Load(files.text, fromText, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(test::Compress(files.text), fromPacked, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(files.binary, fromBinary, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(test::Compress(files.binary), fromPackedBinary, failure)) << failure.reason;
        EXPECT_EQ(fromText.VertexCount(), 2 * kColumns + (differs > 0 && differs < kColumns ? 1 : 0));
        ExpectSameArrays(fromText, fromBinary);
        ExpectSameArrays(fromPacked, fromBinary);
        ExpectSameArrays(fromPackedBinary, fromBinary);
    }
}

TEST(XMeshLoad, NormalFacesTakeTheMeshFacesOnlyWhereTheirValuesAreTheSame)
{
    // Eleven vertices, each with a normal of its own, and two triangles.
    std::vector<float> positions, normals;
    std::string vertexText, normalText;
    for (int v = 0; v < 11; ++v)
    {
        positions.insert(positions.end(), {static_cast<float>(v), static_cast<float>(v % 3), 0});
        normals.insert(normals.end(), {0, static_cast<float>(v % 2), static_cast<float>(1 - v % 2)});
        const char* end = v < 10 ? ";,\n" : ";;\n";
        vertexText += std::to_string(v) + ";" + std::to_string(v % 3) + ";0" + end;
        normalText += "0;" + std::to_string(v % 2) + ";" + std::to_string(1 - v % 2) + end;
    }
    const std::vector<std::uint32_t> faces = {2, 3, 0, 2, 1, 3, 4, 3, 1};
    struct Case
    {
        const char* what;
        const char* normalFaces;
        std::vector<std::uint32_t> values;
    };
    const Case cases[] = {
        {"the same text", "2;3;0,2,1;,3;4,3,1;;", faces},
        {"the same values laid out otherwise", "2; 3; 0, 2, 1;,\n  3; 4, 3, 1;;", faces},
        {"the same text up to a longer last index", "2;3;0,2,1;,3;4,3,10;;", {2, 3, 0, 2, 1, 3, 4, 3, 10}},
        // The faces were read in pieces, the first of two values: here its last number goes on.
        {"the same text up to a longer index where a piece ends",
         "2;3;01,2,1;,3;4,3,1;;",
         {2, 3, 1, 2, 1, 3, 4, 3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = "xof 0303txt 0032\nMesh {\n11;\n" + vertexText + "2;3;0,2,1;,3;4,3,1;;\n" +
                                 " MeshNormals {\n11;\n" + normalText + c.normalFaces + "\n }\n}\n";
        test::BinaryWriter w;
        w.Name("Mesh").Open().Integers({11}).Floats(positions).Integers(faces);
        w.Name("MeshNormals").Open().Integers({11}).Floats(normals).Integers(c.values).Close().Close();
        XMesh fromText, fromPacked, fromBinary;
        platform::Failure failure;
        ASSERT_TRUE(test::Load(text, fromText, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(test::Compress(text), fromPacked, failure)) << failure.reason;
        ASSERT_TRUE(test::Load(w.Bytes(), fromBinary, failure)) << failure.reason;
        ExpectSameArrays(fromText, fromBinary);
        ExpectSameArrays(fromPacked, fromBinary);
    }
}

} // namespace
