// This file contains the timing of a child process up to a line it writes: the start-up benchmarks
// run a program in a fresh process and take the moment its standard error first holds a marker
// ("first frame presented") as well as its exit, with the kernel's account of its processor time
// and peak memory. A child that cannot be started, or exits with a failure, gives a run not ok.
#pragma once

#include <string>
#include <vector>

namespace bench
{

struct MarkedRun
{
    double markSeconds = 0; // from the spawn to the marker's arrival; 0 when it never came
    double wallSeconds = 0; // from the spawn to the reaping
    double cpuSeconds = 0;  // user + system, of the whole run
    double peakMiB = 0;     // the child's peak resident size
    bool ok = false;        // started, wrote the marker and exited with status 0
};

// Runs `args` (args[0] is the program) with its standard output sent to /dev/null and its
// standard error read until it ends, noting when `marker` first appears there.
MarkedRun RunUntilMarker(const std::vector<std::string>& args, const std::string& marker);

} // namespace bench
