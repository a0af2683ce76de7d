// This file contains the hand-back of source pages: madvise for a file's pages, which are read
// again from the file when touched, and InflatedBytes::Recycle for inflated ones.
#include "platform/xfile/source_pages.h"

#include "platform/xfile/mszip_inflater.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace platform
{

void SourcePages::ReleaseBefore(const char* position)
{
    constexpr std::size_t kStep = std::size_t{4} << 20; // few calls, each worth its cost
    const auto [from, upTo] = WholePages(released_, std::min(position, end_));
    if (upTo < from + kStep)
        return;
    const auto* until = reinterpret_cast<const char*>(upTo);
    if (recycle_)
        recycle_->Recycle(reinterpret_cast<const char*>(from), until);
    else
        ::madvise(reinterpret_cast<void*>(from), upTo - from, MADV_DONTNEED);
    released_ = until;
}

void SourcePages::ReleaseAgain(const char* begin, const char* end)
{
    if (recycle_)
        return;
    const auto [from, upTo] = WholePages(begin, std::min(end, released_));
    if (upTo > from)
        ::madvise(reinterpret_cast<void*>(from), upTo - from, MADV_DONTNEED);
}

std::size_t SourcePages::LinesBefore() const
{
    return recycle_ ? InflatedLineBreaks(packed_, static_cast<std::size_t>(released_ - begin_)) : 0;
}

std::pair<std::uintptr_t, std::uintptr_t> SourcePages::WholePages(const char* begin, const char* end)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return {(reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1),
            reinterpret_cast<std::uintptr_t>(end) & ~(page - 1)};
}

} // namespace platform
