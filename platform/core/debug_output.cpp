// This file contains the debugger output: a switch read from VIVERUZI_DEBUG and a write of the
// text to stderr. A failed write is ignored, as a debugger that is not listening would be.
#include "platform/core/debug_output.h"
#include "platform/core/text_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform
{
bool IsDebugOutputEnabled()
{
    const char* value = std::getenv("VIVERUZI_DEBUG");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}
} // namespace platform

void OutputDebugStringA(LPCSTR text)
{
    if (text == nullptr || !platform::IsDebugOutputEnabled())
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text == nullptr || !platform::IsDebugOutputEnabled())
        return;
    const std::string utf8 = platform::WideToUtf8(text);
    std::fputs(utf8.c_str(), stderr);
    std::fflush(stderr);
}
