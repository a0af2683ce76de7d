// This file contains the benchmark of the desktop thumbnailer as the desktop runs it: `viveruzi
// --thumbnail 256 FILE OUT.png` in a fresh process with no display (DISPLAY and WAYLAND_DISPLAY
// unset, a home of its own), for a sample model of each format and for the default book. Each
// figure is the median of the runs, wall time and processor time (user + system) with the peak
// memory, against the target: at most 1 s of wall time for a sample model.
//
// Usage: thumbnail_bench [--runs N]   (default 9 runs of each file)
#include "bench/app/chain_book.h"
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

constexpr double kModelTargetSeconds = 1.0;

struct Sample
{
    const char* label;
    std::string path;
    bool model;
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<bench::BenchOptions> options = bench::ParseBenchOptions(argc, argv, 9);
    if (!options)
        return 1;
    const int runs = options->runs;
    const bench::ScratchFolder scratch("thumbnail-bench");
    if (!scratch.Ok())
        return 1;
    const fs::path root = scratch.Path();
    const fs::path media = VIVERUZI_SAMPLE_MEDIA;
    std::error_code error;
    fs::create_directories(root / "home", error);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("HOME", (root / "home").c_str(), 1);

    const std::string book = (root / "book.trvx").string();
    const std::vector<std::string> bookModels = {(media / "Misc/teapot.x").string(),
                                                 (media / "Car/car2.x").string(),
                                                 (media / "Interchange/airplane.gltf").string()};
    if (!bench::WriteChainBook(book, bookModels))
    {
        std::fprintf(stderr, "the benchmark's book could not be written under %s\n", root.c_str());
        return 1;
    }
    const std::vector<Sample> samples = {
        {"teapot.x (text .x)", (media / "Misc/teapot.x").string(), true},
        {"airplane.gltf", (media / "Interchange/airplane.gltf").string(), true},
        {"dwarf.obj", (media / "Interchange/dwarf.obj").string(), true},
        {"book of 3 (grid)", book, false}};

    std::printf("viveruzi --thumbnail 256 FILE OUT.png in a fresh process without a display;\n"
                "medians of %d runs of each file after one warm-up run.\n\n",
                runs);
    std::printf("%-22s %8s %8s %9s\n", "file", "wall s", "cpu s", "peak MiB");
    bool targetMet = true;
    for (const Sample& sample : samples)
    {
        const bench::TurnMedians medians = bench::MediansInTurn(
            {{VIVERUZI_VIEWER, "--thumbnail", "256", sample.path, (root / "thumbnail.png").string()}}, runs);
        if (medians.figures.empty())
        {
            std::fprintf(stderr, "the thumbnailer failed on %s\n", sample.path.c_str());
            return 1;
        }
        const bench::Figures& f = medians.figures[0];
        if (sample.model && f.wall > kModelTargetSeconds)
            targetMet = false;
        std::printf("%-22s %8.3f %8.3f %9.1f\n", sample.label, f.wall, f.cpu, f.peak);
    }
    std::printf("\nA sample model at most %.1f s: %s\n", kModelTargetSeconds, bench::Verdict(targetMet));
    return 0;
}
