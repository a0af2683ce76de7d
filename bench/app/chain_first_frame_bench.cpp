// This file contains the benchmark of a chain's loading as the user meets it: the viewer started in
// a fresh process on a real X server (run it under Xvfb, with DISPLAY set), showing a book whose
// chain holds one sample model, and one whose chain holds 100 (the sample models over and over),
// until its first frame (-quitafterframe:1). The two are started in turn; each figure is the median
// of the runs, wall time and processor time (user + system), with the ratio of the long chain to
// the short one and its target: at most 1.3 in wall time.
//
// Usage: chain_first_frame_bench [--runs N]   (default 7 runs of each book)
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

constexpr double kRatioTarget = 1.3;

struct Figures
{
    double wall = 0, cpu = 0;
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    if (!std::getenv("DISPLAY"))
    {
        std::fprintf(stderr, "this benchmark needs an X server: run it under Xvfb with DISPLAY set\n");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "chain-bench-XXXXXX").string();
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

    std::vector<std::string> samples;
    for (const auto& entry : fs::recursive_directory_iterator(program))
        if (entry.path().extension() == ".x")
            samples.push_back(entry.path().string());
    std::sort(samples.begin(), samples.end());
    std::vector<std::string> hundred;
    for (std::size_t i = 0; i < 100 && !samples.empty(); ++i)
        hundred.push_back(samples[i % samples.size()]);
    const std::string oneBook = (root / "one.trvx").string(), hundredBook = (root / "hundred.trvx").string();
    if (samples.empty() || !bench::WriteChainBook(oneBook, {samples.front()}) ||
        !bench::WriteChainBook(hundredBook, hundred))
    {
        std::fprintf(stderr, "the benchmark's books could not be written under %s\n", root.c_str());
        return 1;
    }

    const std::string viewer = VIVERUZI_VIEWER;
    std::vector<double> wall[2], cpu[2];
    for (int r = -1; r < runs; ++r)
        for (int b = 0; b < 2; ++b)
        {
            const bench::ProcessRun run =
                bench::RunProcess({viewer, "-quitafterframe:1", "-noerrormsgboxes", "-width:800",
                                   "-height:600", b == 0 ? oneBook : hundredBook});
            if (!run.ok)
            {
                std::fprintf(stderr, "the viewer failed on %s\n",
                             b == 0 ? oneBook.c_str() : hundredBook.c_str());
                return 1;
            }
            if (r < 0)
                continue; // the warm-up pair fills the caches (files, shaders)
            wall[b].push_back(run.wallSeconds);
            cpu[b].push_back(run.cpuSeconds);
        }
    const Figures one{bench::Median(wall[0]), bench::Median(cpu[0])};
    const Figures many{bench::Median(wall[1]), bench::Median(cpu[1])};
    std::printf("The viewer from its start to its first frame, in a fresh process on the X server %s;\n"
                "medians of %d runs of each book, started in turn.\n\n",
                std::getenv("DISPLAY"), runs);
    std::printf("%-24s %8s %8s\n", "chain", "wall s", "cpu s");
    std::printf("%-24s %8.3f %8.3f\n", "1 model", one.wall, one.cpu);
    std::printf("%-24s %8.3f %8.3f\n", "100 models", many.wall, many.cpu);
    const double ratio = many.wall / one.wall;
    std::printf("\n100 models / 1 model: wall %.2fx (target <= %.1fx: %s), processor time %.2fx\n", ratio,
                kRatioTarget, ratio <= kRatioTarget ? "met" : "NOT met", many.cpu / one.cpu);
    fs::remove_all(root, error);
    return 0;
}
