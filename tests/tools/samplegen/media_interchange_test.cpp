// Tests that the sample models are ordinary .x files that another reader takes too: the Open Asset
// Import Library reads every model in every encoding with the triangles and textures that the
// program's own loader finds.
#include "tests/support/generated_collection.h"

#include "platform/loading/model_file.h"
#include "platform/xfile/xmesh_builder.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The diffuse textures another reader finds in a scene's materials.
std::set<std::string> DiffuseTextures(const aiScene& scene)
{
    // A set drops repeats, so two materials that share one picture count once and the order of
    // materials does not matter when the result is compared.
    std::set<std::string> names;
    for (unsigned i = 0; i < scene.mNumMaterials; ++i)
    {
        aiString texture;
        // Index 0 asks for the first diffuse texture. A material without one returns something
        // other than AI_SUCCESS and adds nothing, not even an empty name.
        if (scene.mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
            names.insert(texture.C_Str());
    }
    return names;
}

// The folder is walked instead of a list of names, so a model added to the generator is compared
// here without being entered, apart from the count at the end.
TEST(SampleInterchange, AnotherReaderFindsTheSameTrianglesAndTextures)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    std::size_t models = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (entry.path().extension() != ".x")
            continue;
        ++models;
        SCOPED_TRACE(entry.path().string());
        platform::XMesh mesh;
        platform::Failure failure;
        // ASSERT leaves the whole test, so the first model that fails to load ends the loop. The
        // trace above says which file it was.
        ASSERT_TRUE(platform::LoadXMeshFile(entry.path().string(), mesh, failure)) << failure.reason;
        std::set<std::string> ours;
        for (const platform::XMaterial& m : mesh.materials)
            ours.insert(m.textureFilename);

        // The importer owns the scene it returns, so it has to stay alive until the last use of
        // the scene pointer in this pass.
        Assimp::Importer importer;
        // Flags of 0 ask for no post-processing, so faces are counted as they were imported.
        // Nothing is triangulated: a quad would count as one face below and break the comparison
        // with TriangleCount().
        const aiScene* scene = importer.ReadFile(entry.path().string(), 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        unsigned triangles = 0;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i)
            triangles += scene->mMeshes[i]->mNumFaces;
        const std::set<std::string> theirs = DiffuseTextures(*scene);
        EXPECT_EQ(triangles, mesh.TriangleCount());
        EXPECT_EQ(theirs, ours);
    }
    // Without this count an empty folder would pass, since the loop would compare nothing. It has
    // to change when the generator gains or loses an .x file.
    EXPECT_EQ(models, 12u);
}

// The glTF and OBJ samples as another reader sees them in their own right-handed space: the same
// triangles, the same textures, and the same place for every corner once z is turned around.
TEST(SampleInterchange, GltfAndObjSamplesLookAsInAnotherReader)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    for (const char* name : {"Interchange/airplane.gltf", "Interchange/dwarf.obj"})
    {
        SCOPED_TRACE(name);
        const std::string path = (root / name).string();
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        ASSERT_TRUE(platform::LoadModelFile(path, mesh, failure)) << failure.reason;
        std::set<std::string> ours;
        for (const platform::XMaterial& m : mesh.materials)
        {
            ours.insert(m.textureFilename);
            EXPECT_TRUE(std::filesystem::exists(root / "Interchange" / m.textureFilename))
                << m.textureFilename;
        }

        Assimp::Importer importer;
        // Flattening bakes the node transforms into the vertices. Without it the positions would
        // still be local to their nodes, and the bounds below could not be read straight from the
        // meshes.
        const aiScene* scene = importer.ReadFile(path, aiProcess_PreTransformVertices);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        unsigned triangles = 0;
        // The limits start inside out, so the first vertex replaces both of them on every axis.
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        {
            const aiMesh* part = scene->mMeshes[i];
            triangles += part->mNumFaces;
            for (unsigned v = 0; v < part->mNumVertices; ++v)
            {
                // Negating z turns the right-handed space into the loader's left-handed one. It
                // has to happen before the limits are taken, because it swaps them: a z range of 1
                // to 3 becomes -3 to -1.
                const float p[3] = {part->mVertices[v].x, part->mVertices[v].y, -part->mVertices[v].z};
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            }
        }
        const std::set<std::string> theirs = DiffuseTextures(*scene);
        EXPECT_EQ(triangles, mesh.TriangleCount());
        EXPECT_EQ(theirs, ours);
        // Comparing extents, not vertex lists, leaves both readers free to split, merge or reorder
        // vertices.
        float ourLo[3] = {1e30f, 1e30f, 1e30f}, ourHi[3] = {-1e30f, -1e30f, -1e30f};
        for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
            {
                // Positions lie flat as x, y, z, so vertex 2 starts at element 6. Widening v first
                // keeps the product out of 32-bit arithmetic.
                ourLo[k] = std::min(ourLo[k], mesh.positions[std::size_t{v} * 3 + k]);
                ourHi[k] = std::max(ourHi[k], mesh.positions[std::size_t{v} * 3 + k]);
            }
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(ourLo[k], lo[k], 1e-4) << "axis " << k;
            EXPECT_NEAR(ourHi[k], hi[k], 1e-4) << "axis " << k;
        }
    }
}

} // namespace
