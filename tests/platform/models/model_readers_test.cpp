// Tests of the glTF and OBJ readers through the program's one model-file entry: the box in every
// glTF container, node transforms, OBJ polygons and materials, the front-facing winding the .x
// files have, and broken files of each format refused with a reason.
#include "tests/support/model_fixtures.h"
#include "tests/support/xfile_test_support.h"

#include "platform/loading/model_file.h"
#include "platform/models/polygon_triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace
{

// A refusal is recorded with EXPECT_TRUE, so the test goes on with whatever mesh the load left
// behind. Tests that index into the arrays therefore assert a triangle, vertex or material count
// first, which stops them before they read an empty mesh.
platform::XMesh LoadOk(const std::filesystem::path& path)
{
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    EXPECT_TRUE(platform::LoadModelFile(path.string(), mesh, failure)) << path << ": " << failure.reason;
    return mesh;
}

// Compares the box around all positions with the expected corners, axis by axis. The tolerance is
// absolute, which suits these models of a few units in size.
void ExpectBounds(const platform::XMesh& mesh, std::array<float, 3> lo, std::array<float, 3> hi)
{
    const test::Bounds b = test::BoundsOf(mesh);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(b.lo[i], lo[i], 1e-5) << "axis " << i;
        EXPECT_NEAR(b.hi[i], hi[i], 1e-5) << "axis " << i;
    }
}

// Declared here because the strip and fan test below calls it ahead of its definition.
void ExpectFacesTowardMinusZ(const platform::XMesh& mesh, std::uint32_t first, std::uint32_t count);

// The .x files' convention, which the interchange readers must match.
TEST(ModelReaders, XCubeTurnsEveryFrontOutwards)
{
    const platform::XMesh cube = LoadOk(test::DataPath("test_cube_text.x"));
    // Without this check an empty mesh would pass the next one, since 0 outward triangles equal 0
    // triangles.
    ASSERT_GT(cube.TriangleCount(), 0u);
    EXPECT_EQ(test::OutwardTriangles(cube, 0, cube.TriangleCount()), cube.TriangleCount());
}

TEST(ModelReaders, TexturedBoxReadsAlikeInEveryGltfContainer)
{
    // All the files are written before the loop because box.gltf needs both box.bin and box.png
    // beside it. The other two carry their geometry inside and differ only in where the same
    // buffer is held, so one set of expectations serves all three.
    const auto folder = test::FreshFolder("box");
    test::WriteFile(folder / "box.gltf", test::BoxGltf("box.bin"));
    test::WriteFile(folder / "box.bin", test::BoxBuffer());
    test::WriteFile(folder / "box.png", test::SmallPng());
    test::WriteFile(folder / "box.glb", test::BoxGlb());
    test::WriteFile(folder / "embedded.gltf", test::BoxGltf(test::DataUri(test::BoxBuffer())));

    for (const char* name : {"box.gltf", "box.glb", "embedded.gltf"})
    {
        SCOPED_TRACE(name);
        const platform::XMesh mesh = LoadOk(folder / name);
        EXPECT_EQ(mesh.TriangleCount(), 12u);
        // Six faces of four corners each: 36 indices share 24 vertices. Fewer would mean corners
        // merged across an edge, which would lose the separate face normals, and 36 would mean the
        // sharing was lost.
        EXPECT_EQ(mesh.VertexCount(), 24u);
        EXPECT_TRUE(mesh.hasNormals);
        EXPECT_TRUE(mesh.hasTexCoords);
        // z turned around into the left-handed space.
        ExpectBounds(mesh, {0, 0, -test::kBoxSize[2]}, {test::kBoxSize[0], test::kBoxSize[1], 0});
        EXPECT_EQ(test::OutwardTriangles(mesh, 0, 12), 12u);
        ASSERT_EQ(mesh.materials.size(), 1u);
        const platform::XMaterial& m = mesh.materials[0];
        EXPECT_FLOAT_EQ(m.diffuse[0], 0.5f);
        EXPECT_FLOAT_EQ(m.diffuse[1], 0.25f);
        EXPECT_FLOAT_EQ(m.diffuse[2], 1.0f);
        ASSERT_TRUE(m.hasTexture);
        // The name is kept relative to the model's folder, which is why joining it to that folder
        // must give a file that exists.
        EXPECT_EQ(m.textureFilename, "box.png");
        EXPECT_TRUE(std::filesystem::exists(folder / m.textureFilename));
        // Normals turned with the coordinates: each still points out of its face.
        for (std::uint32_t t = 0; t < 12; ++t)
        {
            const float* a = &mesh.positions[std::size_t{mesh.indices[t * 3]} * 3];
            const float* b = &mesh.positions[std::size_t{mesh.indices[t * 3 + 1]} * 3];
            const float* c = &mesh.positions[std::size_t{mesh.indices[t * 3 + 2]} * 3];
            const float* n = &mesh.normals[std::size_t{mesh.indices[t * 3]} * 3];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                        e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product of two edges follows the triangle's winding. It is not normalised
            // because only the sign of its dot product with the stored normal matters: a positive
            // value means winding and normal point to the same side. Turning the normals around
            // but not the winding, or the reverse, would make it negative.
            const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                   e1[0] * e2[1] - e1[1] * e2[0]};
            EXPECT_GT(face[0] * n[0] + face[1] * n[1] + face[2] * n[2], 0.0f) << "triangle " << t;
        }
        // Adjacency holds one neighbour for each triangle edge, three to a triangle, so 12
        // triangles need 36 entries, as many as there are indices.
        EXPECT_EQ(mesh.adjacency.size(), mesh.indices.size());
    }
    EXPECT_STREQ(platform::ModelSourceName(LoadOk(folder / "box.glb")), "glTF binary");
    std::filesystem::remove_all(folder);
}

