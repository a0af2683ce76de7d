// This file contains the overview's own models. Reads run on std::async threads, at most a few at
// once so the ring's own workers keep their share of the machine; each model is read under the
// loader's bounds as the ring's are, and a read still running when the overview closes is waited
// for, as it cannot be stopped halfway.
#include "scene/overview_pictures.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"

#include <chrono>
#include <future>
#include <map>
#include <set>

namespace
{

constexpr int kMostReadsAtOnce = 4;

struct OverviewModel
{
    std::string path;
    std::future<PreparedSceneMesh> reading; // valid while the model is on its way
    CShadedMesh mesh;
    bool loaded = false;
};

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
    for (const OverviewModelRequest& request : wanted)
    {
        if (reading >= kMostReadsAtOnce)
            break;
        if (request.path.empty() || Models().count(request.ref) != 0)
            continue;
        OverviewModel& model = Models()[request.ref];
        model.path = request.path;
        model.reading =
            std::async(std::launch::async, [path = request.path] { return PrepareSceneMesh(path); });
        ++reading;
    }
    if (reading > 0)
        DXUTRequestNextFrame();
}

const CShadedMesh* OverviewPictureModel(int ref)
{
    const auto found = Models().find(ref);
    if (found == Models().end() || !found->second.loaded)
        return nullptr;
    return &found->second.mesh;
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
}
