// This file contains debugger output under its Windows names. The program writes diagnostics
// here only; they are dropped unless VIVERUZI_DEBUG is set to a non-empty value other than "0",
// in which case they go to stderr unchanged (no line end is added). Nothing here fails.
#pragma once

#include "platform/core/win_types.h"

// Writes a UTF-8 text to the debugger output; a null text writes nothing.
void OutputDebugStringA(LPCSTR text);
// Writes a UTF-16 text, converted to UTF-8, to the debugger output; a null text writes nothing.
void OutputDebugStringW(LPCWSTR text);

namespace platform
{
// Whether debugger output currently reaches stderr (read from the environment on every call).
bool IsDebugOutputEnabled();
} // namespace platform
