// This file contains the dispatch of a model file to the reader of its format.
#include "platform/loading/model_file.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/mesh/xmesh_geometry.h"
#include "platform/models/gltf_reader.h"
#include "platform/models/obj_reader.h"
#include "platform/xfile/xmesh_builder.h"

#include <cctype>
#include <optional>

namespace platform
{
namespace
{

bool HasExtension(std::string_view path, std::string_view extension)
{
    if (path.size() < extension.size())
        return false;
    const std::string_view end = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != extension[i])
            return false;
    return true;
}

} // namespace

ModelFileFormat ModelFileFormatOf(std::string_view path)
{
    if (HasExtension(path, ".gltf") || HasExtension(path, ".glb"))
        return ModelFileFormat::Gltf;
    if (HasExtension(path, ".obj"))
        return ModelFileFormat::Obj;
    return ModelFileFormat::X;
}

bool IsModelFileName(std::string_view path)
{
    return ModelFileFormatOf(path) != ModelFileFormat::X || HasExtension(path, ".x");
}

bool LoadModelFile(const std::string& path, XMesh& mesh, ModelLoadFailure& failure, bool withAdjacency)
{
    const ModelFileFormat format = ModelFileFormatOf(path);
    // A load nobody budgets (a tool, a single model) gets the model's bounds; a chain's worker comes
    // with a budget that draws on the chain's pool.
    std::optional<LoadBudget> ownBudget;
    std::optional<LoadBudgetScope> ownScope;
    if (CurrentLoadBudget() == nullptr)
    {
        ownBudget.emplace(kMaxModelLoadBytes, kMaxLoadSteps);
        ownScope.emplace(*ownBudget);
    }
    Failure found;
    const bool loaded = format == ModelFileFormat::X     ? LoadXMeshFile(path, mesh, found, withAdjacency)
                        : format == ModelFileFormat::Obj ? LoadObjMeshFile(path, mesh, found)
                                                         : LoadModelWith(LoadGltfMesh, path, mesh, found);
    if (loaded && withAdjacency && format != ModelFileFormat::X)
    {
        try
        {
            mesh.adjacency.resize(mesh.indices.size());
            const PositionView view{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                                    mesh.VertexCount()};
            ComputeAdjacency(view, mesh.indices.data(), mesh.TriangleCount(), mesh.adjacency.data());
        }
        catch (const std::bad_alloc&)
        {
            mesh = XMesh{};
            found = {FailureKind::OutOfMemory, "out of memory"};
        }
    }
    if (loaded && !found)
        return true;
    failure = {found.kind, format, std::move(found.reason)};
    return false;
}

const char* ModelSourceName(const XMesh& mesh)
{
    switch (mesh.source)
    {
    case XMeshSource::XText:
        return "text";
    case XMeshSource::XBinary:
        return "binary";
    case XMeshSource::XCompressedText:
        return "compressed text";
    case XMeshSource::XCompressedBinary:
        return "compressed binary";
    case XMeshSource::GltfText:
        return "glTF";
    case XMeshSource::GltfBinary:
        return "glTF binary";
    case XMeshSource::Obj:
        return "OBJ";
    }
    return "unknown";
}

} // namespace platform
