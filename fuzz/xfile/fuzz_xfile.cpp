// This file contains the libFuzzer entry for the .x loader: every input is parsed and, when it
// parses, built into the merged mesh, whose promises (indices name vertices, subsets name
// materials, one neighbour per edge) are then checked. A crash, a hang, a sanitizer report or a
// refusal without a reason is a failure; a refused file is not.
#include "platform/xfile/xmesh.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    platform::XMesh mesh;
    std::string reason;
    if (platform::LoadXMesh(bytes, mesh, reason))
    {
        // What a loaded mesh promises: indices name vertices, subsets name materials.
        for (std::uint32_t index : mesh.indices)
            if (index >= mesh.VertexCount())
                __builtin_trap();
        for (std::uint32_t attribute : mesh.attributes)
            if (attribute >= mesh.materials.size())
                __builtin_trap();
        if (mesh.adjacency.size() != mesh.indices.size())
            __builtin_trap();
    }
    else if (reason.empty())
        __builtin_trap();
    return 0;
}
