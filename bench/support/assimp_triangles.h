// This file contains the plain read of a file by Assimp's importer (no post-processing), as the
// loader benchmarks compare our loads with it: the triangles its meshes hold, or 0 with Assimp's
// error on stderr. Include it only where the build found Assimp (VIVERUZI_HAVE_ASSIMP); the
// benchmark links Assimp itself, which is why this is a header alone.
#pragma once

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace bench
{

// How the faces are counted: as triangles each, or, where they may be polygons (OBJ's quads,
// which a plain read keeps), as the triangles each splits into.
enum class AssimpFaces
{
    Triangles,
    Polygons
};

inline std::size_t ReadWithAssimp(const std::string& path, AssimpFaces faces)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
    {
        std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
        return 0;
    }
    std::size_t triangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        if (faces == AssimpFaces::Triangles)
            triangles += scene->mMeshes[m]->mNumFaces;
        else
            for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f)
                triangles += scene->mMeshes[m]->mFaces[f].mNumIndices - 2;
    return triangles;
}

} // namespace bench
