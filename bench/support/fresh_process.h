// This file contains the timing of whole child processes for the benchmarks that measure what a
// user meets in a fresh process: each run is a child timed from its spawn to its reaping, with the
// kernel's own account of its processor time and peak resident memory, and, for the start-up
// benchmarks, the moment its standard error first holds a marker. A child that cannot be started,
// or exits with a failure, gives a run that is not ok; nothing is left behind but the child's own work.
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
    bool ok = false;        // started and exited with status 0 (and, marked, wrote the marker)
};

struct MarkedRun : ProcessRun
{
    double markSeconds = 0; // from the spawn to the marker's arrival; 0 when it never came
};

// Runs `args` (args[0] is the program) with its standard output and error sent to /dev/null.
ProcessRun RunProcess(const std::vector<std::string>& args);

// Runs `args` with its standard output sent to /dev/null and its standard error read until it
// ends, noting when `marker` first appears there.
MarkedRun RunUntilMarker(const std::vector<std::string>& args, const std::string& marker);

} // namespace bench