// Skins, morph targets and animations leave the model in its rest pose.
TEST(ModelReaders, SkinsMorphTargetsAndAnimationsDrawTheRestPose)
{
    std::string box = test::BoxGltf(test::DataUri(test::BoxBuffer()));
    // Each call edits the same captured string, so later replacements work on the result of
    // earlier ones. ASSERT_NE leaves only the lambda, not the test, when the text is not found.
    const auto replace = [&box](const std::string& from, const std::string& to)
    {
        const std::size_t at = box.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        box.replace(at, from.size(), to);
    };
    // The morph target uses accessor 1, the box's normals, as position offsets. Adding them would
    // push the corners outwards and change the bounds checked below.
    replace(R"("indices": 3, "material": 0})",
            R"("indices": 3, "material": 0, "targets": [{"POSITION": 1}]})");
    // The skin's only joint is node 1, which stands 5 units along x, and the animation drives that
    // same node. The animation borrows accessors the box already has, 3 for its input and 0 for
    // its output. If the skin or the animation moved the mesh, the bounds would no longer start at
    // x = 0.
    replace(R"("nodes": [{"mesh": 0}])", R"("nodes": [{"mesh": 0, "skin": 0}, {"translation": [5, 0, 0]}],
        "skins": [{"joints": [1]}],
        "animations": [{"channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}],
                        "samplers": [{"input": 3, "output": 0}]}])");
    const auto folder = test::FreshFolder("rest");
    test::WriteFile(folder / "rest.gltf", box);
    const platform::XMesh mesh = LoadOk(folder / "rest.gltf");
    EXPECT_EQ(mesh.TriangleCount(), 12u);
    ExpectBounds(mesh, {0, 0, -test::kBoxSize[2]}, {test::kBoxSize[0], test::kBoxSize[1], 0});
    std::filesystem::remove_all(folder);
}

