// This file contains the loads in turn of the loader benchmarks, on the comparison in turn of
// fresh processes.
#include "bench/support/load_comparison.h"

#include "bench/support/fresh_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace bench
{

// The count from `load` becomes an exit status, because a parent using `RunProcess` learns of
// success only through `ok`: 1,002,528 triangles exit with 0, no triangles with 1.
std::optional<int> RunChildRole(int argc, char** argv,
                                std::size_t (*load)(const std::string& loader, const std::string& path),
                                bool (*write)(const std::string& folder))
{
    // The argument count must match exactly, so `--load` with one argument more or less falls
    // through to the empty answer.
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
        return load(argv[2], argv[3]) == 0 ? 1 : 0;
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return write(argv[2]) ? 0 : 1;
    return std::nullopt;
}

bool PrepareLoadComparison(LoadComparison& comparison, int argc, char** argv, int defaultRuns,
                           const std::vector<std::string>& others, const char* what)
{
    std::optional<BenchOptions> options = ParseBenchOptions(argc, argv, defaultRuns, others);
    if (!options)
        return false;
    comparison.options = std::move(*options);
    // readlink adds no terminating zero. The zeroed buffer, with its last byte held back from the
    // call, keeps the path a valid C string.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
    {
        std::fprintf(stderr, "this program's own path is not known (/proc/self/exe)\n");
        return false;
    }
    comparison.self = self;
    // The folder was made when `comparison` was constructed, so its failure first shows here.
    if (!comparison.folder.Ok())
    {
        std::fprintf(stderr, "no scratch folder could be made for %s\n", what);
        return false;
    }
    if (!RunProcess({comparison.self, "--write", comparison.folder.Path()}).ok)
    {
        std::fprintf(stderr, "the %s could not be written to %s\n", what, comparison.folder.Path().c_str());
        return false;
    }
    return true;
}

std::vector<Figures> CompareLoads(const std::vector<Contender>& contenders, const std::string& path, int runs)
{
    // One command per contender, in the same order, so that `medians.failed` and the places in
    // `figures` also index `contenders`.
    std::vector<std::vector<std::string>> commands;
    for (const Contender& c : contenders)
        commands.push_back({c.program, "--load", c.loader, path});
    const TurnMedians medians = MediansInTurn(commands, runs);
    if (medians.figures.empty())
    {
        const Contender& c = contenders[medians.failed];
        std::fprintf(stderr, "the %s load of %s by %s failed\n", c.loader.c_str(), path.c_str(),
                     c.program.c_str());
        // std::exit does not unwind the stack, so a `LoadComparison` local to a caller is not
        // destroyed and its folder stays.
        std::exit(1);
    }
    return medians.figures;
}

} // namespace bench
