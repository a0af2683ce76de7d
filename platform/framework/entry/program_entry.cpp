// This file contains the platform's entry point: main() hands the command line to the framework,
// calls the program's wWinMain with its module handle, and shuts the framework down afterwards,
// so the last device is released (and checked for objects left alive) after wWinMain returned.
// It is linked into the program alone, so that tests keep their own main().
#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/wide_text.h"
#include "platform/framework/win_user.h"

#include <string>
#include <string_view>

namespace
{

// Arguments joined by spaces; one holding a space is quoted, as the platform's command line has it.
std::u16string JoinArguments(int argc, char** argv)
{
    std::u16string line;
    for (int i = 1; i < argc; ++i)
    {
        const std::u16string argument = platform::WideFromUtf8(argv[i]);
        if (!line.empty())
            line += u' ';
        if (argument.find(u' ') != std::u16string::npos)
            line += u'"' + argument + u'"';
        else
            line += argument;
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    std::u16string commandLine = JoinArguments(argc, argv);
    platform::SetProgramCommandLine(commandLine);
    const int status = wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    const int codeBeforeShutdown = DXUTGetExitCode();
    DXUTShutdown();
    // Objects left alive at the final release change the status the program passed on from the
    // framework; a status of the program's own choosing stands.
    if (status == codeBeforeShutdown && DXUTGetExitCode() != codeBeforeShutdown)
        return DXUTGetExitCode();
    return status;
}
