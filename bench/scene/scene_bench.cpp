// Benchmarks of the scene on the framework's device (SDL's offscreen driver, run with
// SDL_VIDEODRIVER=offscreen): ReloadChain on a chain of 13 textured models, the CPU work of one
// frame with 100 objects on the ring, measured up to the point where the GL commands are queued
// (the rasteriser's own work, done at glFinish, is not counted), and a turn of a 150-object chain's
// window there and back until the ring is still and every model is on it again.
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"
#include "scene/frame_callbacks.h"

#include "scene/view_panels.h"
#include "input/turn_chain.h"
#include "book/carousel.h"
#include "tests/support/scene_media.h"

#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/ui/imgui_layer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A textured sphere of rings x segments quads, as X text with normals and texture coordinates.
std::string SphereModelText(int rings, int segments, const std::string& texture)
{
    std::ostringstream x;
    const int vertices = (rings + 1) * (segments + 1);
    x << "xof 0303txt 0032\nMesh {\n " << vertices << ";\n";
    std::vector<float> points;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
            const float phi = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            points.insert(points.end(), {std::sin(theta) * std::cos(phi), std::cos(theta),
                                         std::sin(theta) * std::sin(phi)});
        }
    auto writePoints = [&]
    {
        for (int v = 0; v < vertices; ++v)
            x << " " << points[static_cast<std::size_t>(3 * v)] << ";"
              << points[static_cast<std::size_t>(3 * v + 1)] << ";"
              << points[static_cast<std::size_t>(3 * v + 2)] << ";" << (v + 1 < vertices ? ",\n" : ";\n");
    };
    std::ostringstream faces;
    const int faceCount = rings * segments * 2;
    faces << " " << faceCount << ";\n";
    int written = 0;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            const int triangles[2][3] = {{a, b, a + 1}, {a + 1, b, b + 1}};
            for (const auto& tri : triangles)
                faces << " 3;" << tri[0] << "," << tri[1] << "," << tri[2] << ";"
                      << (++written < faceCount ? ",\n" : ";\n");
        }
    writePoints();
    x << faces.str();
    x << " MeshNormals {\n " << vertices << ";\n";
    writePoints();
    x << faces.str() << " }\n MeshTextureCoords {\n " << vertices << ";\n";
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
            x << " " << static_cast<float>(s) / static_cast<float>(segments) << ";"
              << static_cast<float>(r) / static_cast<float>(rings) << ";"
              << (r == rings && s == segments ? ";\n" : ",\n");
    x << " }\n MeshMaterialList {\n  1;\n  1;\n  0;\n  Material {\n   1.0;1.0;1.0;1.0;;\n   8.0;\n"
         "   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n   TextureFilename { \""
      << texture << "\"; }\n  }\n }\n}\n";
    return x.str();
}

// The framework with the scene's callbacks, a 640 by 480 device and a book of `count` models:
// spheres of 1,536 triangles, or with `tiny` of 12, so that the software rasteriser's vertex work
// (which runs on the calling thread) is as small as it gets and the scene's own CPU work shows.
class SceneRun
{
public:
    SceneRun(int count, bool tiny)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::vector<std::string> models;
        for (int i = 0; i < count; ++i)
        {
            const std::string folder = "models/set" + std::to_string(i % 13) + "/";
            const std::string path = media_.File(folder + "model" + std::to_string(i) + ".x");
            scenetest::WriteText(path, SphereModelText(tiny ? 2 : 24, tiny ? 3 : 32, "skin.dds"));
            scenetest::WriteTexelTexture(media_.File(folder + "skin.dds"), 0xFF80A0C0u);
            models.push_back(path);
        }
        scenetest::MakeChainBook(carousel_, media_.File("bench.trvx"), models);
        g_pCarousel = &carousel_;
        const D3DXVECTOR3 eye(0.0f, 2.4f, -5.0f), at(0.0f, 1.0f, -3.0f);
        g_ViewCamera.SetViewParams(&eye, &at);
        g_ViewCamera.SetButtonMasks(0, MOUSE_WHEEL, 0);
        g_ViewCamera.SetRadius(5.0f, 1.0f, FLT_MAX);

