// This file contains the run of a whole program as the platform's entry point performs it: the
// command line handed to the framework, the program's entry function called with the module handle,
// and the framework shut down after it returned, so that the last device is released (and checked
// for objects left alive) after the entry function's end. Nothing here fails on its own.
#pragma once

#include "platform/core/win_types.h"

namespace platform
{

using ProgramEntry = int (*)(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                             int showCommand);

// Runs `entry` with the arguments after the program's name (joined by spaces, an argument holding a
// space or a quote in quotes, its quotes written \"), then shuts the framework down. Returns the entry's
// status, or the exit code of the final release when that release found objects alive and the entry had
// passed on the framework's code.
int RunProgram(int argc, char** argv, ProgramEntry entry);

} // namespace platform
