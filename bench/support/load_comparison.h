// This file contains the frame of the loader benchmarks, which start themselves as children: the
// options, the program's own path, the files written by a child into a scratch folder (so that
// the comparing process never holds them), and the loads of one file by each contender in turn
// (`PROGRAM --load LOADER FILE`). A load that fails ends the benchmark at once with exit status 1
// and a message naming it, leaving the scratch folder and its files behind for a look.
#pragma once

#include "bench/support/bench_options.h"
#include "bench/support/medians_in_turn.h"
#include "bench/support/scratch_folder.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bench
{

// A loader of one build of a benchmark: the program that loads, and the loader it loads with.
struct Contender
{
    std::string program, loader;
};

// What a child of a loader benchmark does, named by its arguments: "--load LOADER FILE" loads
// FILE with LOADER (`load` answers the triangles, 0 on failure), "--write FOLDER" writes the
// files. Answers the child's exit status, or nothing when the arguments name no child's role.
std::optional<int> RunChildRole(int argc, char** argv,
                                std::size_t (*load)(const std::string& loader, const std::string& path),
                                bool (*write)(const std::string& folder));

// The comparing process of a loader benchmark, ready to load: its options, its own path (which
// starts the loads) and the scratch folder a child wrote the files into.
struct LoadComparison
{
    explicit LoadComparison(const std::string& folderPrefix) : folder(folderPrefix) {}

    BenchOptions options;
    std::string self;
    ScratchFolder folder;
};

// Reads the options ("--runs", default `defaultRuns`, and `others`), finds this program and has a
// child (`self --write FOLDER`) write the files, named `what` in a failure's message: a child
// started later inherits this process's peak memory as its own starting figure, so this process
// must never hold them. Answers false after a message on stderr when a step fails.
bool PrepareLoadComparison(LoadComparison& comparison, int argc, char** argv, int defaultRuns,
                           const std::vector<std::string>& others, const char* what);

// The medians of `runs` loads of `path` by each contender, started in turn after a warm-up round.
std::vector<Figures> CompareLoads(const std::vector<Contender>& contenders, const std::string& path,
                                  int runs);

} // namespace bench
