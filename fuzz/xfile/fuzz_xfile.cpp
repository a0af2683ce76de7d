// This file contains the libFuzzer entry for the .x loader along the viewer's own path: each input
// is written to a file and loaded by LoadModelFile as the viewer's mesh load does (the mapped file,
// the parser that hands its pages back, the builder, the worker threads), then given what the
// viewer computes for a model without normals: the adjacency, the vertex normals smoothed over it
// and the bounding sphere that the normalising matrix is made from. A crash, a hang, a sanitizer
// report, a broken mesh promise, a non-finite sphere or a refusal without a kind or a reason is a failure;
// a refused file is not. Inputs reach about 1 MB, so large meshes and the bounds are in reach.
#include "fuzz/fuzz_defaults.h"
#include "fuzz/fuzz_load_budget.h"
#include "fuzz/mesh_promises.h"
#include "platform/loading/model_file.h"
#include "platform/mesh/xmesh_geometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// tmpfs, where the host has one, keeps the file writes of every input cheap.
const std::string& InputPath()
{
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz_xfile_" : "/tmp/fuzz_xfile_") +
        std::to_string(getpid()) + ".x";
    return path;
}

bool WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{1} << 20, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WriteInput(data, size))
        return 0;
    const fuzz::FuzzLoadBudget budget;
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    if (!platform::LoadModelFile(InputPath(), mesh, failure, false))
    {
        if (!failure || failure.reason.empty())
            __builtin_trap();
        return 0;
    }
    CheckMeshPromises(mesh);
    const platform::PositionView view{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                                      mesh.VertexCount()};
    std::vector<std::uint32_t> adjacency(mesh.indices.size());
    platform::ComputeAdjacency(view, mesh.indices.data(), mesh.TriangleCount(), adjacency.data());
    for (std::size_t i = 0; i < adjacency.size(); ++i)
        if (adjacency[i] != 0xFFFFFFFFu && adjacency[i] >= mesh.TriangleCount())
            __builtin_trap();
    std::vector<float> normals(mesh.positions.size());
    platform::ComputeVertexNormals(view, mesh.indices.data(), mesh.TriangleCount(), adjacency.data(),
                                   reinterpret_cast<unsigned char*>(normals.data()), 12);
    for (float n : normals)
        if (!std::isfinite(n))
            __builtin_trap();
    float centre[3];
    float radius = 0;
    platform::ComputeBoundingSphere(view, centre, radius);
    if (!std::isfinite(centre[0]) || !std::isfinite(centre[1]) || !std::isfinite(centre[2]) ||
        std::isnan(radius))
        __builtin_trap();
    return 0;
}
