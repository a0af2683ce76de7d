// This file contains the UTF-8 / UTF-16 conversions and the safe fixed-field string helpers.
// Every function checks its output size before writing: a text that does not fit fails (the
// conversions) or is cut and terminated (the copy helpers); nothing is written past a buffer.
// utf8cpp does the UTF-8 decoding and encoding; UTF-16 surrogates are handled here.
#include "platform/core/text_conversion.h"

#include <utf8.h>

#include <cstdarg>
#include <cstring>
#include <iterator>

namespace platform
{
namespace
{
// Converts text between UTF-8 and UTF-16 and fills fixed-size fields from it. Decoding goes
// through DecodeUtf8 and encoding through EncodeWide, each building a complete string first; the
// callers then compare its size with the destination before copying. The Windows-named conversions
// are all or nothing, while the field helpers cut the text, with CopyWideInto doing this for
// UTF-16 and Utf8PrefixLength for UTF-8. No state is kept between calls.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsUtf8CodePage(UINT codePage)
{
    return codePage == CP_UTF8 || codePage == CP_ACP;
}

// Decodes UTF-16 into UTF-8; returns false at the first lone surrogate when strict.
bool EncodeWide(std::u16string_view text, bool strict, std::string& out)
{
    // A failure in strict mode leaves the units before the lone surrogate already appended to out,
    // so the caller must discard it.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t codePoint = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            // Each half carries ten bits above the 0x10000 base. For D83D DE00 this is 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600; the extra increment then skips the low half.
            codePoint = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                        (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
        {
            if (strict)
                return false;
            // The checked utf8::append throws on a surrogate code point, so the replacement must
            // be made before the call.
            codePoint = kReplacement;
        }
        utf8::append(static_cast<utf8::uint32_t>(codePoint), std::back_inserter(out));
    }
    return true;
}

std::u16string DecodeUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    // Repairing first is what permits the unchecked conversion below, which does no validation of
    // its own.
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid),
                          static_cast<utf8::uint32_t>(kReplacement));
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 needs bytes (four bytes become two units), so this
    // reservation is always enough.
    out.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::size_t WideLength(LPCWSTR text, std::size_t cchMax)
{
    std::size_t n = 0;
    // The bound is tested before the unit is read. A result equal to cchMax means that no
    // terminator was found, which callers use to detect unterminated or overlong text.
    while (n < cchMax && text[n] != 0)
        ++n;
    return n;
}

// Copies at most room - 1 units of src to dest and terminates; never leaves half a surrogate pair.
HRESULT CopyWideInto(WCHAR* dest, std::size_t room, std::u16string_view src)
{
    // Needs room to be at least 1, since room - 1 would wrap at zero; callers check this. With
    // room 3 and 'a' followed by a surrogate pair, n drops from 3 to 2, then to 1 because the cut
    // would split the pair, leaving 'a' and the terminator.
    std::size_t n = src.size();
    HRESULT hr = S_OK;
    if (n >= room)
    {
        n = room - 1;
        if (n > 0 && IsHighSurrogate(src[n - 1]) && IsLowSurrogate(src[n]))
            --n;
        hr = STRSAFE_E_INSUFFICIENT_BUFFER;
    }
    std::memcpy(dest, src.data(), n * sizeof(WCHAR));
    dest[n] = 0;
    return hr;
}
} // namespace

std::u16string Utf8ToWide(std::string_view text)
{
    return DecodeUtf8(text);
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    EncodeWide(text, false, out);
    return out;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // Look back at most three bytes for the lead byte of a sequence that crosses the cut.
    for (std::size_t back = 1; back <= 3 && back <= maxBytes; ++back)
    {
        const auto lead = static_cast<unsigned char>(text[maxBytes - back]);
        if ((lead & 0xC0) == 0x80)
            continue;
        std::size_t length = 1;
        if ((lead & 0xE0) == 0xC0)
            length = 2;
        else if ((lead & 0xF0) == 0xE0)
            length = 3;
        else if ((lead & 0xF8) == 0xF0)
            length = 4;
        // If the sequence needs more bytes than lie before the cut, the cut moves to its lead
        // byte. For 61 E2 82 AC with maxBytes 3, the lead E2 is found at back 2 with length 3, so
        // the result is 1.
        return back < length ? maxBytes - back : maxBytes;
    }
    // Reached when maxBytes is 0 or only continuation bytes were seen. Three of them before the
    // cut can be the end of a complete four-byte sequence, so nothing needs removing.
    return maxBytes;
}

