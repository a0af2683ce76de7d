// Tests of the mesh assembly the interchange readers build with: vertices written in place a block
// at a time give the mesh that vertices added one by one give (the same arrays, the same mended
// normals and texture coordinates), and one material's triangles become the indices unchanged.
#include "platform/mesh/mesh_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Non-finite components are planted in otherwise good vertices to make the assembly mend; finite
// input alone would leave that path untried.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Vertex
{
    float position[3];
    float normal[3];
    float texCoord[2];
};

// A run of vertices as a reader gives them: with or without normals and texture coordinates.
struct VertexRun
{
    std::vector<Vertex> vertices;
    // The flags speak for the whole run. The vertices keep their normals and texture coordinates
    // even when a flag is false; the values are just not handed over.
    bool normals = true, texCoords = true;
};

void AddOneByOne(platform::MeshAssembly& assembly, const VertexRun& run)
{
    for (const Vertex& v : run.vertices)
        assembly.AddVertex(v.position, run.normals ? v.normal : nullptr,
                           run.texCoords ? v.texCoord : nullptr);
}

void AddAsBlock(platform::MeshAssembly& assembly, const VertexRun& run)
{
    const auto count = static_cast<std::uint32_t>(run.vertices.size());
    // The copies below follow the pointers returned here, not the run's flags, so an array the
    // assembly gives no room for is skipped.
    const platform::MeshAssembly::VertexBlock block =
        assembly.AppendVertices(count, run.normals, run.texCoords);
    // The pointers step in floats while memcpy counts bytes: vertex 2 starts at float 6 of the
    // positions and float 4 of the texture coordinates, and takes 12 and 8 bytes there.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(block.positions + i * 3, run.vertices[i].position, 12);
        if (block.normals)
            std::memcpy(block.normals + i * 3, run.vertices[i].normal, 12);
        if (block.texCoords)
            std::memcpy(block.texCoords + i * 2, run.vertices[i].texCoord, 8);
    }
    // The values arrive by plain memory writes, so this has to follow the loop: earlier, the
    // assembly would settle vertices not yet written.
    assembly.SettleVertices(block);
}

// Bytes, so that a NaN left behind compares as what it is.
template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    // Two empty vectors count as equal before memcmp, since data() may then be null. Comparing
    // bytes also tells 0 from -0, which == does not.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

