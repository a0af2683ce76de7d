// This file contains what every loaded mesh promises, checked by the fuzz targets of the readers
// that build it: indices name vertices, subsets name materials in ascending order, and every
// coordinate is finite. A broken promise traps.
#pragma once

#include "platform/mesh/xmesh.h"

#include <cmath>

inline void CheckMeshPromises(const platform::XMesh& mesh)
{
    if (mesh.indices.size() != std::size_t{mesh.TriangleCount()} * 3 || mesh.TriangleCount() == 0)
        __builtin_trap();
    for (std::uint32_t index : mesh.indices)
        if (index >= mesh.VertexCount())
            __builtin_trap();
    for (std::uint32_t t = 0; t < mesh.TriangleCount(); ++t)
        if (mesh.attributes[t] >= mesh.materials.size() ||
            (t > 0 && mesh.attributes[t] < mesh.attributes[t - 1]))
            __builtin_trap();
    for (const std::vector<float>* values : {&mesh.positions, &mesh.normals, &mesh.texCoords})
        for (float f : *values)
            if (!std::isfinite(f))
                __builtin_trap();
    if ((mesh.hasNormals && mesh.normals.size() != mesh.positions.size()) ||
        (mesh.hasTexCoords && mesh.texCoords.size() / 2 != mesh.VertexCount()))
        __builtin_trap();
}
