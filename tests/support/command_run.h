// This file contains the run of an outside command for the tests that try the programs as their
// users do: the command's standard output and its exit status. A command that cannot be started
// reports the status -1.
#pragma once

#include <string>

namespace booktest
{
struct CommandRun
{
    int status = -1;    // the exit status; -1 when the command did not end by itself
    std::string output; // what it wrote to standard output
};

// `text` in single quotes for the shell, so that it stays one word whatever it holds.
std::string ShellQuoted(const std::string& text);

// Runs `commandLine` with the shell and collects its standard output (redirections in
// `commandLine` apply, so "2>&1" collects standard error too).
CommandRun RunCommand(const std::string& commandLine);

// Whether `program` is found on the PATH.
bool ProgramInstalled(const std::string& program);
} // namespace booktest
