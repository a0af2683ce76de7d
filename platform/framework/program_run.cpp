// This file contains the run of a whole program: command line, entry function, framework shutdown.
// It keeps no state; the framework's state is cleared by its shutdown.
#include "platform/framework/program_run.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/win32/win_user.h"

#include <string>

namespace platform
{
namespace
{

std::u16string JoinArguments(int argc, char** argv)
{
    std::u16string line;
    for (int i = 1; i < argc; ++i)
    {
        const std::u16string argument = Utf8ToWide(argv[i] ? argv[i] : "");
        if (!line.empty())
            line += u' ';
        if (argument.find_first_of(u" \t\"") == std::u16string::npos)
        {
            line += argument;
            continue;
        }
        line += u'"';
        for (const char16_t c : argument)
        {
            if (c == u'"')
                line += u'\\';
            line += c;
        }
        line += u'"';
    }
    return line;
}

} // namespace

int RunProgram(int argc, char** argv, ProgramEntry entry)
{
    std::u16string commandLine = JoinArguments(argc, argv);
    SetProgramCommandLine(commandLine);
    const int status = entry(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    const int codeBeforeShutdown = DXUTGetExitCode();
    DXUTShutdown();
    SetProgramCommandLine(u"");
    // Objects left alive at the final release change the status the program passed on from the
    // framework; a status of the program's own choosing stands.
    if (status == codeBeforeShutdown && DXUTGetExitCode() != codeBeforeShutdown)
        return DXUTGetExitCode();
    return status;
}

} // namespace platform
