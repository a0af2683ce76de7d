// This file contains the reading of the command line's book file. The framework reads its flags
// from the same line itself, so the file may stand before, between or after them.
#include "app/command_line_book.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/command_line.h"

std::string BookFileFromCommandLine(LPCWSTR commandLine)
{
    if (!commandLine)
        return std::string();
    const auto operands = platform::CommandLineOperands(commandLine);
    return operands.empty() ? std::string() : platform::WideToUtf8(operands.front());
}
