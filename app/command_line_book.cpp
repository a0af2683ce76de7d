// This file contains the reading of the command line's files. The framework reads its flags from
// the same line itself, so the files may stand before, between or after them.
#include "app/command_line_book.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/command_line.h"

std::vector<std::string> FilesFromCommandLine(LPCWSTR commandLine)
{
    std::vector<std::string> files;
    if (!commandLine)
        return files;
    for (const std::u16string& operand : platform::CommandLineOperands(commandLine))
        files.push_back(platform::WideToUtf8(operand));
    return files;
}
