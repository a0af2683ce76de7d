// This file contains the book named on the program's command line (`viveruzi [FLAGS] [FILE]`): the
// first word that is not one of the framework's flags, wherever it stands among them. Reading the
// line never fails; a line without such a word names no book.
#pragma once

#include "platform/core/win_types.h"

#include <string>

// The UTF-8 path of the book file on `commandLine`, or empty when it names none. Words after the
// first file are left alone.
std::string BookFileFromCommandLine(LPCWSTR commandLine);