// An image held inside the model (the .glb binary chunk, a buffer view of the .bin, a data URI)
// has no file to look up: the material carries the image's bytes and media type instead.
TEST(ModelReaders, ImageInsideTheModelTravelsWithItsMaterial)
{
    // These bytes are the yardstick for every case: whichever way the image is stored, the
    // material must give back exactly this string.
    const std::string png = test::SmallPng();
    const auto folder = test::FreshFolder("inside");
    // The .gltf whose image is a view of its .bin: the .glb's JSON, with its buffer named.
    const std::string glb = test::BoxGlb(png);
    // A .glb starts with a 12-byte header, followed by the JSON chunk's length at byte 12, its
    // type at 16 and its text at 20. The length is copied with memcpy because the string's bytes
    // need not be aligned for a 32-bit read.
    std::uint32_t jsonBytes = 0;
    std::memcpy(&jsonBytes, glb.data() + 12, 4);
    std::string viewJson = glb.substr(20, jsonBytes);
    // The binary chunk follows the JSON text, and its own length and type take 8 bytes, so the
    // buffer starts at 20 + jsonBytes + 8 and runs to the end of the file.
    const std::string bin = glb.substr(20 + jsonBytes + 8);
    // Only the opening brace is replaced, so an object {"byteLength": n} becomes {"uri":
    // "box.bin", "byteLength": n}. The buffer keeps its length and its views keep their offsets,
    // but the bytes now come from a file.
    viewJson.replace(viewJson.find(R"({"byteLength")"), 1, R"({"uri": "box.bin", )");
    test::WriteFile(folder / "box.bin", bin);
    // The last case passes no media type to DataUri, and the material must then report an empty
    // one rather than a guess from the bytes.
    struct Case
    {
        const char* name;
        std::string file;
        const char* mimeType;
    } cases[] = {
        {"box.glb", glb, "image/png"},
        {"view.gltf", viewJson, "image/png"},
        {"typed.gltf", test::BoxGltf(test::DataUri(test::BoxBuffer()), test::DataUri(png, "image/png")),
         "image/png"},
        {"untyped.gltf", test::BoxGltf(test::DataUri(test::BoxBuffer()), test::DataUri(png)), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::WriteFile(folder / c.name, c.file);
        const platform::XMesh mesh = LoadOk(folder / c.name);
        EXPECT_EQ(mesh.TriangleCount(), 12u);
        ASSERT_EQ(mesh.materials.size(), 1u);
        const platform::XMaterial& m = mesh.materials[0];
        EXPECT_FALSE(m.hasTexture);
        EXPECT_FLOAT_EQ(m.diffuse[1], 0.25f);
        // Asserted because the lines below read through the pointer.
        ASSERT_NE(m.embeddedTexture, nullptr);
        EXPECT_EQ(m.embeddedTexture->mimeType, c.mimeType);
        // Compares length and content together, so a buffer view read past its end or a data URI
        // decoded short fails here.
        EXPECT_EQ(std::string(m.embeddedTexture->bytes.begin(), m.embeddedTexture->bytes.end()), png);
    }
    // A texture named by file carries no bytes.
    test::WriteFile(folder / "named.glb", test::BoxGlb());
    EXPECT_EQ(LoadOk(folder / "named.glb").materials[0].embeddedTexture, nullptr);
    std::filesystem::remove_all(folder);
}

// A unit square in the xy plane, its front toward +z, as strip, fan or plain triangles without
// indices; texture coordinates as normalised 16-bit values; a sparse accessor moving one corner.
std::string SquareGltf(const char* mode, const std::vector<std::array<float, 2>>& corners, bool sparse)
{
    // The buffer holds positions of 12 bytes a corner, texture coordinates of 4 bytes a corner,
    // then 4 bytes for the sparse index and 12 for its value. With four corners the parts start at
    // 0, 48, 64 and 68, and the buffer ends at 80.
    std::string bin;
    // Writes as many bytes as the argument's type has, so the type passed decides the layout. This
    // is why the sparse index below is spelled as std::uint16_t: a plain 1 would be an int and
    // take 4 bytes.
    const auto put = [&bin](const auto& value)
    { bin.append(reinterpret_cast<const char*>(&value), sizeof value); };
    for (const auto& c : corners)
        for (float f : {c[0], c[1], 0.0f})
            put(f);
    const std::size_t uvOffset = bin.size();
    // Maps 0 to 0 and 1 to 65535, which the reader divides back to 1.0. It holds only for corners
    // between 0 and 1, because a larger value would not fit in 16 bits.
    for (const auto& c : corners)
        for (float f : c)
            put(static_cast<std::uint16_t>(f * 65535.0f));
    const std::size_t sparseOffset = bin.size();
    // The index names corner 1. The zero after it is padding that brings the floats to a multiple
    // of 4 bytes, and the view over both is 4 bytes long although the accessor reads only the
    // first 2. These bytes are written in the plain case too, where no accessor refers to them.
    put(std::uint16_t{1});
    put(std::uint16_t{0});
    for (float f : {2.0f, 0.0f, 0.0f})
        put(f);
    const std::string count = std::to_string(corners.size());
    return R"({"asset": {"version": "2.0"},
      "buffers": [{"uri": ")" +
           test::DataUri(bin) + R"(", "byteLength": )" + std::to_string(bin.size()) + R"(}],
      "bufferViews": [{"buffer": 0, "byteLength": )" +
           std::to_string(uvOffset) + R"(},
                      {"buffer": 0, "byteOffset": )" +
           std::to_string(uvOffset) + R"(, "byteLength": )" + std::to_string(sparseOffset - uvOffset) + R"(},
                      {"buffer": 0, "byteOffset": )" +
           std::to_string(sparseOffset) + R"(, "byteLength": 4},
                      {"buffer": 0, "byteOffset": )" +
           std::to_string(sparseOffset + 4) + R"(, "byteLength": 12}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
           count + R"(, "type": "VEC3")" +
           (sparse ? R"(, "sparse": {"count": 1, "indices": {"bufferView": 2, "componentType": 5123},
                                      "values": {"bufferView": 3}})"
                   : "") +
           R"(},
                    {"bufferView": 1, "componentType": 5123, "normalized": true, "count": )" +
           count + R"(, "type": "VEC2"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "mode": )" +
           mode + R"(}]}],
      "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}]})";
}

