// This file contains the array of 32-bit words whose new elements are left unwritten: the parser
// keeps a model's values in one, and the geometry's working arrays take its memory over once the
// values are no longer needed. Declarations only; growing one can throw std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform
{

// Leaves new elements uninitialised: whoever grows such an array writes every element it adds, so
// zeroing them first would only touch the memory twice.
template <class T> struct UninitialisedAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using UninitialisedWords = std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>>;

} // namespace platform
