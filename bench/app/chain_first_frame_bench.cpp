// This file contains the benchmark of a chain's loading as the user meets it: the viewer started in
// a fresh process on a real X server (run it under Xvfb, with DISPLAY set), showing a book whose
// chain holds one sample model, and one whose chain holds 100 (the sample models over and over),
// until its first frame (-quitafterframe:1). The two are started in turn; each figure is the median
// of the runs, wall time and processor time (user + system), with the ratio of the long chain to
// the short one and its target: at most 1.3 in wall time.
//
// Usage: chain_first_frame_bench [--runs N]   (default 7 runs of each book)
#include "bench/app/chain_book.h"
#include "bench/app/viewer_home.h"
#include "bench/support/bench_options.h"
#include "bench/support/medians_in_turn.h"
#include "bench/support/scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr double kRatioTarget = 1.3;

} // namespace

int main(int argc, char** argv)
{
    const std::optional<bench::BenchOptions> options = bench::ParseBenchOptions(argc, argv, 7);
    if (!options || !bench::CheckDisplay())
        return 1;
    const int runs = options->runs;
    const bench::ScratchFolder root("chain-bench");
    if (!root.Ok())
        return 1;
    const std::string program = bench::MakeViewerHome(root.Path(), VIVERUZI_SAMPLE_MEDIA);

    std::vector<std::string> samples;
    if (!program.empty())
        for (const auto& entry : fs::recursive_directory_iterator(program))
            if (entry.path().extension() == ".x")
                samples.push_back(entry.path().string());
    std::sort(samples.begin(), samples.end());
    std::vector<std::string> hundred;
    for (std::size_t i = 0; i < 100 && !samples.empty(); ++i)
        hundred.push_back(samples[i % samples.size()]);
    const std::string oneBook = root.File("one.trvx"), hundredBook = root.File("hundred.trvx");
    if (samples.empty() || !bench::WriteChainBook(oneBook, {samples.front()}) ||
        !bench::WriteChainBook(hundredBook, hundred))
    {
        std::fprintf(stderr, "the benchmark's books could not be written under %s\n", root.Path().c_str());
        return 1;
    }

    const std::string books[2] = {oneBook, hundredBook};
    std::vector<std::vector<std::string>> commands;
    for (const std::string& book : books)
        commands.push_back(
            {VIVERUZI_VIEWER, "-quitafterframe:1", "-noerrormsgboxes", "-width:800", "-height:600", book});
    const bench::TurnMedians medians = bench::MediansInTurn(commands, runs);
    if (medians.figures.empty())
    {
        std::fprintf(stderr, "the viewer failed on %s\n", books[medians.failed].c_str());
        return 1;
    }
    const bench::Figures& one = medians.figures[0];
    const bench::Figures& many = medians.figures[1];
    std::printf("The viewer from its start to its first frame, in a fresh process on the X server %s;\n"
                "medians of %d runs of each book, started in turn.\n\n",
                std::getenv("DISPLAY"), runs);
    std::printf("%-24s %8s %8s\n", "chain", "wall s", "cpu s");
    std::printf("%-24s %8.3f %8.3f\n", "1 model", one.wall, one.cpu);
    std::printf("%-24s %8.3f %8.3f\n", "100 models", many.wall, many.cpu);
    const double ratio = many.wall / one.wall;
    std::printf("\n100 models / 1 model: wall %.2fx (target <= %.1fx: %s), processor time %.2fx\n", ratio,
                kRatioTarget, bench::Verdict(ratio <= kRatioTarget), many.cpu / one.cpu);
    return 0;
}
