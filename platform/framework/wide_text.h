// This file contains the conversions between the UTF-16 text the program hands to the framework and
// the UTF-8 text that Dear ImGui, GTK and fontconfig read. Text that is not valid in its encoding
// is converted with U+FFFD in place of each bad unit, so a conversion never fails.
#pragma once

#include <string>
#include <string_view>

namespace platform
{

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::u16string_view text);
// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string WideFromUtf8(std::string_view text);

} // namespace platform
