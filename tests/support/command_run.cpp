// This file contains the run of an outside command through the shell with popen.
#include "tests/support/command_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace booktest
{
// Quotes words for the shell and runs commands through popen; the lookup of an installed program
// uses both.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // Single quotes can't be escaped inside single quotes, so each closes, escapes and reopens:
    // a'b gives 'a'\''b'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandRun RunCommand(const std::string& commandLine)
{
    CommandRun run;
    std::FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    // Reading to the end before pclose keeps the command from blocking on a full pipe.
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool ProgramInstalled(const std::string& program)
{
    return RunCommand("command -v " + ShellQuoted(program) + " >/dev/null 2>&1").status == 0;
}
} // namespace booktest
