// This file contains the benchmark of the viewer's first picture as the user meets it: the viewer
// started in a fresh process on a real X server (run it under Xvfb, with DISPLAY set), showing a
// book of one small sample model (-quitafterframe:1), against the bare window (bare_window: an SDL2
// window with an OpenGL 3.3 core context, cleared and swapped once). Each says on stderr when its
// first frame is presented (the viewer with VIVERUZI_DEBUG set), and that moment is the figure;
// the exit, processor time (user + system) and peak memory follow. The two are started in turn;
// each figure is the median of the runs, with the ratio of the viewer's first picture to the bare
// window's and its target: at most 1.3. A program that fails stops the benchmark with an error.
//
// Usage: first_picture_bench [--runs N]   (default 15 runs of each)
#include "bench/app/chain_book.h"
#include "bench/app/viewer_home.h"
#include "bench/support/bench_options.h"
#include "bench/support/medians_in_turn.h"
#include "bench/support/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr double kRatioTarget = 1.3;

// The smallest sample model under `folder`: the picture then costs its start-up, not its loading.
std::string SmallestModel(const fs::path& folder)
{
    std::string smallest;
    std::uintmax_t size = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".x" && (smallest.empty() || entry.file_size() < size))
        {
            smallest = entry.path().string();
            size = entry.file_size();
        }
    return smallest;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<bench::BenchOptions> options = bench::ParseBenchOptions(argc, argv, 15);
    if (!options || !bench::CheckDisplay())
        return 1;
    const int runs = options->runs;
    const bench::ScratchFolder root("first-picture-bench");
    if (!root.Ok())
        return 1;
    const std::string program = bench::MakeViewerHome(root.Path(), VIVERUZI_SAMPLE_MEDIA);
    const std::string model = program.empty() ? std::string() : SmallestModel(program);
    const std::string book = root.File("one.trvx");
    if (model.empty() || !bench::WriteChainBook(book, {model}))
    {
        std::fprintf(stderr, "the benchmark's book could not be written under %s\n", root.Path().c_str());
        return 1;
    }

    // The viewer says when its first frame is presented among its diagnostics.
    setenv("VIVERUZI_DEBUG", "1", 1);
    const std::vector<std::vector<std::string>> commands = {
        {VIVERUZI_VIEWER, "-quitafterframe:1", "-noerrormsgboxes", "-width:800", "-height:600", book},
        {VIVERUZI_BARE_WINDOW}};
    const char* names[2] = {"viewer, 1 model", "bare window"};
    const bench::TurnMedians medians = bench::MediansInTurn(commands, runs, "first frame presented");
    if (medians.figures.empty())
    {
        std::fprintf(stderr, "the %s failed or never presented a frame\n", names[medians.failed]);
        return 1;
    }
    const std::vector<bench::Figures>& f = medians.figures;
    std::printf("From the start of a fresh process to its first frame presented, and to its exit, on the X\n"
                "server %s; medians of %d runs of each, started in turn. Model: %s\n\n",
                std::getenv("DISPLAY"), runs, fs::path(model).filename().c_str());
    std::printf("%-18s %10s %8s %8s %9s\n", "program", "picture s", "exit s", "cpu s", "peak MiB");
    for (int p = 0; p < 2; ++p)
        std::printf("%-18s %10.3f %8.3f %8.3f %9.1f\n", names[p], f[p].mark, f[p].wall, f[p].cpu, f[p].peak);
    const double ratio = f[0].mark / f[1].mark;
    std::printf("\nviewer / bare window: first picture %.2fx (target <= %.1fx: %s), exit %.2fx, processor "
                "time %.2fx\n",
                ratio, kRatioTarget, bench::Verdict(ratio <= kRatioTarget), f[0].wall / f[1].wall,
                f[0].cpu / f[1].cpu);
    return 0;
}