TEST(ModelReaders, StripsFansAndUnindexedTrianglesKeepTheirFronts)
{
    // Corner 1 is (1, 0) in every list, because the sparse value replaces that corner. In the
    // strip, taking corners 1, 2, 3 in order would turn the second triangle the other way from the
    // first, so the reader has to swap two of them. The fan makes 0, 1, 2 and 0, 2, 3, and the
    // plain list names those same two triangles in full.
    const struct
    {
        const char* name;
        const char* mode;
        std::vector<std::array<float, 2>> corners;
    } cases[] = {
        {"strip", "5", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"fan", "6", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"triangles", "4", {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}},
    };
    const auto folder = test::FreshFolder("modes");
    for (const auto& c : cases)
        for (const bool sparse : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (sparse ? " sparse" : ""));
            test::WriteFile(folder / "square.gltf", SquareGltf(c.mode, c.corners, sparse));
            const platform::XMesh mesh = LoadOk(folder / "square.gltf");
            ASSERT_EQ(mesh.TriangleCount(), 2u);
            ExpectFacesTowardMinusZ(mesh, 0, 2);
            // The sparse value moves corner 1 from (1, 0) to (2, 0).
            ExpectBounds(mesh, {0, 0, 0}, {sparse ? 2.0f : 1.0f, 1, 0});
            ASSERT_TRUE(mesh.hasTexCoords);
            // Drawn flat, each triangle has corners of its own: corner 1's copies are found by place.
            std::uint32_t cornerOnes = 0;
            // Only corner 1 has x above 0.5 and y below 0.5, whether it stands at (1, 0) or was
            // moved to (2, 0). Its texture coordinate must stay (1, 0), since the sparse data
            // changes positions alone. In the strip both triangles use this corner, so more than
            // one copy may be found.
            for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
                if (mesh.positions[std::size_t{v} * 3] > 0.5f &&
                    mesh.positions[std::size_t{v} * 3 + 1] < 0.5f)
                {
                    ++cornerOnes;
                    EXPECT_FLOAT_EQ(mesh.texCoords[std::size_t{v} * 2], 1.0f);
                    EXPECT_FLOAT_EQ(mesh.texCoords[std::size_t{v} * 2 + 1], 0.0f);
                }
            // Makes sure the loop above compared something, as it would pass in silence if no
            // vertex matched.
            EXPECT_GT(cornerOnes, 0u);
            // No material: one white subset, marked as the .x path marks a mesh without a list.
            ASSERT_EQ(mesh.materials.size(), 1u);
            EXPECT_TRUE(mesh.defaultMaterial);
            EXPECT_FALSE(mesh.materials[0].hasTexture);
        }
    std::filesystem::remove_all(folder);
}

TEST(ModelReaders, NodeTransformsOfTheDefaultSceneArePlaced)
{
    const auto folder = test::FreshFolder("nodes");
    test::WriteFile(folder / "nodes.gltf", test::NodeHierarchyGltf());
    const platform::XMesh mesh = LoadOk(folder / "nodes.gltf");
    // The second scene is the default: a scaled box under a translated parent, a mirrored one and
    // a rotated one.
    ASSERT_EQ(mesh.TriangleCount(), 36u);
    // Each box gives 12 triangles, and the boxes' triangles stay together, so the loop below can
    // check each box on its own by its range. A mirroring transform reverses the winding, which
    // the reader has to undo for that box only.
    ExpectBounds(mesh, {-1, 0, -2}, {12, 6, 0});
    // The mirrored box keeps its fronts outwards too.
    for (std::uint32_t box = 0; box < 3; ++box)
        EXPECT_EQ(test::OutwardTriangles(mesh, box * 12, 12), 12u) << "box " << box;
    std::filesystem::remove_all(folder);
}

