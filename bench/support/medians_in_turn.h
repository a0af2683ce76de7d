// This file contains the comparison the benchmarks make of programs run in fresh processes: each
// command started in turn (A B C A B C ...) after one warm-up round that brings their files into
// the page cache, and the median of each figure per command, with the word a target's line ends
// with. A command that fails stops the comparison and names itself; nothing is kept of its runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench
{

struct Figures
{
    double cpu = 0, wall = 0, peak = 0; // processor seconds (user + system), wall seconds, peak MiB
    double mark = 0;                    // seconds to the marker, when one was looked for
};

struct TurnMedians
{
    std::vector<Figures> figures; // one per command, in the commands' order; empty on a failure
    std::size_t failed = 0;       // the command that failed, when `figures` is empty
};

// The medians of `runs` fresh processes of each command, the commands started in turn. With a
// `marker`, each run also times the marker's arrival on the child's standard error, and a child
// that never writes it fails.
TurnMedians MediansInTurn(const std::vector<std::vector<std::string>>& commands, int runs,
                          const std::string& marker = {});

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// "met" or "NOT met", as every target's line says it.
const char* Verdict(bool met);

} // namespace bench