std::size_t CopyUtf8Truncated(char* dest, std::size_t destSize, std::string_view text)
{
    if (dest == nullptr || destSize == 0)
        return 0;
    // One byte is kept for the NUL; the zero-size check above stops this subtraction from
    // wrapping.
    const std::size_t n = Utf8PrefixLength(text, destSize - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
    return n;
}

bool Utf8ToWideTruncated(std::string_view text, WCHAR* dest, std::size_t destUnits)
{
    if (dest == nullptr || destUnits == 0)
        return false;
    return CopyWideInto(dest, destUnits, DecodeUtf8(text)) == S_OK;
}
} // namespace platform

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar)
{
    // A null output buffer is accepted only with cchWideChar 0, the size query.
    if (!platform::IsUtf8CodePage(codePage) || (flags & ~MB_ERR_INVALID_CHARS) != 0 || multiByte == nullptr ||
        cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && wideChar == nullptr))
        return 0;
    // With -1 the NUL counts as input, so "ab" gives 3 units. With an explicit length no
    // terminator is added to the output.
    const std::size_t length =
        cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(cbMultiByte);
    const std::string_view input(multiByte, length);
    // Strictness has to be tested on the raw input, because DecodeUtf8 replaces malformed bytes
    // and reports nothing.
    if ((flags & MB_ERR_INVALID_CHARS) != 0 && utf8::find_invalid(input.begin(), input.end()) != input.end())
        return 0;
    const std::u16string output = platform::DecodeUtf8(input);
    // The result is returned as an int, so a larger size could not be represented.
    if (output.size() > static_cast<std::size_t>(INT32_MAX))
        return 0;
    const int needed = static_cast<int>(output.size());
    if (cchWideChar == 0)
        return needed;
    if (needed > cchWideChar)
        return 0;
    std::memcpy(wideChar, output.data(), output.size() * sizeof(WCHAR));
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    if (!platform::IsUtf8CodePage(codePage) || (flags & ~WC_ERR_INVALID_CHARS) != 0 || wideChar == nullptr ||
        cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && multiByte == nullptr) || defaultChar != nullptr || usedDefaultChar != nullptr)
        return 0;
    const std::size_t length = cchWideChar == -1 ? platform::WideLength(wideChar, STRSAFE_MAX_CCH) + 1
                                                 : static_cast<std::size_t>(cchWideChar);
    std::string output;
    if (!platform::EncodeWide(std::u16string_view(wideChar, length), (flags & WC_ERR_INVALID_CHARS) != 0,
                              output))
        return 0;
    if (output.size() > static_cast<std::size_t>(INT32_MAX))
        return 0;
    const int needed = static_cast<int>(output.size());
    if (cbMultiByte == 0)
        return needed;
    // Checked before the copy, so a buffer that is too small is left untouched.
    if (needed > cbMultiByte)
        return 0;
    std::memcpy(multiByte, output.data(), output.size());
    return needed;
}

HRESULT StringCchCopyW(LPWSTR dest, std::size_t cchDest, LPCWSTR src)
{
    if (dest == nullptr || cchDest == 0 || cchDest > STRSAFE_MAX_CCH)
        return STRSAFE_E_INVALID_PARAMETER;
    // A null source counts as empty text: dest becomes empty and the call succeeds.
    if (src == nullptr)
        src = u"";
    // Only as much of src is read as could be copied, plus one unit to see whether it ends there.
    const std::size_t n = platform::WideLength(src, cchDest);
    return platform::CopyWideInto(dest, cchDest, std::u16string_view(src, n));
}

HRESULT StringCchCatW(LPWSTR dest, std::size_t cchDest, LPCWSTR src)
{
    if (dest == nullptr || cchDest == 0 || cchDest > STRSAFE_MAX_CCH)
        return STRSAFE_E_INVALID_PARAMETER;
    const std::size_t used = platform::WideLength(dest, cchDest);
    if (used == cchDest)
        return STRSAFE_E_INVALID_PARAMETER;
    // The remaining room is at least 1 because used is below cchDest, and it includes the old
    // terminator, which the copy overwrites.
    return StringCchCopyW(dest + used, cchDest - used, src);
}

HRESULT StringCchLengthW(LPCWSTR text, std::size_t cchMax, std::size_t* pcchLength)
{
    HRESULT hr = STRSAFE_E_INVALID_PARAMETER;
    std::size_t n = 0;
    if (text != nullptr && cchMax <= STRSAFE_MAX_CCH)
    {
        n = platform::WideLength(text, cchMax);
        // The terminator itself must lie within cchMax, so a text of 3 units needs cchMax of at
        // least 4, and cchMax 0 always fails.
        if (n < cchMax)
            hr = S_OK;
        else
            n = 0;
    }
    if (pcchLength != nullptr)
        *pcchLength = n;
    return hr;
}

HRESULT StringCchPrintfW(LPWSTR dest, std::size_t cchDest, LPCWSTR format, ...)
{
    if (dest == nullptr || cchDest == 0 || cchDest > STRSAFE_MAX_CCH)
        return STRSAFE_E_INVALID_PARAMETER;
    // Emptied before anything can fail, so the error returns below leave an empty string rather
    // than old text.
    dest[0] = 0;
    if (format == nullptr)
        return STRSAFE_E_INVALID_PARAMETER;
    std::u16string out;
    va_list args;
    va_start(args, format);
    HRESULT hr = S_OK;
    for (LPCWSTR p = format; *p != 0 && hr == S_OK; ++p)
    {
        if (*p != u'%')
        {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p)
        {
        case u'%':
            out.push_back(u'%');
            break;
        case u's':
        {
            LPCWSTR text = va_arg(args, LPCWSTR);
            out.append(text != nullptr ? text : u"(null)");
            break;
        }
        case u'd':
        {
            const std::string digits = std::to_string(va_arg(args, int));
            // The digits and minus sign are ASCII, so widening each char gives the right UTF-16
            // unit.
            out.append(digits.begin(), digits.end());
            break;
        }
        case u'u':
        {
            const std::string digits = std::to_string(va_arg(args, unsigned));
            out.append(digits.begin(), digits.end());
            break;
        }
        default:
            // Also taken when the format ends in a single '%', where *p is the terminator.
            hr = STRSAFE_E_INVALID_PARAMETER;
            break;
        }
        // Leaves before the loop's increment would step past the terminator and read beyond the
        // format.
        if (*p == 0)
            break;
    }
    va_end(args);
    if (hr != S_OK)
        return hr;
    return platform::CopyWideInto(dest, cchDest, out);
}
