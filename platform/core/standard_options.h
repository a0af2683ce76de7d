// This file contains the answer to the two options every command-line program on this platform
// understands: "--help" prints the program's usage and "--version" its name and version, both on
// standard output, and the program ends with status 0 without doing anything else. The program's
// own arguments are not looked at; a failed write to standard output is reported and ends with 1.
#pragma once

#include <optional>
#include <string_view>

namespace platform
{

// The version of the programs built from this source tree ("1.0.0").
std::string_view ProgramVersion();

// Looks for "--help" or "--version" among `argv` (up to a "--", after which every word is the
// program's own). Prints `usage` or the version line of `program` and returns the exit status when
// one was found; returns none, having printed nothing, when neither is there.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view usage);

} // namespace platform
