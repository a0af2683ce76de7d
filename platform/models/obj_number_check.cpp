// This file contains the number check in front of tinyobjloader. A pass over 64 bytes at a time
// finds the only places a number can pass a bound (an exponent of five digits or more, ten digits in
// a row that are no fraction); the lines holding them, and only those, are walked the way the library reads
// them (a decimal from its token, an index from each part of a face corner), up to the first number beyond a
// bound. It allocates only the reason of a refusal.
#include "platform/models/obj_number_check.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform
{
namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A number as the reason quotes it: whole when short, else its start and its length.
std::string Quote(std::string_view number)
{
    if (number.size() <= 24)
        return std::string(number);
    std::string length = std::to_string(number.size());
    for (std::size_t at = length.size(); at > 3; at -= 3)
        length.insert(at - 3, ",");
    return std::string(number.substr(0, 20)) + "... (" + length + " characters)";
}

// The walk of one line; a refusal leaves its reason, without the line's number.
struct Checker
{
    std::string reason;

    bool Refuse(std::string what)
    {
        reason = std::move(what);
        return false;
    }

    // A decimal as tinyobjloader's reader takes it from the start of `token`: sign, digits, a
    // fraction, then an exponent, whose value alone can overflow.
    bool Decimal(std::string_view token)
    {
        std::size_t i = 0;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (i == token.size() || (!IsDigit(token[i]) && token[i] != '.'))
            return true;
        while (i < token.size() && IsDigit(token[i]))
            ++i;
        if (i < token.size() && token[i] == '.')
            for (++i; i < token.size() && IsDigit(token[i]);)
                ++i;
        if (i == token.size() || (token[i] != 'e' && token[i] != 'E'))
            return true;
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::uint64_t exponent = 0;
        for (; i < token.size() && IsDigit(token[i]); ++i)
        {
            exponent = exponent * 10 + static_cast<std::uint64_t>(token[i] - '0');
            if (exponent > kMaxObjExponent)
                return Refuse("the number " + Quote(token) + " has an exponent beyond 9,999");
        }
        return true;
    }

    // Every blank-separated token of `rest`, read as a decimal; the last left out when it is a name.
    bool Decimals(std::string_view rest, bool lastIsName)
    {
        std::size_t last = std::string_view::npos;
        if (lastIsName)
        {
            const std::size_t end = rest.find_last_not_of(" \t");
            last = end == std::string_view::npos ? 0 : rest.find_last_of(" \t", end) + 1;
        }
        for (std::size_t i = 0; i < rest.size();)
        {
            while (i < rest.size() && IsBlank(rest[i]))
                ++i;
            const std::size_t start = i;
            while (i < rest.size() && !IsBlank(rest[i]))
                ++i;
            if (start < i && start != last && !Decimal(rest.substr(start, i - start)))
                return false;
        }
        return true;
    }

    // The integer atoi reads at `at` in `line`: white space, a sign, digits.
    bool Index(std::string_view line, std::size_t at)
    {
        while (at < line.size() && (IsBlank(line[at]) || line[at] == '\v' || line[at] == '\f'))
            ++at;
        const std::size_t start = at;
        if (at < line.size() && (line[at] == '+' || line[at] == '-'))
            ++at;
        while (at < line.size() && line[at] == '0')
            ++at;
        std::uint64_t value = 0;
        for (; at < line.size() && IsDigit(line[at]); ++at)
        {
            value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
            if (value > kMaxObjIndex)
            {
                while (at < line.size() && IsDigit(line[at]))
                    ++at;
                return Refuse("the face index " + Quote(line.substr(start, at - start)) +
                              " is beyond 2,147,483,647");
            }
        }
        return true;
    }

    // A face's corners walked as tinyobjloader walks them (v, v/t, v//n, v/t/n), every part that
    // atoi reads checked; `at` is past the "f" and its blank.
    bool Face(std::string_view line, std::size_t at)
    {
        const auto skipPart = [&](std::size_t from)
        {
            while (from < line.size() && line[from] != '/' && !IsBlank(line[from]))
                ++from;
            return from;
        };
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        while (at < line.size())
        {
            for (int part = 0; part < 3; ++part)
            {
                if (part > 0)
                {
                    if (at >= line.size() || line[at] != '/')
                        break;
                    ++at;
                    if (part == 1 && at < line.size() && line[at] == '/')
                    {
                        ++at;
                        part = 2;
                    }
                }
                if (!Index(line, at))
                    return false;
                at = skipPart(at);
            }
            while (at < line.size() && IsBlank(line[at]))
                ++at;
        }
        return true;
    }

    bool ModelLine(std::string_view line)
    {
        if (line.size() >= 2 && line[0] == 'f' && IsBlank(line[1]))
            return Face(line, 2);
        if (line.size() >= 2 && line[0] == 'v' && IsBlank(line[1]))
            return Decimals(line.substr(2), false);
        if (line.size() >= 3 && line[0] == 'v' && (line[1] == 'n' || line[1] == 't') && IsBlank(line[2]))
            return Decimals(line.substr(3), false);
        return true;
    }

    bool LibraryLine(std::string_view line)
    {
        const std::string_view keyword = line.substr(0, std::min(line.find_first_of(" \t"), line.size()));
        if (keyword == "newmtl")
            return true;
        const bool namesATexture = keyword.starts_with("map_") || keyword == "bump" || keyword == "disp" ||
                                   keyword == "decal" || keyword == "refl" || keyword == "norm";
        return Decimals(line.substr(keyword.size()), namesATexture);
    }
};

// The bytes of a line's end: tinyobjloader ends lines at LF and CR, and sees a line up to a NUL.
bool EndsLine(char c)
{
    return c == '\n' || c == '\r';
}

// Which of 64 bytes end the fifth digit of an exponent (an 'e' or 'E', a sign or not, then five
// digits: four hold every exponent within the bound) and which the tenth digit of a run that
// starts after neither a digit nor a point (nine hold every index within it), a bit per byte (bit
// i for p[i]); what carries over from the block before is kept between calls.
class SuspectFinder
{
public:
    std::uint64_t Find(const char* p)
    {
        std::uint64_t e = 0, sign = 0, digit = 0, point = 0;
#if defined(__SSE2__)
        for (int i = 0; i < 64; i += 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
            const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
            const auto bits = [](__m128i mask)
            { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(mask))); };
            e |= bits(_mm_cmpeq_epi8(lower, _mm_set1_epi8('e'))) << i;
            sign |= bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))))
                    << i;
            digit |= bits(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)) << i;
            point |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))) << i;
        }