        platform::SetProgramCommandLine(u"");
        DXUTSetCallbackD3D9DeviceCreated(OnDeviceCreated);
        DXUTSetCallbackD3D9DeviceReset(OnDeviceReset);
        DXUTSetCallbackD3D9DeviceLost(OnDeviceLost);
        DXUTSetCallbackD3D9DeviceDestroyed(OnDeviceDestroyed);
        DXUTInit(false, false, nullptr, false);
        DXUTCreateWindow(u"Scene Bench");
        ok_ = SUCCEEDED(DXUTCreateDevice(true, 640, 480)) && g_nMeshes == std::min(count, kMaxChainObjects);
    }
    ~SceneRun()
    {
        DXUTShutdown();
        g_pCarousel = nullptr;
        carousel_.Close();
        ForgetAllObjects();
    }
    bool Ok() const { return ok_; }

private:
    scenetest::MediaFolder media_;
    CCarousel carousel_;
    bool ok_ = false;
};

void ReloadChainOf13Models(benchmark::State& state)
{
    SceneRun run(13, false);
    if (!run.Ok())
    {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    for (auto _ : state)
    {
        ReloadChain();
        glFinish();
    }
    state.counters["meshes"] = g_nMeshes;
}
BENCHMARK(ReloadChainOf13Models)->Unit(benchmark::kMillisecond);

void FrameCpuWithHundredObjects(benchmark::State& state)
{
    SceneRun run(100, state.range(0) != 0);
    if (!run.Ok())
    {
        state.SkipWithError("the scene could not be set up");
        return;
    }
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    for (auto _ : state)
    {
        state.PauseTiming();
        glFinish();
        const bool imguiFrame = platform::BeginImGuiFrame();
        state.ResumeTiming();
        OnFrameAdvance(0.0, 0.016f, nullptr);
        OnFrameDraw(device, 0.0, 0.016f, nullptr);
        state.PauseTiming();
        if (imguiFrame)
            platform::EndImGuiFrame();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["meshes"] = g_nMeshes;
}
BENCHMARK(FrameCpuWithHundredObjects)->ArgName("tiny")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame as the loop makes it: the frame's advance (which takes the models that arrived) and
// its drawing.
void DrawFrame(IDirect3DDevice9* device)
{
    const bool imguiFrame = platform::BeginImGuiFrame();
    OnFrameAdvance(0.0, 0.016f, nullptr);
    OnFrameDraw(device, 0.0, 0.016f, nullptr);
    if (imguiFrame)
        platform::EndImGuiFrame();
}

// From the first object of a 150-object chain one cell left and back: both turns cross the edge of a
// window that starts at the current object, and each is timed until the spin has played and no
// model is still on its way, with the wait for models the program itself uses.
void TurnOfAHundredAndFiftyObjectChain(benchmark::State& state)
{
    SetChainLoadWait(std::chrono::milliseconds(250));
    SceneRun run(150, true);
    if (!run.Ok())
    {
        state.SkipWithError("the scene could not be set up");
        SetChainLoadWait(std::nullopt);
        return;
    }
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    while (g_nPendingModels > 0)
        DrawFrame(device);
    long long frames = 0;
    std::chrono::steady_clock::duration inTurn{};
    for (auto _ : state)
        for (const ChainDirection direction : {ChainDirection::Previous, ChainDirection::Next})
        {
            const auto pressed = std::chrono::steady_clock::now();
            TurnChain(direction);
            inTurn += std::chrono::steady_clock::now() - pressed;
            do
            {
                DrawFrame(device);
                ++frames;
            } while (g_fSpinLeft != 0.0f || g_nPendingModels > 0);
        }
    glFinish();
    // The key's own call is what the window stalls for before the spin's first frame.
    const double turns = static_cast<double>(2 * std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frames per turn"] = static_cast<double>(frames) / turns;
    state.counters["ms in the key's call"] =
        std::chrono::duration<double, std::milli>(inTurn).count() / turns;
    SetChainLoadWait(std::nullopt);
}
BENCHMARK(TurnOfAHundredAndFiftyObjectChain)->Unit(benchmark::kMillisecond);

} // namespace
