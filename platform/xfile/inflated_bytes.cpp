// This file contains InflatedBytes: one anonymous mapping, and pages moved within it with mremap.
#include "platform/xfile/inflated_bytes.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace platform
{
namespace
{

std::size_t PageSize()
{
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// Works for a page size of any value, not just powers of two: with 4096, 0 stays 0, 1 gives 4096
// and 4097 gives 8192.
std::size_t RoundUp(std::size_t n, std::size_t page)
{
    return (n + page - 1) / page * page;
}

} // namespace

InflatedBytes::~InflatedBytes()
{
    Release();
}

// The source is left null with zero sizes, so its destructor unmaps nothing and it can be given
// room again.
InflatedBytes::InflatedBytes(InflatedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)), mapped_(std::exchange(other.mapped_, 0)),
      recycledEnd_(std::exchange(other.recycledEnd_, 0))
{
}

InflatedBytes& InflatedBytes::operator=(InflatedBytes&& other) noexcept
{
    // Without this test, self-assignment would unmap the very bytes it is about to keep.
    if (this != &other)
    {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        recycledEnd_ = std::exchange(other.recycledEnd_, 0);
    }
    return *this;
}

void InflatedBytes::Release()
{
    if (data_)
        ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = capacity_ = mapped_ = recycledEnd_ = 0;
}

void InflatedBytes::reserve(std::size_t bytes)
{
    assert(!data_ && "room is given once");
    if (bytes == 0)
        return;
    // The mapping is whole pages, while capacity_ keeps the exact request; munmap and Recycle go
    // by mapped_.
    const std::size_t mapped = RoundUp(bytes, PageSize());
    void* p =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = bytes;
    mapped_ = mapped;
}

// Moves only the end mark: no byte is written or cleared, and the room never grows.
void InflatedBytes::resize(std::size_t bytes)
{
    assert(bytes <= capacity_);
    size_ = bytes;
}

void InflatedBytes::Recycle(const char* from, const char* upTo)
{
    const std::size_t page = PageSize();
    // Rounds inwards, so a page shared with bytes outside the range stays put. With 4096-byte
    // pages, offsets 100 to 10000 give up only 4096 to 8192.
    const std::size_t begin = RoundUp(static_cast<std::size_t>(from - data_), page);
    const std::size_t end = static_cast<std::size_t>(upTo - data_) / page * page;
    if (end <= begin)
        return;
    const std::size_t length = end - begin;
    // MREMAP_FIXED replaces whatever is mapped at the target, so it must lie past both the bytes
    // in use and the pages recycled earlier. Moved pages keep their old contents, so room past
    // size_ may not read as zero.
    const std::size_t to = std::max(RoundUp(size_, page), recycledEnd_);
    // The range given up stays mapped, empty, so it reads as zeros as handed-back pages do.
    if (to + length <= mapped_ &&
        ::mremap(data_ + begin, length, length, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP,
                 data_ + to) != MAP_FAILED)
    {
        // The next call places its pages after these; when no room is left, or the kernel refuses
        // the move, the pages are dropped instead.
        recycledEnd_ = to + length;
        return;
    }
    ::madvise(data_ + begin, length, MADV_DONTNEED);
}

} // namespace platform
