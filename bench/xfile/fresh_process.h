// This file contains the timing of whole child processes for the benchmarks that compare loads as a
// user's first load is: each run is a fresh process, timed from its start to its exit, with the
// kernel's own accounting of its processor time and its peak resident memory.
#pragma once

#include <string>
#include <vector>

namespace bench
{

struct ProcessRun
{
    double cpuSeconds = 0;  // user + system, of the child and what it waited for
    double wallSeconds = 0; // from the spawn to the reaping
    double peakMiB = 0;     // the child's peak resident size
    bool ok = false;        // started and exited with status 0
};

// Runs `args` (args[0] is the program) with its standard output and error sent to /dev/null.
ProcessRun RunProcess(const std::vector<std::string>& args);

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

} // namespace bench