// Looks at x and y alone, so it suits faces lying in the xy plane. Turning z around leaves x and y
// as they were, so the reader must also reverse the corner order: (0,0), (1,0), (0,1) gives +1 as
// written and -1 once reversed. A triangle without area gives 0 and fails as well.
void ExpectFacesTowardMinusZ(const platform::XMesh& mesh, std::uint32_t first, std::uint32_t count)
{
    for (std::uint32_t t = first; t < first + count; ++t)
    {
        const float* a = &mesh.positions[std::size_t{mesh.indices[t * 3]} * 3];
        const float* b = &mesh.positions[std::size_t{mesh.indices[t * 3 + 1]} * 3];
        const float* c = &mesh.positions[std::size_t{mesh.indices[t * 3 + 2]} * 3];
        const double z =
            (double{b[0]} - a[0]) * (double{c[1]} - a[1]) - (double{b[1]} - a[1]) * (double{c[0]} - a[0]);
        // Faces written counter-clockwise toward +z face the viewer at -z once z is turned around.
        EXPECT_LT(z, 0) << "triangle " << t;
    }
}

// Sums the triangles' areas as seen along z. Absolute values keep triangles of opposite winding
// from cancelling, so a split that reaches outside a concave polygon gives a larger sum than the
// polygon's own area.
double AreaOf(const platform::XMesh& mesh, std::uint32_t first, std::uint32_t count)
{
    double area = 0;
    for (std::uint32_t t = first; t < first + count; ++t)
    {
        const float* a = &mesh.positions[std::size_t{mesh.indices[t * 3]} * 3];
        const float* b = &mesh.positions[std::size_t{mesh.indices[t * 3 + 1]} * 3];
        const float* c = &mesh.positions[std::size_t{mesh.indices[t * 3 + 2]} * 3];
        area += std::fabs((double{b[0]} - a[0]) * (double{c[1]} - a[1]) -
                          (double{b[1]} - a[1]) * (double{c[0]} - a[0])) /
                2;
    }
    return area;
}

TEST(ModelReaders, ObjPolygonsAndMaterialsBecomeSubsets)
{
    // The object names its library and the library its texture, each looked up from the folder of
    // the file that names it, so all three are written side by side before the load.
    const auto folder = test::FreshFolder("obj");
    test::WriteFile(folder / "two.obj", test::TwoMaterialObj("two.mtl"));
    test::WriteFile(folder / "two.mtl", test::TwoMaterialMtl());
    test::WriteFile(folder / "wood.png", test::SmallPng());
    const platform::XMesh mesh = LoadOk(folder / "two.obj");
    // The concave hexagon gives 4 triangles, the square 2; the line is left out.
    ASSERT_EQ(mesh.TriangleCount(), 6u);
    ASSERT_EQ(mesh.materials.size(), 2u);
    // The attributes hold one material number for each triangle. A polygon of n corners splits
    // into n - 2 triangles, which gives 4 with the first material and 2 with the second.
    EXPECT_EQ(std::count(mesh.attributes.begin(), mesh.attributes.end(), 0u), 4);
    EXPECT_EQ(std::count(mesh.attributes.begin(), mesh.attributes.end(), 1u), 2);
    // Split inside the polygon: the triangles cover exactly its area, all turned the same way.
    EXPECT_NEAR(AreaOf(mesh, 0, 4), 3.0, 1e-6);
    ExpectFacesTowardMinusZ(mesh, 0, 6);
    ExpectBounds(mesh, {0, 0, 0}, {4, 2, 0});
    EXPECT_FLOAT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_FALSE(mesh.materials[0].hasTexture);
    EXPECT_FLOAT_EQ(mesh.materials[1].diffuse[3], 0.75f);
    EXPECT_EQ(mesh.materials[1].textureFilename, "wood.png");
    // The hexagon's normals come from the file; the square's are made from its face.
    ASSERT_TRUE(mesh.hasNormals);
    // The hexagon and the square both lie in the xy plane, so given and computed normals alike
    // must end at z = -1 once z is turned around.
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
        EXPECT_NEAR(mesh.normals[std::size_t{v} * 3 + 2], -1.0f, 1e-6) << "vertex " << v;
    // Texture rows counted from the top.
    ASSERT_TRUE(mesh.hasTexCoords);
    // Triangles 0 to 3 belong to the hexagon, so index 12 is the first corner of the square.
    const std::uint32_t corner = mesh.indices[4 * 3];
    const float v = mesh.texCoords[std::size_t{corner} * 2 + 1];
    EXPECT_TRUE(v == 0.0f || v == 1.0f);
    EXPECT_STREQ(platform::ModelSourceName(mesh), "OBJ");
    std::filesystem::remove_all(folder);
}

