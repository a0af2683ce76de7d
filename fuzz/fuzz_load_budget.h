// This file contains the budget the model targets load each input under: a quarter of the memory
// the fuzzer allows a run (-rss_limit_mb=2048). A model may take 2 GiB on a user's machine, and an
// input of a megabyte can ask for that much within every bound; under this budget such an input is
// refused by the bounds, so that the fuzzer's memory limit is only ever reached by memory a load
// took without reserving it.
#pragma once

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"

#include <cstdint>

namespace fuzz
{

inline constexpr std::uint64_t kFuzzLoadBytes = std::uint64_t{512} << 20;

// The current load budget of this thread while it lives, as a chain's worker has one.
class FuzzLoadBudget
{
public:
    FuzzLoadBudget() = default;
    FuzzLoadBudget(const FuzzLoadBudget&) = delete;
    FuzzLoadBudget& operator=(const FuzzLoadBudget&) = delete;

private:
    platform::LoadBudget budget_{kFuzzLoadBytes, platform::kMaxLoadSteps};
    platform::LoadBudgetScope scope_{budget_};
};

} // namespace fuzz
