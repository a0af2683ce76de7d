// This file contains the large-page hint for memory about to be written.
#include "platform/core/large_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform
{

void AdviseLargePages(void* data, std::size_t bytes)
{
    // The size of the large pages of x86-64 and of most arm64 kernels; where it differs the advice
    // covers fewer of them, never memory outside the block.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1), last = end & ~(kLargePage - 1);
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace platform