TEST(ModelReaders, ObjLibraryInAnotherFolderNamesTexturesFromThere)
{
    const auto folder = test::FreshFolder("objlib");
    test::WriteFile(folder / "models" / "two.obj", test::TwoMaterialObj("../materials/two.mtl"));
    test::WriteFile(folder / "materials" / "two.mtl", test::TwoMaterialMtl());
    test::WriteFile(folder / "materials" / "wood.png", test::SmallPng());
    const platform::XMesh mesh = LoadOk(folder / "models" / "two.obj");
    ASSERT_EQ(mesh.materials.size(), 2u);
    // The library names the texture relative to its own folder, while a mesh's texture names are
    // relative to the model. The reader joins the two, so wood.png in ../materials becomes
    // ../materials/wood.png, and the check below follows that path from the models folder.
    EXPECT_EQ(mesh.materials[1].textureFilename, "../materials/wood.png");
    EXPECT_TRUE(std::filesystem::exists(folder / "models" / mesh.materials[1].textureFilename));
    std::filesystem::remove_all(folder);
}

TEST(ModelReaders, ObjWithoutItsLibraryDrawsWhite)
{
    const auto folder = test::FreshFolder("objnolib");
    test::WriteFile(folder / "two.obj", test::TwoMaterialObj("missing.mtl"));
    const platform::XMesh mesh = LoadOk(folder / "two.obj");
    // A missing library does not refuse the model. With no material to tell them apart, both of
    // the file's material names fall back to a single white one.
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_FLOAT_EQ(mesh.materials[0].diffuse[1], 1.0f);
    EXPECT_FALSE(mesh.materials[0].hasTexture);
    std::filesystem::remove_all(folder);
}

