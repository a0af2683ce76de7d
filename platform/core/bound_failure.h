// This file contains the one form every refused bound's reason takes, "1,073,741,824 bytes, the
// limit is 536,870,912" (what a file declares or holds, in its unit, and the bound, with thousands
// separators), which the information panel and the tools show as it is.
#pragma once

#include "platform/core/failure.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

// `value` in decimal with a comma between each three digits.
std::string WithSeparators(std::uint64_t value);

// The failure of a bound: TooLarge, with the reason "<count> <unit>, the limit is <limit>".
Failure TooLargeFailure(std::uint64_t count, std::string_view unit, std::uint64_t limit);

} // namespace platform