#else
        for (int i = 0; i < 64; ++i)
        {
            const auto c = static_cast<unsigned char>(p[i]);
            e |= std::uint64_t{(c | 0x20) == 'e'} << i;
            sign |= std::uint64_t{c == '+' || c == '-'} << i;
            digit |= std::uint64_t{c - '0' < 10u} << i;
            point |= std::uint64_t{c == '.'} << i;
        }
#endif
        // Each class moved on by k bytes, the block before's last bytes shifted in.
        const auto after = [](std::uint64_t now, std::uint64_t before, int k)
        { return now << k | before >> (64 - k); };
        const std::uint64_t afterE = after(e, e_, 1);
        const std::uint64_t signAfterE = afterE & sign;
        const std::uint64_t exponentStarts = (afterE | after(signAfterE, signAfterE_, 1)) & digit;
        // Runs of 2, 4, 5, 8 and 10 digits ending at each byte, each from the shorter ones.
        const std::uint64_t two = digit & after(digit, digit_, 1);
        const std::uint64_t four = two & after(two, two_, 2);
        const std::uint64_t five = four & after(digit, digit_, 4);
        const std::uint64_t eight = four & after(four, four_, 4);
        const std::uint64_t ten = eight & after(two, two_, 8);
        const std::uint64_t longExponents = five & after(exponentStarts, exponentStarts_, 4);
        const std::uint64_t longIntegers = ten & after(~(digit | point), ~(digit_ | point_), 10);
        e_ = e, signAfterE_ = signAfterE, exponentStarts_ = exponentStarts, digit_ = digit, point_ = point;
        two_ = two, four_ = four;
        return longExponents | longIntegers;
    }

private:
    // The block before's classes; before the first, nothing of a number.
    std::uint64_t e_ = 0, signAfterE_ = 0, exponentStarts_ = 0, digit_ = 0, point_ = 0, two_ = 0, four_ = 0;
};

// The line number of the line that begins at `lineStart`, counted as tinyobjloader ends lines.
std::uint64_t LineNumberAt(std::span<const char> text, std::size_t lineStart)
{
    std::uint64_t number = 1;
    for (std::size_t i = 0; i < lineStart; ++i)
        number += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    return number;
}

} // namespace

bool CheckObjNumbers(std::span<const char> text, ObjText kind, Failure& failure)
{
    SuspectFinder finder;
    std::size_t checkedUntil = 0;
    char last[64]; // the last block, its bytes past the text read as NULs, which hold no number
    for (std::size_t base = 0; base < text.size(); base += 64)
    {
        const char* block = text.data() + base;
        if (text.size() - base < 64)
        {
            std::memset(last, 0, sizeof last);
            block = static_cast<const char*>(std::memcpy(last, block, text.size() - base));
        }
        for (std::uint64_t suspects = finder.Find(block); suspects != 0; suspects &= suspects - 1)
        {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(suspects));
            if (at < checkedUntil || at >= text.size())
                continue;
            std::size_t start = at, end = at;
            while (start > 0 && !EndsLine(text[start - 1]))
                --start;
            while (end < text.size() && !EndsLine(text[end]))
                ++end;
            checkedUntil = end;
            std::string_view line(text.data() + start, end - start);
            line = line.substr(0, line.find('\0'));
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] == '#')
                continue;
            line.remove_prefix(first);
            Checker checker;
            if (!(kind == ObjText::Model ? checker.ModelLine(line) : checker.LibraryLine(line)))
            {
                failure = {FailureKind::Damaged,
                           "line " + std::to_string(LineNumberAt(text, start)) + ": " + checker.reason};
                return false;
            }
        }
    }
    return true;
}

} // namespace platform
