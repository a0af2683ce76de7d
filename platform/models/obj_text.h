// This file contains the reading of an OBJ file's text where it lies: where lines end, and the
// numbers of its statements read through the byte classes of core/text_scan.h, 64 bytes at a time,
// with a general reading behind for what those decline. A line ends at LF, CR LF or CR, and a NUL
// ends what it says; a number is read as much of it as is a number ("1.5x" is 1.5), a token that
// is none gives the statement's default. Reading takes nothing and leaves nothing behind.
#pragma once

#include "platform/core/text_scan.h"

#include <cstddef>
#include <cstdint>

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
    explicit ObjTextReader(const char* end) : end_(end), block_(end) {}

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
    float ReadReal(const char*& p, float fallback);
    // One number of a face corner at `p` as atoi reads it, `p` left at the first '/', blank, or end
    // of what the line says.
    int ReadCornerNumber(const char*& p);

private:
    // The classes of 64 bytes covering [p, p + reach), when 64 bytes can be read from p; null
    // otherwise (the end of the text is near), which leaves the general reading.
    const ByteClasses64* ClassesAt(const char* p, std::ptrdiff_t reach);

    const char* end_;
    const char* block_;
    ByteClasses64 classes_;
};

} // namespace platform
