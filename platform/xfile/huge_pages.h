// This file contains AdviseHugePages, which asks the kernel to back a large, still untouched buffer
// with huge pages, so that filling it takes a few hundred page faults instead of tens of thousands.
// It is advice only: where the kernel declines, nothing changes and nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace platform
{

inline void AdviseHugePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kHuge)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reserves room for `count` elements in `v` and advises huge pages for it.
template <class Vector> void ReserveHuge(Vector& v, std::size_t count)
{
    v.reserve(count);
    AdviseHugePages(v.data(), v.capacity() * sizeof(*v.data()));
}

} // namespace platform
