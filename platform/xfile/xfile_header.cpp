// This file contains the reading of the .x header: the signature, two version numbers of two
// digits, the encoding's four letters and the float size.
#include "platform/xfile/xfile_header.h"

#include "platform/xfile/xfile_parse_error.h"

#include <cstring>
#include <string_view>

namespace platform
{
namespace
{

// Accepts exactly `count` ASCII digits, with no sign or space, so "03" gives 0 * 10 + 0, then 0 *
// 10 + 3 = 3. On failure `value` keeps the digits read so far.
bool ReadDigits(const char* p, int count, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i)
    {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(p[i] - '0');
    }
    return true;
}

} // namespace

void ReadXHeader(std::span<const char> bytes, XDocument& doc)
{
    const char* h = bytes.data();
    // The size test comes first so that an input under four bytes, even an empty one, is never
    // read by memcmp.
    if (bytes.size() < 4 || std::memcmp(h, "xof ", 4) != 0)
        FailParse("not a .x file (no \"xof \" signature)", FailureKind::WrongFormat);
    // The fixed offsets below, up to h + 15, rely on this check having thrown for anything
    // shorter.
    if (bytes.size() < kXHeaderSize)
        FailParse("the file is shorter than the 16-byte .x header");
    if (!ReadDigits(h + 4, 2, doc.versionMajor) || !ReadDigits(h + 6, 2, doc.versionMinor))
        FailParse("bad version in the .x header");
    // Four bytes with no terminator; the trailing space of "txt " and "bin " is part of the match.
    const std::string_view format(h + 8, 4);
    if (format == "txt ")
        doc.encoding = XEncoding::Text;
    else if (format == "bin ")
        doc.encoding = XEncoding::Binary;
    else if (format == "tzip")
        doc.encoding = XEncoding::CompressedText;
    else if (format == "bzip")
        doc.encoding = XEncoding::CompressedBinary;
    else
        FailParse("unknown .x format " + Quoted(format));
    const std::string_view floats(h + 12, 4);
    if (floats == "0032")
        doc.floatBits = 32;
    else if (floats == "0064")
        doc.floatBits = 64;
    else
        FailParse("unknown float size " + Quoted(floats) + " in the .x header");
}

} // namespace platform
