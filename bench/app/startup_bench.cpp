// Benchmark of the viewer's start-up: from the start of the program (callbacks, preparation, book,
// framework, window, device with the first chain loaded) to its first presented frame, with the
// default book opened, and with it built on a first run. The sample collection is copied into a
// temporary documents folder once; every run is shut down completely before the next one.
#include "app/app_globals.h"
#include "scene/view_panels.h"
#include "app/viveruzi_main.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/framework_state.h"
#include "platform/win32/win_user.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{

// A documents folder holding the program folder with the sample collection, removed at exit.
struct BenchDocuments
{
    BenchDocuments()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        root = pattern;
        const std::filesystem::path documents = root / "Documents";
        program = documents / "Harwend" / "Tavrin 3D Viveruzi";
        std::filesystem::create_directories(program);
        std::filesystem::copy(VIVERUZI_SAMPLE_MEDIA, program, std::filesystem::copy_options::recursive);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    ~BenchDocuments()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path root;
    std::filesystem::path program;
};

const std::filesystem::path& ProgramFolder()
{
    static const BenchDocuments documents;
    return documents.program;
}

// Starts the program and presents its first frame.
void StartToFirstFrame()
{
    platform::SetProgramCommandLine(u"-width:800 -height:600");
    StartViewer(GetModuleHandleW(nullptr));
    platform::Framework().timer.Start(std::nullopt);
    platform::RenderFrame();
}

// Closes the window through the menu's Exit, writes the book and returns every process-wide object
// to its state at process start.
void ShutDown()
{
    SendMessageW(DXUTGetHWND(), WM_COMMAND, 40034, 0);
    DXUTMainLoop(nullptr);
    StopViewer();
    DXUTShutdown();
    g_TopPanel.RemoveAllControls();
    g_InfoPanel.RemoveAllControls();
    g_bFirstDevice = true;
    ForgetAllObjects();
}

void BM_StartupToFirstFrameWithTheDefaultBook(benchmark::State& state)
{
    ProgramFolder();
    // The first run builds the book; the measured runs open it.
    StartToFirstFrame();
    ShutDown();
    for (auto _ : state)
    {
        StartToFirstFrame();
        state.PauseTiming();
        if (g_nMeshes != 8)
            state.SkipWithError("the first chain did not load");
        ShutDown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrameWithTheDefaultBook)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_StartupToFirstFrameBuildingTheDefaultBook(benchmark::State& state)
{
    const std::filesystem::path book = ProgramFolder() / "tavrin.trvx";
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove(book);
        state.ResumeTiming();
        StartToFirstFrame();
        state.PauseTiming();
        if (g_nMeshes != 8)
            state.SkipWithError("the first chain did not load");
        ShutDown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrameBuildingTheDefaultBook)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

} // namespace