TEST(ModelReaders, EarClippingKeepsConcavePolygonsInside)
{
    // A comb of four teeth: every notch has two reflex corners.
    std::vector<float> points;
    const float comb[][2] = {{0, 0}, {9, 0}, {9, 3}, {8, 3}, {8, 1}, {6, 1}, {6, 3}, {5, 3},
                             {5, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    for (const auto& p : comb)
        points.insert(points.end(), {p[0], p[1], 0.0f});
    // Either way round, and starting at a reflex corner (where a fan, as tinyobjloader splits,
    // leaves the polygon).
    for (const auto& [reversed, start] : {std::pair{false, 0}, {true, 0}, {false, 3}})
    {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        SCOPED_TRACE(start);
        // Rotates the list so that the corner numbered start comes first and the earlier ones
        // follow the last. With start 3 it begins at (8, 3), and the polygon's shape and direction
        // do not change.
        std::vector<float> ordered(points.begin() + start * 3, points.end());
        ordered.insert(ordered.end(), points.begin(), points.begin() + start * 3);
        // Swaps whole corners from both ends towards the middle. Reversing the floats themselves
        // would also turn x, y, z into z, y, x.
        if (reversed)
            for (std::size_t i = 0; i < ordered.size() / 2; i += 3)
                for (int k = 0; k < 3; ++k)
                    std::swap(ordered[i + k], ordered[ordered.size() - 3 - i + k]);
        std::vector<std::uint32_t> triangles;
        // Set anew for each ordering, and ample for 16 corners, so that only a wrong split can
        // fail here.
        std::uint64_t budget = 100000;
        ASSERT_TRUE(platform::TriangulatePolygon(ordered, triangles, budget));
        ASSERT_EQ(triangles.size(), (16u - 2) * 3);
        double area = 0;
        for (std::size_t t = 0; t < triangles.size(); t += 3)
        {
            // The results are corner numbers into the ordered list, not float offsets, hence the
            // factor of 3.
            const float* a = &ordered[triangles[t] * 3];
            const float* b = &ordered[triangles[t + 1] * 3];
            const float* c = &ordered[triangles[t + 2] * 3];
            const double z =
                (double{b[0]} - a[0]) * (double{c[1]} - a[1]) - (double{b[1]} - a[1]) * (double{c[0]} - a[0]);
            // Triangles without area may join a corner on a line; none turns against the polygon.
            EXPECT_TRUE(reversed ? z <= 0 : z >= 0) << "triangle " << t / 3 << " turns against its polygon";
            area += std::fabs(z) / 2;
        }
        // 9 x 3 less notches of 2 x 2, 2 x 2 and 1 x 2.
        EXPECT_NEAR(area, 27.0 - 10.0, 1e-9);
    }
}

TEST(ModelReaders, TriangulationStopsWhenItsBudgetIsSpent)
{
    std::vector<float> points;
    // Sixty-four corners, 0.1 radian apart on the unit circle, would need 62 triangles. A budget
    // of 10 runs out long before that, and the call must return false instead of finishing the
    // work.
    for (int i = 0; i < 64; ++i)
        points.insert(points.end(),
                      {std::cos(static_cast<float>(i) * 0.1f), std::sin(static_cast<float>(i) * 0.1f), 0.0f});
    std::vector<std::uint32_t> triangles;
    std::uint64_t budget = 10;
    EXPECT_FALSE(platform::TriangulatePolygon(points, triangles, budget));
}

// The name's extension chooses the reader and the expected format. Cases that give only three
// values expect Damaged; the others state their kind.
struct BrokenModel
{
    const char* name;
    std::string bytes;
    const char* reasonPart;
    platform::FailureKind kind = platform::FailureKind::Damaged;
};

// Changes the first match only. When the text is missing, the failure is recorded and the input
// comes back unchanged, so a case cannot quietly test something other than it says.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Forty nodes, each naming the next twice: a few lines that would place the mesh 2^40 times.
std::string DoublingNodes()
{
    std::string nodes = R"("nodes": [)";
    // Nodes 0 to 39 each name the next one twice, and node 40 holds the mesh. The hierarchy has
    // only 41 levels and no cycle, so it is the number of placements that must be refused, not the
    // depth.
    for (int i = 0; i < 40; ++i)
        nodes += "{\"children\": [" + std::to_string(i + 1) + ", " + std::to_string(i + 1) + "]}, ";
    return nodes + R"({"mesh": 0}])";
}

TEST(ModelReaders, BrokenFilesAreRefusedWithTheirKindAndAReason)
{
    // The buffer is 840 bytes: positions from 0, normals from 288, texture coordinates from 576
    // and 36 two-byte indices from 768. The cases below edit these numbers.
    const std::string box = test::BoxGltf(test::DataUri(test::BoxBuffer()));
    const std::string glb = test::BoxGlb();
    // Each case breaks one rule of a sound model. The short view would end at 768 + 700 = 1468,
    // past byte 840, and 30,000 indices need 60,000 bytes of a 72-byte view. The huge count is
    // charged 64 bytes a vertex, 192,000,000,000 in all. The value 1e39 is past the largest float,
    // so it becomes infinite. Text that is no glTF or OBJ at all is the wrong format, while a glTF
    // file cut in half is damaged.
    const std::vector<BrokenModel> cases = {
        {"notjson.gltf", "this is not json", "not a glTF file", platform::FailureKind::WrongFormat},
        {"jsonnotgltf.gltf", R"({"meshes": []})", "no asset version", platform::FailureKind::WrongFormat},
        {"cutjson.gltf", box.substr(0, box.size() / 2), "not a readable glTF file"},
        {"empty.gltf", R"({"asset": {"version": "2.0"}})", "no triangles"},
        {"nobuffer.gltf", test::BoxGltf("missing.bin"), "missing.bin", platform::FailureKind::NotFound},
        {"shortview.gltf",
         Replace(box, R"("byteOffset": 768, "byteLength": 72)", R"("byteOffset": 768, "byteLength": 700)"),
         "past the end"},
        {"badindex.gltf", Replace(box, R"("count": 36)", R"("count": 30000)"), "past the end"},
        {"draco.gltf",
         Replace(box, R"("asset": {"version": "2.0"},)",
                 R"("asset": {"version": "2.0"}, "extensionsRequired": ["KHR_draco_mesh_compression"],)"),
         "Draco"},
        {"ktx2.gltf", Replace(box, R"("uri": "box.png")", R"("uri": "box.ktx2")"), "KTX2"},
        {"ktx2view.gltf",
         Replace(box, R"({"uri": "box.png"})", R"({"bufferView": 3, "mimeType": "image/ktx2"})"), "KTX2"},
        {"shortimage.gltf",
         Replace(
             Replace(
                 box, R"("byteOffset": 768, "byteLength": 72}])",
                 R"("byteOffset": 768, "byteLength": 72}, {"buffer": 0, "byteOffset": 800, "byteLength": 500}])"),
             R"({"uri": "box.png"})", R"({"bufferView": 4, "mimeType": "image/png"})"),
         "past the end"},
        {"points.gltf", Replace(box, R"("material": 0})", R"("material": 0, "mode": 0})"),
         "only points and lines"},
        {"cycle.gltf",
         Replace(box, R"("nodes": [{"mesh": 0}])", R"("nodes": [{"mesh": 0, "children": [0]}])"),
         "its own ancestor"},
        {"nan.gltf",
         Replace(box, R"("nodes": [{"mesh": 0}])", R"("nodes": [{"mesh": 0, "scale": [1e39, 1, 1]}])"),
         "finite"},
        {"truncated.glb", glb.substr(0, glb.size() / 2), "glTF"},
        // Counts beyond the largest model are refused, with the count the file declares, before
        // their memory is taken.
        {"huge.gltf",
         Replace(box, R"({"bufferView": 0, "componentType": 5126, "count": 24,)",
                 R"({"componentType": 5126, "count": 3000000000,)"),
         "192,000,000,000 bytes for the arrays of 3,000,000,000 vertices", platform::FailureKind::TooLarge},
        {"instances.gltf", Replace(box, R"("nodes": [{"mesh": 0}])", DoublingNodes()), "more than"},
        {"hugelength.gltf", Replace(box, R"("byteLength": 840})", R"("byteLength": 99999999999999999999})"),
         "gives no byteLength as a whole number"},
        {"shortdatauri.gltf", Replace(box, R"("byteLength": 840})", R"("byteLength": 843})"),
         "declares 843 bytes and its data URI holds 840"},
        {"notbase64.gltf", Replace(box, "base64,", "base64,*"), "is not base64"},
        {"twolists.gltf", Replace(box, R"("bufferViews": [)", R"("buffers": [], "bufferViews": [)"),
         "lists its buffers or its images twice"},
        {"notobj.obj", "my shopping list\n", "no OBJ vertex or face", platform::FailureKind::WrongFormat},
        {"nofaces.obj", "v 0 0 0\nv 1 0 0\n", "no faces"},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", "only points and lines"},
        {"badcorner.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n", "does not have"},
        {"nan.obj", "v 0 0 0\nv 1 0 1e39\nv 0 1 0\nf 1 2 3\n", "finite"},
    };
    const auto folder = test::FreshFolder("broken");
    for (const BrokenModel& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::WriteFile(folder / c.name, c.bytes);
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        EXPECT_FALSE(platform::LoadModelFile((folder / c.name).string(), mesh, failure));
        EXPECT_NE(failure.reason.find(c.reasonPart), std::string::npos) << failure.reason;
        EXPECT_EQ(failure.kind, c.kind) << failure.reason;
        // The format is reported for a refused model too, and it follows from the file's name even
        // where the content is something else.
        EXPECT_EQ(failure.format, platform::ModelFileFormatOf(c.name));
        // A refusal must leave no partly read vertices in the caller's mesh.
        EXPECT_EQ(mesh.VertexCount(), 0u);
    }
    std::filesystem::remove_all(folder);
}

// Buffers and images are taken out of the JSON before it is parsed: names and data URIs are read
// with every escape JSON allows, after a byte order mark too.
TEST(ModelReaders, BufferNamesAndDataUrisAreReadAsJsonWritesThem)
{
    const auto folder = test::FreshFolder("escapes");
    test::WriteFile(folder / "box.bin", test::BoxBuffer());
    std::string slashes = test::DataUri(test::BoxBuffer());
    // After a replacement the slash stands at at + 1, so the search resumes at at + 2. Resuming
    // any earlier would find the same slash again and never end.
    for (std::size_t at = slashes.find('/', 20); at != std::string::npos; at = slashes.find('/', at + 2))
        slashes.replace(at, 1, "\\/");
    // Confirms that the data held a slash to escape; otherwise the case would equal the plain data
    // URI.
    ASSERT_NE(slashes.find("\\/"), std::string::npos);
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"escaped_name.gltf", test::BoxGltf("\\u0062ox.bin")},
        {"escaped_slashes.gltf", test::BoxGltf(slashes)},
        {"byte_order_mark.gltf", "\xEF\xBB\xBF" + test::BoxGltf("box.bin")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::WriteFile(folder / c.name, c.file);
        // No box.png is written in this folder, so these loads also rely on a missing texture file
        // not refusing the model.
        EXPECT_EQ(LoadOk(folder / c.name).TriangleCount(), 12u);
    }
    std::filesystem::remove_all(folder);
}

TEST(ModelReaders, OnlyRegularFilesAreRead)
{
    const auto folder = test::FreshFolder("fifo");
    const auto fifo = folder / "pipe.gltf";
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. The loader has to look at the file's type first, or this test would hang instead
    // of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    EXPECT_FALSE(platform::LoadModelFile(fifo.string(), mesh, failure));
    EXPECT_NE(failure.reason.find("not a regular file"), std::string::npos) << failure.reason;
    EXPECT_EQ(failure.kind, platform::FailureKind::Unreadable);
    // Reuses the failure from the pipe, so the second refusal must overwrite the kind the first
    // one left.
    EXPECT_FALSE(platform::LoadModelFile((folder / "none.obj").string(), mesh, failure));
    EXPECT_EQ(failure.kind, platform::FailureKind::NotFound);
    std::filesystem::remove_all(folder);
}

} // namespace
