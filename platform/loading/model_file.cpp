// This file contains the dispatch of a model file to the reader of its format.
#include "platform/loading/model_file.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/mesh/xmesh_geometry.h"
#include "platform/models/gltf_reader.h"
#include "platform/models/obj_reader.h"
#include "platform/xfile/xmesh_builder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace platform
{
namespace
{

// Compares the end of the path with the extension, lowering only the path's characters, so callers
// must pass the extension in lower case with its dot. For "A.GLB" and ".glb" the last four
// characters ".GLB" are lowered and match.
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
    // X is also the answer for unknown names, so it needs the second test: "notes.txt" gives X but
    // does not end in ".x".
    return ModelFileFormatOf(path) != ModelFileFormat::X || HasExtension(path, ".x");
}

bool ModelFilesInFolder(const std::string& folder, std::vector<std::string>& models, Failure& failure)
{
    models.clear();
    std::error_code error;
    // The error_code overloads end the loop instead of throwing; the test after it tells a failed
    // listing from a finished one.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // Kept apart from error, so an entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsModelFileName(it->path().string()))
            models.push_back(it->path().string());
    }
    if (error)
    {
        models.clear();
        failure = {FailureKind::Unreadable, error.message()};
        return false;
    }
    // The directory iterator gives no set order. Names compare character by character, so "m10.x"
    // comes before "m2.x".
    std::sort(models.begin(), models.end(),
              [](const std::string& a, const std::string& b)
              { return std::filesystem::path(a).filename() < std::filesystem::path(b).filename(); });
    return true;
}

bool LoadModelFile(const std::string& path, XMesh& mesh, ModelLoadFailure& failure, bool withAdjacency)
{
    const ModelFileFormat format = ModelFileFormatOf(path);
    // A load nobody budgets (a tool, a single model) gets the model's bounds; a chain's worker comes
    // with a budget that draws on the chain's pool.
    std::optional<LoadBudget> ownBudget;
    // Declared after ownBudget and so destroyed before it; both last until the function returns,
    // covering the adjacency step too.
    std::optional<LoadBudgetScope> ownScope;
    if (CurrentLoadBudget() == nullptr)
    {
        ownBudget.emplace(kMaxModelLoadBytes, kMaxLoadSteps);
        ownScope.emplace(*ownBudget);
    }
    Failure found;
    const bool loaded =
        format == ModelFileFormat::X
            ? LoadXMeshFile(path, mesh, found, withAdjacency)
            : LoadModelWith(format == ModelFileFormat::Gltf ? LoadGltfMesh : LoadObjMesh, path, mesh, found);
    // The .x loader was handed withAdjacency itself; the other readers were not, so their
    // adjacency is made here.
    if (loaded && withAdjacency && format != ModelFileFormat::X)
    {
        try
        {
            // One entry per index, three per triangle: 12 triangles give 36.
            mesh.adjacency.resize(mesh.indices.size());
            const PositionView view{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                                    mesh.VertexCount()};
            ComputeAdjacency(view, mesh.indices.data(), mesh.TriangleCount(), mesh.adjacency.data());
        }
        catch (const std::bad_alloc&)
        {
            // loaded stays true here, so found carries the failure to the test below.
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
    // Reached only for a value outside the cases above.
    return "unknown";
}

} // namespace platform
