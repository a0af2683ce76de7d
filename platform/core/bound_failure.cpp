// This file contains the reason a refused bound gives, in one place for every reader and budget.
#include "platform/core/bound_failure.h"

namespace platform
{

std::string WithSeparators(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

Failure TooLargeFailure(std::uint64_t count, std::string_view unit, std::uint64_t limit)
{
    return {FailureKind::TooLarge,
            WithSeparators(count) + " " + std::string(unit) + ", the limit is " + WithSeparators(limit)};
}

} // namespace platform
