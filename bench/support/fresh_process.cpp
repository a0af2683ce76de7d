// This file contains the fresh-process timing of the benchmarks: posix_spawn, for a marked run with
// the child's standard error on a pipe read to its end, then wait4 for the child's resource usage,
// with a monotonic clock around both.
#include "bench/support/fresh_process.h"

#include <chrono>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench
{
namespace
{

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts `args` with its files as `actions` set them; 0 when it could not be started.
pid_t SpawnChild(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Waits for the child and fills in its figures; ok only when it exited with status 0.
void ReapChild(pid_t pid, Clock::time_point start, ProcessRun& run)
{
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return;
    run.wallSeconds = SecondsSince(start);
    auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

ProcessRun RunProcess(const std::vector<std::string>& args)
{
    ProcessRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    const pid_t pid = SpawnChild(args, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid != 0)
        ReapChild(pid, start, run);
    return run;
}

MarkedRun RunUntilMarker(const std::vector<std::string>& args, const std::string& marker)
{
    MarkedRun run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const auto start = Clock::now();
    const pid_t pid = SpawnChild(args, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (pid == 0)
    {
        close(pipeEnds[0]);
        return run;
    }
    // Read to the end, so that a child writing more than a pipe holds never waits on this one.
    std::string seen;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (run.markSeconds > 0)
            continue;
        seen.append(buffer, static_cast<std::size_t>(got));
        if (seen.find(marker) != std::string::npos)
            run.markSeconds = SecondsSince(start);
    }
    close(pipeEnds[0]);
    ReapChild(pid, start, run);
    run.ok = run.ok && run.markSeconds > 0;
    return run;
}

} // namespace bench