TEST(MeshAssembly, VerticesWrittenAsABlockMakeTheMeshVerticesAddedOneByOneMake)
{
    const Vertex plain[] = {{{0, 0, 0}, {0, 0, 1}, {0, 0}},
                            {{1, 0, 0}, {0, 1, 0}, {1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 1}},
                            {{1, 1, 0}, {0, 0, -1}, {1, 1}}};
    Vertex mended[4];
    std::memcpy(mended, plain, sizeof plain);
    // The bad normal and the bad texture coordinate sit in different vertices, so each is mended
    // beside a good counterpart.
    mended[1].normal[2] = kNaN;
    mended[2].texCoord[0] = kInf;
    Vertex noneFinite[4];
    std::memcpy(noneFinite, plain, sizeof plain);
    // One bad component in every normal leaves the run without a single finite normal to draw on.
    for (Vertex& v : noneFinite)
        v.normal[0] = kNaN;
    // Taking the array by reference keeps its length, which std::begin and std::end need.
    const auto run = [](const Vertex(&v)[4], bool normals, bool texCoords) {
        return VertexRun{{std::begin(v), std::end(v)}, normals, texCoords};
    };
    const struct
    {
        const char* name;
        std::vector<VertexRun> runs;
    } cases[] = {
        {"one run of everything", {run(plain, true, true)}},
        {"a normal and a texture coordinate mended", {run(mended, true, true)}},
        {"no normal finite", {run(noneFinite, true, false)}},
        {"no normal finite after runs with normals", {run(plain, true, true), run(noneFinite, true, true)}},
        {"normals arriving after a run without", {run(plain, false, false), run(mended, true, false)}},
        {"texture coordinates arriving late, then going",
         {run(plain, true, false), run(plain, true, true), run(plain, false, false)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from two fresh meshes, so nothing mended in one case carries into the
        // next.
        platform::XMesh single, block;
        platform::MeshAssembly byOne(single), byBlock(block);
        std::uint32_t vertices = 0;
        for (const VertexRun& r : c.runs)
        {
            AddOneByOne(byOne, r);
            AddAsBlock(byBlock, r);
            vertices += static_cast<std::uint32_t>(r.vertices.size());
        }
        const std::uint32_t material = byOne.AddDefaultMaterial();
        ASSERT_EQ(byBlock.AddDefaultMaterial(), material);
        // Vertices left over after the last full three are not used: 4 vertices give one triangle,
        // 8 give two, 12 give four.
        for (std::uint32_t v = 0; v + 2 < vertices; v += 3)
        {
            byOne.AddTriangle(material, v, v + 1, v + 2);
            std::uint32_t* corners = byBlock.AppendTriangles(material, 1);
            corners[0] = v, corners[1] = v + 1, corners[2] = v + 2;
        }
        platform::Failure failure;
        ASSERT_TRUE(byOne.Finish(failure)) << failure.reason;
        ASSERT_TRUE(byBlock.Finish(failure)) << failure.reason;
        EXPECT_EQ(block.hasNormals, single.hasNormals);
        EXPECT_EQ(block.hasTexCoords, single.hasTexCoords);
        EXPECT_TRUE(SameBytes(block.positions, single.positions));
        EXPECT_TRUE(SameBytes(block.normals, single.normals));
        EXPECT_TRUE(SameBytes(block.texCoords, single.texCoords));
        EXPECT_EQ(block.indices, single.indices);
        EXPECT_EQ(block.attributes, single.attributes);
        // Equal arrays alone would not show that both ways counted the same repairs.
        EXPECT_EQ(byBlock.MendedNormals(), byOne.MendedNormals());
        EXPECT_EQ(byBlock.MendedTexCoords(), byOne.MendedTexCoords());
    }
}

TEST(MeshAssembly, TrianglesAreOrderedByMaterialWhetherOneOrSeveralAreUsed)
{
    for (const bool twoMaterials : {false, true})
    {
        SCOPED_TRACE(twoMaterials);
        platform::XMesh mesh;
        platform::MeshAssembly assembly(mesh);
        // All four vertices share one position, so only the indices tell the triangles apart.
        const float position[3] = {0, 0, 0};
        for (int v = 0; v < 4; ++v)
            assembly.AddVertex(position, nullptr, nullptr);
        const std::uint32_t first = assembly.AddMaterial(platform::XMaterial{});
        const std::uint32_t second = twoMaterials ? assembly.AddMaterial(platform::XMaterial{}) : first;
        // The second material's triangle goes in first, so the order of adding and the order by
        // material disagree when there are two.
        std::uint32_t* a = assembly.AppendTriangles(second, 1);
        a[0] = 1, a[1] = 2, a[2] = 3;
        assembly.AddTriangle(first, 0, 1, 2);
        platform::Failure failure;
        ASSERT_TRUE(assembly.Finish(failure)) << failure.reason;
        using Corners = std::vector<std::uint32_t>;
        // With two materials, 0,1,2 moves ahead of 1,2,3 because its material was added first;
        // with one, the order of adding stays.
        const Corners expected = twoMaterials ? Corners{0, 1, 2, 1, 2, 3} : Corners{1, 2, 3, 0, 1, 2};
        // One entry per triangle, not per corner: two triangles give six indices but two
        // attributes.
        const Corners attributes = twoMaterials ? Corners{0, 1} : Corners{0, 0};
        EXPECT_EQ(mesh.indices, expected);
        EXPECT_EQ(mesh.attributes, attributes);
    }
}

} // namespace
