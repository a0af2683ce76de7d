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
#include "bench/app/marked_process.h"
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

constexpr double kRatioTarget = 1.3;

struct Figures
{
    double picture = 0, exit = 0, cpu = 0, peak = 0;
};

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
    int runs = 15;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    if (!std::getenv("DISPLAY"))
    {
        std::fprintf(stderr, "this benchmark needs an X server: run it under Xvfb with DISPLAY set\n");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "first-picture-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
    const fs::path documents = root / "Documents";
    const fs::path program = documents / "Harwend" / "Tavrin 3D Viveruzi";
    std::error_code error;
    fs::create_directories(program, error);
    fs::copy(VIVERUZI_SAMPLE_MEDIA, program, fs::copy_options::recursive, error);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    const std::string model = SmallestModel(program);
    const std::string book = (root / "one.trvx").string();
    if (model.empty() || !bench::WriteChainBook(book, {model}))
    {
        std::fprintf(stderr, "the benchmark's book could not be written under %s\n", root.c_str());
        fs::remove_all(root, error);
        return 1;
    }

    // The viewer says when its first frame is presented among its diagnostics.
    setenv("VIVERUZI_DEBUG", "1", 1);
    const std::vector<std::string> commands[2] = {
        {VIVERUZI_VIEWER, "-quitafterframe:1", "-noerrormsgboxes", "-width:800", "-height:600", book},
        {VIVERUZI_BARE_WINDOW}};
    const char* names[2] = {"viewer, 1 model", "bare window"};
    std::vector<double> picture[2], exit[2], cpu[2], peak[2];
    for (int r = -1; r < runs; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const bench::MarkedRun run = bench::RunUntilMarker(commands[p], "first frame presented");
            if (!run.ok)
            {
                std::fprintf(stderr, "the %s failed or never presented a frame\n", names[p]);
                fs::remove_all(root, error);
                return 1;
            }
            if (r < 0)
                continue; // the warm-up pair fills the caches (files, shaders)
            picture[p].push_back(run.markSeconds);
            exit[p].push_back(run.wallSeconds);
            cpu[p].push_back(run.cpuSeconds);
            peak[p].push_back(run.peakMiB);
        }
    Figures f[2];
    for (int p = 0; p < 2; ++p)
        f[p] = {bench::Median(picture[p]), bench::Median(exit[p]), bench::Median(cpu[p]),
                bench::Median(peak[p])};
    std::printf("From the start of a fresh process to its first frame presented, and to its exit, on the X\n"
                "server %s; medians of %d runs of each, started in turn. Model: %s\n\n",
                std::getenv("DISPLAY"), runs, fs::path(model).filename().c_str());
    std::printf("%-18s %10s %8s %8s %9s\n", "program", "picture s", "exit s", "cpu s", "peak MiB");
    for (int p = 0; p < 2; ++p)
        std::printf("%-18s %10.3f %8.3f %8.3f %9.1f\n", names[p], f[p].picture, f[p].exit, f[p].cpu,
                    f[p].peak);
    const double ratio = f[0].picture / f[1].picture;
    std::printf("\nviewer / bare window: first picture %.2fx (target <= %.1fx: %s), exit %.2fx, processor "
                "time %.2fx\n",
                ratio, kRatioTarget, ratio <= kRatioTarget ? "met" : "NOT met", f[0].exit / f[1].exit,
                f[0].cpu / f[1].cpu);
    fs::remove_all(root, error);
    return 0;
}
