// This file contains the command line every comparing benchmark takes: options as "--NAME VALUE"
// pairs, "--runs N" among them for each, and the few others a benchmark names. An unknown option
// or one without its value is refused with a message on stderr, and nothing is run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench
{

struct BenchOptions
{
    int runs = 0;                              // at least 1
    std::map<std::string, std::string> values; // the other options given, by name ("--against")

    // The value of `name`, or `fallback` when it was not given.
    std::string Value(const std::string& name, const std::string& fallback = {}) const;
};

// Reads argv[1...]: "--runs N" (default `defaultRuns`) and the options in `others`.
std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv, int defaultRuns,
                                              const std::vector<std::string>& others = {});

} // namespace bench
