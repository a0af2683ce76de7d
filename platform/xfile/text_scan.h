// This file contains the byte classes the text reader finds its plain numbers with: which of 64 bytes
// are filler, digits or points, seen in one go instead of byte by byte, and up to eight digits turned
// into their value together. Where a number ends then costs no branch per byte, and the reader finds
// the next number from the bits without waiting for this one's value.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform
{

// The classes of 64 bytes that plain numbers are made of, a bit per byte (bit i for p[i]).
struct ByteClasses64
{
    std::uint64_t filler = 0; // whitespace, control characters, ',' and ';': what lies between values
    std::uint64_t digit = 0;
    std::uint64_t point = 0; // '.'
    std::uint64_t minus = 0; // '-'
};

// Classifies the 64 bytes at `p`, which must all be readable.
inline ByteClasses64 ClassifyBytes64(const char* p)
{
    ByteClasses64 classes;
#if defined(__SSE2__)
    for (int i = 0; i < 64; i += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i space = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        const __m128i comma = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(','));
        const __m128i semicolon = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'));
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
        const __m128i point = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
        const auto bits = [](__m128i mask)
        { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(mask))); };
        classes.filler |= bits(_mm_or_si128(space, _mm_or_si128(comma, semicolon))) << i;
        classes.digit |= bits(digit) << i;
        classes.point |= bits(point) << i;
        classes.minus |= bits(minus) << i;
    }
#else
    for (int i = 0; i < 64; ++i)
    {
        const auto c = static_cast<unsigned char>(p[i]);
        classes.filler |= std::uint64_t{c <= ' ' || c == ',' || c == ';'} << i;
        classes.digit |= std::uint64_t{c - '0' < 10u} << i;
        classes.point |= std::uint64_t{c == '.'} << i;
        classes.minus |= std::uint64_t{c == '-'} << i;
    }
#endif
    return classes;
}

// The eight bytes at `p`, the first in the low byte.
inline std::uint64_t LoadBytes8(const char* p)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

// The value of the first `count` (at most 8) bytes of `bytes` (from LoadBytes8), all decimal digits.
inline std::uint32_t DigitsValue(std::uint64_t bytes, int count)
{
    if (count == 0)
        return 0;
    // Shifting left drops the bytes past the digits and leaves zero bytes in front, which read as
    // leading zeros. Then pairs, quads and the eight digits are formed, each step a multiply that
    // adds neighbours at their place value.
    bytes <<= 8 * (8 - count);
    bytes = ((bytes & 0x0F0F0F0F0F0F0F0Full) * (10 * 256 + 1)) >> 8;
    bytes = ((bytes & 0x00FF00FF00FF00FFull) * (100 * 65536 + 1)) >> 16;
    return static_cast<std::uint32_t>(((bytes & 0x0000FFFF0000FFFFull) * ((10000ull << 32) + 1)) >> 32);
}

} // namespace platform
