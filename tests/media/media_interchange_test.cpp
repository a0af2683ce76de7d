// Tests that the sample models are ordinary .x files that another reader takes too: the Open Asset
// Import Library reads every model in every encoding with the triangles and textures that the
// program's own loader finds.
#include "tests/media/generated_collection.h"

#include "platform/xfile/xmesh.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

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
        std::string reason;
        ASSERT_TRUE(platform::LoadXMeshFile(entry.path().string(), mesh, reason)) << reason;
        std::set<std::string> ours;
        for (const platform::XMaterial& m : mesh.materials)
            ours.insert(m.textureFilename);

        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(entry.path().string(), 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        unsigned triangles = 0;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i)
            triangles += scene->mMeshes[i]->mNumFaces;
        std::set<std::string> theirs;
        for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        {
            aiString texture;
            if (scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
                theirs.insert(texture.C_Str());
        }
        EXPECT_EQ(triangles, mesh.TriangleCount());
        EXPECT_EQ(theirs, ours);
    }
    EXPECT_EQ(models, 12u);
}

} // namespace
