// This file contains InflatedBytes, the buffer a compressed .x file is inflated into while it is
// parsed. It is one mapping of address space for the whole output, written from the front; pages
// the parser is done with can be moved ahead of what is written (Recycle), so that a large file is
// inflated into the same few megabytes of memory instead of touching fresh pages all the way: on
// a virtual machine a first touch of memory costs several times the inflating of it.
#pragma once

#include <cstddef>

namespace platform
{

class InflatedBytes
{
public:
    InflatedBytes() = default;
    ~InflatedBytes();
    InflatedBytes(InflatedBytes&& other) noexcept;
    InflatedBytes& operator=(InflatedBytes&& other) noexcept;
    InflatedBytes(const InflatedBytes&) = delete;
    InflatedBytes& operator=(const InflatedBytes&) = delete;

    // Maps room for `bytes` (address space only, until written); throws std::bad_alloc when the
    // system refuses it. Only a buffer that holds nothing yet may be given room.
    void reserve(std::size_t bytes);
    // Counts the first `bytes` as written; never beyond the room.
    void resize(std::size_t bytes);

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    // Gives up the whole pages within [from, upTo), which the caller will not read again: they are
    // moved to just beyond what is written (or beyond pages moved there before), to be written
    // again; where no room is left there they are handed back to the system. Either way the range
    // reads as zeros from then on.
    void Recycle(const char* from, const char* upTo);

private:
    void Release();

    char* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, mapped_ = 0;
    std::size_t recycledEnd_ = 0; // offset up to which pages beyond the written bytes are already in place
};

} // namespace platform
