// This file contains the reading of the benchmarks' options, pair by pair.
#include "bench/support/bench_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench
{

// An option given with an empty value returns that empty value, not the fallback.
std::string BenchOptions::Value(const std::string& name, const std::string& fallback) const
{
    const auto found = values.find(name);
    return found == values.end() ? fallback : found->second;
}

std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv, int defaultRuns,
                                              const std::vector<std::string>& others)
{
    BenchOptions options;
    options.runs = defaultRuns;
    // Each step takes a name and its value, so a value that looks like an option is still read as
    // a value.
    for (int i = 1; i < argc; i += 2)
    {
        const std::string name = argv[i];
        const bool known = name == "--runs" || std::find(others.begin(), others.end(), name) != others.end();
        if (!known)
        {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return std::nullopt;
        }
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "option %s needs a value\n", argv[i]);
            return std::nullopt;
        }
        // atoi gives 0 for text that is not a number, so "--runs abc" and "--runs -3" both become
        // 1 run. When an option is repeated, the last value wins.
        if (name == "--runs")
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        else
            options.values[name] = argv[i + 1];
    }
    return options;
}

} // namespace bench
