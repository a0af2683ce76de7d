// This file contains the printf-style formatting of UTF-16 text that the text writer's formatted
// lines use, with the platform's wide-format rules: %s and %ls take a wide (LPCWSTR) text, %S and
// %hs a UTF-8 text, %c a wide character; %d %i %u %x %X %o (with h, l, ll, I64, z) and %f %e %g %a
// %p as usual, where l means 32 bits as on the platform. %n is refused. A directive it does not
// know is copied as it stands; a null text prints as "(null)". Formatting never fails.
#pragma once

#include "platform/core/win_types.h"

#include <cstdarg>
#include <string>

namespace platform
{

// Formats `format` with the arguments of `args`; a null format gives an empty text.
std::u16string FormatWideV(LPCWSTR format, va_list args);
// As FormatWideV with the arguments given directly.
std::u16string FormatWide(LPCWSTR format, ...);

} // namespace platform
