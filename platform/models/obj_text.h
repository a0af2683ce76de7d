// This file contains the reading of an OBJ file's text where it lies: where lines end, and the
// numbers of its statements read through the byte classes of core/text_scan.h, 64 bytes at a time,
// with a general reading behind for what those decline. A line ends at LF, CR LF or CR, and a NUL
// ends what it says; a number is read as much of it as is a number ("1.5x" is 1.5), a token that
// is none gives the statement's default. Reading takes nothing and leaves nothing behind.
#pragma once

#include "platform/core/text_scan.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform
{

// Whether `c` ends what a line says: its end or a NUL.
inline bool IsObjLineStop(char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}
inline bool IsObjBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value of the decimal in [begin, end), read as far as it is one (sign, digits, a point and
// digits, an exponent); `fallback` when it does not begin as one or its exponent has no digits.
// The float nearest the decimal, through the double nearest it.
float ReadObjDecimal(const char* begin, const char* end, float fallback);

// What atoi makes of the text at `p` (blanks skipped, a sign, digits up to the first other byte or
// `end`), held within an int.
int ReadObjInteger(const char* p, const char* end);

// Reads the statements of a text ending at `end` a line at a time; the byte classes of the block
// in front of the cursor are kept, so that the numbers of a line cost one classification.
class ObjTextReader
{
public:
    explicit ObjTextReader(const char* end) : end_(end) {}

    const char* End() const { return end_; }
    // The byte at `p`, a NUL at the end of the text.
    char At(const char* p) const { return p < end_ ? *p : '\0'; }
    const char* SkipBlanks(const char* p) const
    {
        while (p < end_ && IsObjBlank(*p))
            ++p;
        return p;
    }
    // The start of the line after the one `p` lies in (past its LF, CR LF or CR), or the end.
    const char* NextLine(const char* p) const;
    // Where what the line at `p` says ends: its first LF, CR or NUL, or the end.
    const char* StopOf(const char* p) const;

    // The next number of a v, vn or vt line after `p` (blanks first), `p` left past its token;
    // `fallback` where the line has none left or the token is none.
    float ReadReal(const char*& p, float fallback)
    {
        p = SkipBlanks(p);
        if (p >= end_ || IsObjLineStop(*p))
            return fallback;
        if (const ByteClasses64* classes = ClassesAt(p, kRealReach))
            if (const std::optional<std::uint32_t> run = PlainRun(p, *classes))
            {
                std::uint32_t bits = 0;
                if (ReadPlainFloat(p, static_cast<int>(*run), *classes, static_cast<int>(p - block_), bits))
                {
                    p += *run;
                    return std::bit_cast<float>(bits);
                }
            }
        return ReadRealGenerally(p, fallback);
    }

    // One number of a face corner at `p` as atoi reads it, `p` left at the first '/', blank, or end
    // of what the line says.
    int ReadCornerNumber(const char*& p)
    {
        if (const ByteClasses64* classes = ClassesAt(p, kCornerReach))
        {
            const int at = static_cast<int>(p - block_);
            const int sign = *p == '-' ? 1 : 0;
            const int digits = std::countr_one(classes->digit >> (at + sign));
            const char next = p[sign + digits];
            if (digits > 0 && digits <= 8 && (next == '/' || IsObjBlank(next) || IsObjLineStop(next)))
            {
                const auto value = static_cast<int>(DigitsValue(LoadBytes8(p + sign), digits));
                p += sign + digits;
                return sign ? -value : value;
            }
        }
        return ReadCornerNumberGenerally(p);
    }

private:
    // Enough bytes after a block's start for its classes and for the eight-byte loads of a number
    // that ends inside it.
    static constexpr std::ptrdiff_t kClassifiedReach = 64 + 16;
    // How far a block's classes must reach past a number's start to hold it and the byte after it:
    // a plain float has at most 18 bytes, a face corner's number 9 (a sign and eight digits). A
    // number whose reach passes the block's end is classified afresh from its own start.
    static constexpr std::ptrdiff_t kRealReach = 20;
    static constexpr std::ptrdiff_t kCornerReach = 10;

    // The classes of 64 bytes covering [p, p + reach), when 64 bytes can be read from p; null
    // otherwise (the end of the text is near), which leaves the general reading.
    const ByteClasses64* ClassesAt(const char* p, std::ptrdiff_t reach)
    {
        if (block_ && p >= block_ && p - block_ <= 64 - reach)
            return &classes_;
        return Classify(p);
    }
    const ByteClasses64* Classify(const char* p);
    // The length of the plain number at `p` that a blank or the end of what the line says closes
    // within the block; none for any other token.
    std::optional<std::uint32_t> PlainRun(const char* p, const ByteClasses64& classes) const
    {
        const int at = static_cast<int>(p - block_);
        const int run = std::countr_one((classes.digit | classes.point | classes.minus) >> at);
        // A '-' past the first byte is no part of a plain number.
        if (run == 0 || at + run >= 64 || ((classes.minus >> at) & ((std::uint64_t{1} << run) - 2)) != 0)
            return std::nullopt;
        const char next = p[run];
        if (!IsObjBlank(next) && !IsObjLineStop(next))
            return std::nullopt;
        return static_cast<std::uint32_t>(run);
    }
    // The readings of what the byte classes decline.
    float ReadRealGenerally(const char*& p, float fallback);
    int ReadCornerNumberGenerally(const char*& p);

    const char* end_;
    const char* block_ = nullptr; // where the classified 64 bytes begin; none before the first
    ByteClasses64 classes_;
};

} // namespace platform
