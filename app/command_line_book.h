// This file contains the files named on the program's command line (`viveruzi [FLAGS] [FILE...]`):
// the words that are not the framework's flags, wherever they stand among them. A book, or model
// files and folders opened together as an unsaved book (quick_view). Reading the line never
// fails; a line without such words names no file.
#pragma once

#include "platform/core/win_types.h"

#include <string>
#include <vector>

// The UTF-8 paths of the files on `commandLine`, in their order; none when it names none.
std::vector<std::string> FilesFromCommandLine(LPCWSTR commandLine);
