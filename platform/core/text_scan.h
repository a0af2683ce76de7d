// This file contains the byte classes the text reader finds its plain numbers with: which of 64 bytes
// are filler, digits or points, seen in one go instead of byte by byte, up to eight digits turned
// into their value together, and a plain number's value from the bits of the block it lies in.
// Where a number ends then costs no branch per byte, and the reader finds the next number from the
// bits without waiting for this one's value. A number these cannot read exactly is declined, never
// read wrong: the general reading then gives its value or its error.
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

// The value of `run`, `length` digits only, when it has at most eight of them.
inline bool ReadPlainInteger(const char* run, int length, std::uint32_t& value)
{
    if (length > 8)
        return false;
    value = DigitsValue(LoadBytes8(run), length);
    return true;
}

// Ten to the powers 0 to 8: the scale of a run of digits read together.
inline constexpr std::uint64_t kDecimalScales[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};

// The float nearest the decimal `mantissa` * 10^-`fraction` (`fraction` up to 15), negative for a
// `sign` of 1, as its bits; false for a decimal too near halfway between two floats. A product, not
// a quotient: it lies within two units in the double's last place of the decimal, so rounding it to
// float rounds the decimal itself unless a halfway point between floats lies that near. Those few
// are left to the exact reading.
[[gnu::always_inline]] inline bool FloatOfDecimal(std::uint64_t mantissa, int fraction, int sign,
                                                  std::uint32_t& value)
{
    static constexpr double kInversePowers[] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                                1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
    const double d = static_cast<double>(static_cast<std::int64_t>(mantissa)) * kInversePowers[fraction];
    const auto bits = std::bit_cast<std::uint64_t>(d);
    if (mantissa != 0 && (bits & 0x1FFFFFFFu) - (0x10000000u - 4u) <= 8u)
        return false;
    value = std::bit_cast<std::uint32_t>(static_cast<float>(d)) | static_cast<std::uint32_t>(sign) << 31;
    return true;
}

// The float nearest `run`, `length` bytes that are a '-' or a digit followed by digits and points
// (`classes` of the block it begins `at` in), as its bits; false for more than one point, more than
// eight digits a side of the point or fifteen in all, and for a decimal too near halfway between
// two floats to be told by a product. Inlined where the reader walks a block's numbers, as it is
// the body of that walk.
[[gnu::always_inline]] inline bool ReadPlainFloat(const char* run, int length, const ByteClasses64& classes,
                                                  int at, std::uint32_t& value)
{
    if (length > 18)
        return false;
    const int sign = static_cast<int>((classes.minus >> at) & 1);
    const std::uint64_t points = (classes.point >> at) & ((std::uint64_t{1} << length) - 1);
    if ((points & (points - 1)) != 0)
        return false;
    const int digits = length - sign - (points ? 1 : 0);
    const int whole = points ? std::countr_zero(points) - sign : digits;
    const int fraction = digits - whole;
    if (whole > 8 || fraction > 8 || digits == 0 || digits > 15)
        return false;
    std::uint64_t mantissa;
    if (length - sign <= 8)
    {
        // The point dropped, the digits read together.
        std::uint64_t bytes = LoadBytes8(run + sign);
        if (points)
        {
            const std::uint64_t before = (std::uint64_t{1} << (8 * whole)) - 1;
            bytes = (bytes & before) | ((bytes >> 8) & ~before);
        }
        mantissa = DigitsValue(bytes, digits);
    }
    else
        mantissa = std::uint64_t{DigitsValue(LoadBytes8(run + sign), whole)} * kDecimalScales[fraction] +
                   DigitsValue(LoadBytes8(run + sign + whole + 1), fraction);
    return FloatOfDecimal(mantissa, fraction, sign, value);
}

} // namespace platform
