// This file contains the libFuzzer entry for the OBJ reader. An input is a model and, after a line
// "#mtl", the material library that every "mtllib" of the model reads, so that both parsers and
// the texture names they make are reached. A loaded mesh must keep its promises; a refusal must
// give a kind and a reason. Inputs reach 1 MB, so large polygons, many faces and the number checks'
// long tokens are in reach.
#include "fuzz/fuzz_defaults.h"
#include "fuzz/fuzz_load_budget.h"
#include "fuzz/mesh_promises.h"
#include "platform/models/obj_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{1} << 20, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n#mtl\n");
    const std::string_view model = input.substr(0, split);
    const std::string_view library =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 6);
    const platform::ModelFileReader files =
        [library](const std::string&, platform::ModelBytes& bytes, platform::Failure&)
    {
        bytes = platform::ModelBytes(std::vector<char>(library.begin(), library.end()));
        return true;
    };
    const fuzz::FuzzLoadBudget budget;
    platform::XMesh mesh;
    platform::Failure failure;
    if (platform::LoadObjMesh(std::span<const char>(model.data(), model.size()), files, mesh, failure))
        CheckMeshPromises(mesh);
    else if (!failure || failure.reason.empty())
        __builtin_trap();
    return 0;
}
