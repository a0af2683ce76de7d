// This file contains the benchmark of the desktop thumbnailer as the desktop runs it: `viveruzi
// --thumbnail 256 FILE OUT.png` in a fresh process with no display (DISPLAY and WAYLAND_DISPLAY
// unset, a home of its own), for a sample model of each format and for the default book. Each
// figure is the median of the runs, wall time and processor time (user + system) with the peak
// memory, against the target: at most 1 s of wall time for a sample model.
//
// Usage: thumbnail_bench [--runs N]   (default 9 runs of each file)
#include "bench/app/chain_book.h"
#include "bench/xfile/fresh_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    int runs = 9;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    std::string pattern = (fs::temp_directory_path() / "thumbnail-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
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
        std::vector<double> wall, cpu, peak;
        for (int r = -1; r < runs; ++r)
        {
            const bench::ProcessRun run = bench::RunProcess(
                {VIVERUZI_VIEWER, "--thumbnail", "256", sample.path, (root / "thumbnail.png").string()});
            if (!run.ok)
            {
                std::fprintf(stderr, "the thumbnailer failed on %s\n", sample.path.c_str());
                return 1;
            }
            if (r < 0)
                continue; // the warm-up run brings the program's files into the page cache
            wall.push_back(run.wallSeconds);
            cpu.push_back(run.cpuSeconds);
            peak.push_back(run.peakMiB);
        }
        const double medianWall = bench::Median(wall);
        if (sample.model && medianWall > kModelTargetSeconds)
            targetMet = false;
        std::printf("%-22s %8.3f %8.3f %9.1f\n", sample.label, medianWall, bench::Median(cpu),
                    bench::Median(peak));
    }
    std::printf("\nA sample model at most %.1f s: %s\n", kModelTargetSeconds, targetMet ? "met" : "NOT met");
    fs::remove_all(root, error);
    return 0;
}
