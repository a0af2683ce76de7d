// This file contains the marked run of a child: posix_spawn with its standard error on a pipe,
// the pipe read to its end with the marker looked for as the bytes come, then wait4.
#include "bench/app/marked_process.h"

#include <chrono>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench
{

MarkedRun RunUntilMarker(const std::vector<std::string>& args, const std::string& marker)
{
    MarkedRun run;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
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
            run.markSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = run.markSeconds > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace bench
