// This file contains the "--help" and "--version" answer. It writes to standard output only and
// keeps no state.
#include "platform/core/standard_options.h"

#include <cstdio>
#include <string>

namespace platform
{
namespace
{
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

int Print(std::string_view program, std::string_view text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // A full disk or a closed pipe must not look like a successful answer to a script.
    if (std::fflush(stdout) != 0 || !written)
    {
        std::fprintf(stderr, "%.*s: cannot write to standard output\n", static_cast<int>(program.size()),
                     program.data());
        return kExitFailure;
    }
    return kExitSuccess;
}
} // namespace

std::string_view ProgramVersion()
{
    return VIVERUZI_VERSION;
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view usage)
{
    for (int i = 1; i < argc && argv[i] != nullptr; ++i)
    {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help")
            return Print(program, usage);
        if (argument == "--version")
        {
            std::string line(program);
            line += " (Tavrin 3D Viveruzi) ";
            line += ProgramVersion();
            line += '\n';
            return Print(program, line);
        }
    }
    return std::nullopt;
}

} // namespace platform
