// This file contains our timed model load: LoadModelFile, its mesh dropped when the count is taken.
#include "bench/models/our_model_load.h"

#include "platform/loading/model_file.h"

#include <cstdio>

namespace bench
{

std::size_t LoadWithOurs(const std::string& path)
{
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    if (!platform::LoadModelFile(path, mesh, failure, false))
    {
        std::fprintf(stderr, "load failed: %s\n", failure.reason.c_str());
        return 0;
    }
    return mesh.TriangleCount();
}

} // namespace bench
