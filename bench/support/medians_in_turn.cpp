// This file contains the comparison in turn of the benchmarks: the runs of each command gathered
// figure by figure, the warm-up round dropped, then the medians.
#include "bench/support/medians_in_turn.h"

#include "bench/support/fresh_process.h"

#include <algorithm>

namespace bench
{

TurnMedians MediansInTurn(const std::vector<std::vector<std::string>>& commands, int runs,
                          const std::string& marker)
{
    const std::size_t n = commands.size();
    std::vector<std::vector<double>> cpu(n), wall(n), peak(n), mark(n);
    TurnMedians result;
    // Round -1 is the warm-up: with `runs` at 7, eight rounds are started and seven counted.
    for (int r = -1; r < runs; ++r)
        for (std::size_t c = 0; c < n; ++c)
        {
            MarkedRun run;
            // Only the base part is assigned, so `markSeconds` keeps its 0 and the median mark is
            // 0 too.
            if (marker.empty())
                static_cast<ProcessRun&>(run) = RunProcess(commands[c]);
            else
                run = RunUntilMarker(commands[c], marker);
            // A failure in the warm-up round counts as well. `figures` is filled only after the
            // last round, so it is still empty here, which tells the caller to read `failed`.
            if (!run.ok)
            {
                result.failed = c;
                return result;
            }
            if (r < 0)
                continue;
            cpu[c].push_back(run.cpuSeconds);
            wall[c].push_back(run.wallSeconds);
            peak[c].push_back(run.peakMiB);
            mark[c].push_back(run.markSeconds);
        }
    for (std::size_t c = 0; c < n; ++c)
        result.figures.push_back({Median(cpu[c]), Median(wall[c]), Median(peak[c]), Median(mark[c])});
    return result;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For {4, 1, 3, 2}, sorted to 1 2 3 4, the mean of values[1] and values[2] is 2.5; for {5, 1,
    // 3} values[1] is 3.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* Verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace bench
