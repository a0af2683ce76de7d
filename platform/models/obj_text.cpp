// This file contains the reading of OBJ text: the line breaks found 16 bytes at a time, plain
// numbers read from the byte classes of the block they lie in, and the general reading of the
// decimals and integers those decline (signs, exponents, a token that is partly a number).
#include "platform/models/obj_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform
{
namespace
{

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The float nearest the plain decimal `run` (as ReadPlainFloat takes it) of up to fifteen digits,
// up to eight before the point, as its bits: the fractions of nine digits and more that
// exporters printing nine significant digits write, which ReadPlainFloat declines; rounded as
// ReadPlainFloat rounds (FloatOfDecimal).
bool ReadLongPlainFloat(const char* run, int length, const ByteClasses64& classes, int at,
                        std::uint32_t& value)
{
    const int sign = static_cast<int>((classes.minus >> at) & 1);
    const std::uint64_t points = (classes.point >> at) & ((std::uint64_t{1} << length) - 1);
    if (points == 0 || (points & (points - 1)) != 0)
        return false;
    const int whole = std::countr_zero(points) - sign;
    const int fraction = length - sign - whole - 1;
    if (whole > 8 || whole + fraction > 15 || whole + fraction == 0)
        return false;
    const char* const digits = run + sign;
    const int first = std::min(fraction, 8), rest = fraction - first;
    std::uint64_t mantissa = DigitsValue(LoadBytes8(digits), whole);
    mantissa = mantissa * kDecimalScales[first] + DigitsValue(LoadBytes8(digits + whole + 1), first);
    mantissa = mantissa * kDecimalScales[rest] + DigitsValue(LoadBytes8(digits + whole + 9), rest);
    return FloatOfDecimal(mantissa, fraction, sign, value);
}

} // namespace

float ReadObjDecimal(const char* begin, const char* end, float fallback)
{
    const char* q = begin;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-'))
        ++q;
    const char* const unsigned_ = q;
    if (!(q < end && (*q == '.' || IsDigit(*q))))
        return fallback;
    std::size_t digits = 0;
    for (; q < end && IsDigit(*q); ++q)
        ++digits;
    if (q < end && *q == '.')
        for (++q; q < end && IsDigit(*q); ++q)
            ++digits;
    bool exponentNegative = false;
    if (q < end && (*q == 'e' || *q == 'E'))
    {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            exponentNegative = *q++ == '-';
        const char* const exponentDigits = q;
        std::uint32_t exponent = 0;
        for (; q < end && IsDigit(*q); ++q)
        {
            // An exponent beyond an int is no number (obj_number_check refuses far smaller ones).
            if (exponent > std::numeric_limits<int>::max() / 10)
                return fallback;
            exponent = exponent * 10 + static_cast<std::uint32_t>(*q - '0');
        }
        if (q == exponentDigits)
            return fallback;
    }
    // A point with no digits around it ("." or "-.") reads as zero.
    if (digits == 0)
        return negative ? -0.0f : 0.0f;
    double value = 0;
    const auto [stop, error] = std::from_chars(unsigned_, q, value);
    (void)stop;
    if (error == std::errc::result_out_of_range)
        value = exponentNegative ? 0.0 : std::numeric_limits<double>::infinity();
    else if (error != std::errc())
        return fallback;
    // Beyond the largest float by half a step or more is infinite (a cast would be undefined).
    if (value >= 0x1.ffffffp127)
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(negative ? -value : value);
}

int ReadObjInteger(const char* p, const char* end)
{
    while (p < end && (IsObjBlank(*p) || *p == '\v' || *p == '\f'))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // Held within an int: obj_number_check refuses face numbers beyond it before they are read.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t value = 0;
    for (; p < end && IsDigit(*p); ++p)
        value = std::min(kLimit, value * 10 + (*p - '0'));
    value = negative ? -value : std::min<std::int64_t>(value, std::numeric_limits<int>::max());
    return static_cast<int>(value);
}

const char* ObjTextReader::NextLine(const char* p) const
{
#if defined(__SSE2__)
    while (end_ - p >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int breaks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        if (breaks != 0)
        {
            p += std::countr_zero(static_cast<unsigned>(breaks));
            break;
        }
        p += 16;
    }
#endif
    while (p < end_ && *p != '\n' && *p != '\r')
        ++p;
    if (p == end_)
        return end_;
    if (*p == '\r' && p + 1 < end_ && p[1] == '\n')
        return p + 2;
    return p + 1;
}

const char* ObjTextReader::StopOf(const char* p) const
{
    while (p < end_ && !IsObjLineStop(*p))
        ++p;
    return p;
}

const ByteClasses64* ObjTextReader::Classify(const char* p)
{
    if (end_ - p < kClassifiedReach)
        return nullptr;
    block_ = p;
    classes_ = ClassifyBytes64(p);
    return &classes_;
}

float ObjTextReader::ReadRealGenerally(const char*& p, float fallback)
{
    if (const ByteClasses64* classes = ClassesAt(p, kRealReach))
        if (const std::optional<std::uint32_t> run = PlainRun(p, *classes))
        {
            std::uint32_t bits = 0;
            if (ReadLongPlainFloat(p, static_cast<int>(*run), *classes, static_cast<int>(p - block_), bits))
            {
                p += *run;
                return std::bit_cast<float>(bits);
            }
        }
    const char* tokenEnd = p;
    while (tokenEnd < end_ && !IsObjBlank(*tokenEnd) && !IsObjLineStop(*tokenEnd))
        ++tokenEnd;
    const float value = ReadObjDecimal(p, tokenEnd, fallback);
    p = tokenEnd;
    return value;
}

int ObjTextReader::ReadCornerNumberGenerally(const char*& p)
{
    const int value = ReadObjInteger(p, end_);
    while (p < end_ && *p != '/' && !IsObjBlank(*p) && !IsObjLineStop(*p))
        ++p;
    return value;
}

} // namespace platform
