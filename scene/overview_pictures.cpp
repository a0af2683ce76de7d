// This file contains the overview's own models. Reads run on std::async threads, at most a few at
// once so the ring's own workers keep their share of the machine; each model is read under the
// loader's bounds as the ring's are, and a read still running when the overview closes is waited
// for, as it cannot be stopped halfway.
#include "scene/overview_pictures.h"

#include "scene/cached_picture.h"
#include "platform/graphics/thumbnail_cache.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/graphics/d3dx_texture.h"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>

namespace
{

constexpr int kMostReadsAtOnce = 4;
// Cached pictures are small files read on the window's thread: a frame takes this many at most.
constexpr int kMostCachedPicturesAFrame = 16;

struct TextureRelease
{
    void operator()(IDirect3DTexture9* texture) const { texture->Release(); }
};

struct OverviewModel
{
    std::string path;
    std::unique_ptr<IDirect3DTexture9, TextureRelease> picture; // the cache's, when it had one
    std::future<PreparedSceneMesh> reading;                     // valid while the model is on its way
    CShadedMesh mesh;
    bool loaded = false;
};

// The cache's picture of `path` as a texture of `device`; none when the cache has no fresh one or it
// does not load (the model is read then).
IDirect3DTexture9* LoadCachedPicture(IDirect3DDevice9* device, const std::string& path)
{
    const std::optional<std::string> cached = platform::FreshThumbnailPath(path);
    IDirect3DTexture9* texture = nullptr;
    if (!cached ||
        FAILED(D3DXCreateTextureFromFileW(device, platform::Utf8ToWide(*cached).c_str(), &texture)))
        return nullptr;
    return texture;
}

std::map<int, OverviewModel>& Models()
{
    static std::map<int, OverviewModel> models;
    return models;
}

std::set<std::string>& OfferedPictures()
{
    static std::set<std::string> offered;
    return offered;
}

} // namespace

void AdvanceOverviewPictures(IDirect3DDevice9* device, const std::vector<OverviewModelRequest>& wanted)
{
    int reading = 0;
    for (auto& [ref, model] : Models())
    {
        if (!model.reading.valid())
            continue;
        if (model.reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        {
            ++reading;
            continue;
        }
        PreparedSceneMesh prepared = model.reading.get();
        model.loaded = SUCCEEDED(model.mesh.Load(device, platform::Utf8ToWide(model.path).c_str(), prepared));
        if (!model.loaded)
            model.mesh.Unload();
    }
    int cachedLeft = kMostCachedPicturesAFrame;
    bool more = false;
    for (const OverviewModelRequest& request : wanted)
    {
        if (request.path.empty() || Models().count(request.ref) != 0)
            continue;
        if (reading >= kMostReadsAtOnce || cachedLeft == 0)
        {
            more = true;
            break;
        }
        OverviewModel& model = Models()[request.ref];
        model.path = request.path;
        --cachedLeft;
        model.picture.reset(LoadCachedPicture(device, request.path));
        if (model.picture)
            continue;
        model.reading =
            std::async(std::launch::async, [path = request.path] { return PrepareSceneMesh(path); });
        ++reading;
    }
    if (reading > 0 || more)
        DXUTRequestNextFrame();
}

const CShadedMesh* OverviewPictureModel(int ref)
{
    const auto found = Models().find(ref);
    if (found == Models().end() || !found->second.loaded)
        return nullptr;
    return &found->second.mesh;
}

IDirect3DTexture9* OverviewCachedPicture(int ref)
{
    const auto found = Models().find(ref);
    return found == Models().end() ? nullptr : found->second.picture.get();
}

bool TakePictureToKeep(const std::string& path)
{
    return OfferedPictures().insert(path).second;
}

void ReleaseOverviewPictures()
{
    // Each std::async future waits for its read as it goes.
    Models().clear();
    OfferedPictures().clear();
    ReleaseCachedPictureQuad();
}
