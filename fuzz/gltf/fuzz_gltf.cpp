// This file contains the libFuzzer entry for the glTF reader: every input is read as a model (a
// .glb when it starts so, else JSON) that can reach no file beside it, so its buffers are those the
// input holds (the binary chunk, data URIs). A loaded mesh must keep its promises; a refusal must
// give a kind and a reason. Inputs reach 2 MB, so deep JSON, long node chains and buffers of many
// vertices are in reach.
#include "fuzz/fuzz_defaults.h"
#include "fuzz/fuzz_load_budget.h"
#include "fuzz/mesh_promises.h"
#include "platform/models/gltf_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{2} << 20, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const fuzz::FuzzLoadBudget budget;
    platform::XMesh mesh;
    platform::Failure failure;
    if (platform::LoadGltfMesh(bytes, platform::ModelFileReader(), mesh, failure))
        CheckMeshPromises(mesh);
    else if (!failure || failure.reason.empty())
        __builtin_trap();
    return 0;
}
