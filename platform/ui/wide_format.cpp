// This file contains the wide printf-style formatting declared in wide_format.h. Numbers are
// formatted by the C library with a narrow copy of each directive (their output is ASCII); texts
// and characters are copied and padded here, so no directive reads beyond its own argument.
#include "platform/ui/wide_format.h"

#include "platform/core/text_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform
{
namespace
{

// Widths and precisions beyond this are cut to it, so no directive can ask for huge padding.
constexpr int kMaxField = 4096;

// The length prefix of a directive. It decides which type is fetched from the argument list, so a
// wrong choice would also misplace the arguments after it.
enum class Width
{
    Default,
    Short,
    Char,
    Long,     // 'l': 32 bits for integers, wide for texts
    LongLong, // 'll' and 'I64'
    Size,     // 'z' and 'I'
};

void AppendAscii(std::u16string& out, const char* text, int length)
{
    // The step through unsigned char keeps a byte above 0x7F from being sign-extended into a
    // different UTF-16 unit.
    for (int i = 0; i < length; ++i)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

void AppendPadded(std::u16string& out, std::u16string_view text, int width, bool left)
{
    // The width is a minimum: "ab" in width 5 gets three spaces, while a longer text is kept
    // whole. A width of -1 (none given) pads nothing.
    const int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
    if (!left)
        out.append(static_cast<std::size_t>(pad), u' ');
    out.append(text);
    if (left)
        out.append(static_cast<std::size_t>(pad), u' ');
}

// Formats one numeric directive with the C library; `spec` is the narrow directive.
template <typename T> void AppendNumber(std::u16string& out, const std::string& spec, T value)
{
    char buffer[kMaxField + 64];
    // snprintf returns the length it needed, not what it wrote. "%.4096f" of 1e308 needs 309 + 1 +
    // 4096 = 4406 characters, so the copy below stops at the 4159 that fit in the buffer before
    // its terminator. A negative result appends nothing.
    const int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (length > 0)
        AppendAscii(out, buffer,
                    length < static_cast<int>(sizeof buffer) ? length : static_cast<int>(sizeof buffer) - 1);
}

} // namespace

// Walks the format once, copying plain units and parsing each directive in the order flags, width,
// precision, length prefix, conversion. A null format gives an empty string.
std::u16string FormatWideV(LPCWSTR format, va_list args)
{
    std::u16string out;
    if (!format)
        return out;
    va_list ap;
    // Arguments are fetched from a copy, so the caller's list is not advanced and remains the
    // caller's to end.
    va_copy(ap, args);
    for (const WCHAR* p = format; *p; ++p)
    {
        if (*p != u'%')
        {
            out.push_back(*p);
            continue;
        }
        // `start` stays on the percent sign, so that an unknown directive can be copied whole.
        const WCHAR* start = p++;
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            flags.push_back(static_cast<char>(*p++));
        int width = -1;
        if (*p == u'*')
        {
            // A star takes its argument here, before the precision's and the value's, which is the
            // order in which printf callers pass them.
            width = va_arg(ap, int);
            if (width < 0)
            {
                flags.push_back('-');
                // A star width of -8 means left-aligned in 8. The limit is compared before
                // negating, because the lowest int has no positive counterpart.
                width = width < -kMaxField ? kMaxField : -width;
            }
            ++p;
        }
        else
        {
            // The first digit replaces the -1 that means no width: "12" goes from -1 to 1 to 12.
            // The bound stops the number at six digits, well before an int could overflow.
            while (*p >= u'0' && *p <= u'9' && width < 100000)
                width = (width < 0 ? 0 : width * 10) + (*p++ - u'0');
        }
        int precision = -1;
        if (*p == u'.')
        {
            ++p;
            // A point without digits means precision 0, which differs from no precision (-1).
            precision = 0;
            if (*p == u'*')
            {
                precision = va_arg(ap, int);
                if (precision < 0) // a negative precision counts as none
                    precision = -1;
                ++p;
            }
            else
            {
                while (*p >= u'0' && *p <= u'9' && precision < 100000)
                    precision = precision * 10 + (*p++ - u'0');
            }
        }
        // Cutting to the maximum leaves -1 as it is, so an absent width or precision stays absent.
        width = std::min(width, kMaxField);
        precision = std::min(precision, kMaxField);
        Width size = Width::Default;
        // Longer prefixes are tested before their shorter beginnings; otherwise the second letter
        // of "ll" or the digits of "I64" would be taken for the conversion.
        if (p[0] == u'h' && p[1] == u'h')
            size = Width::Char, p += 2;
        else if (*p == u'h')
            size = Width::Short, ++p;
        else if (p[0] == u'l' && p[1] == u'l')
            size = Width::LongLong, p += 2;
        else if (*p == u'l' || *p == u'w')
            size = Width::Long, ++p;
        else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4')
            size = Width::LongLong, p += 3;
        else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2')
            size = Width::Long, p += 3;
        else if (*p == u'I' || *p == u'z')
            size = Width::Size, ++p;
        else if (*p == u'L')
            ++p; // long double is formatted as double: the program passes none

        const bool left = flags.find('-') != std::string::npos;
        // The narrow directive is rebuilt from the parsed parts, with star values written out and
        // the length prefix left off for each case to add its own: "%-*I64d" with 8 becomes
        // "%-8lld".
        std::string spec = "%";
        spec += flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
        {
            spec += '.';
            spec += std::to_string(precision);
        }
        // This may be the terminating zero when the format ends inside a directive; the default
        // case deals with that.
        const WCHAR conversion = *p;
        switch (conversion)
        {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
        {
            const bool isSigned = conversion == u'd' || conversion == u'i';
            const char c = static_cast<char>(conversion);
            // Pointer-sized values are fetched at their own size and then widened, so one "ll"
            // directive serves both kinds.
            if (size == Width::LongLong || size == Width::Size)
            {
                if (isSigned)
                    AppendNumber(out, spec + "lld",
                                 static_cast<long long>(
                                     size == Width::Size ? static_cast<long long>(va_arg(ap, std::intptr_t))
                                                         : va_arg(ap, long long)));
                else
                    AppendNumber(out, spec + "ll" + c,
                                 static_cast<unsigned long long>(
                                     size == Width::Size
                                         ? static_cast<unsigned long long>(va_arg(ap, std::size_t))
                                         : va_arg(ap, unsigned long long)));
            }
            else if (isSigned)
            {
                // Short and char arguments arrive promoted to int and are narrowed back here:
                // 65535 under "%hd" prints -1. The Long size also reads an int.
                int value = va_arg(ap, int);
                if (size == Width::Short)
                    value = static_cast<short>(value);
                else if (size == Width::Char)
                    value = static_cast<signed char>(value);
                AppendNumber(out, spec + "d", value);
            }
            else
            {
                // Unsigned values narrow in the same way: 0x1FF under "%hhx" prints ff.
                unsigned value = va_arg(ap, unsigned);
                if (size == Width::Short)
                    value = static_cast<unsigned short>(value);
                else if (size == Width::Char)
                    value = static_cast<unsigned char>(value);
                AppendNumber(out, spec + c, value);
            }
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // A float passed through variadic arguments arrives as a double, so one fetch covers
            // both.
            AppendNumber(out, spec + static_cast<char>(conversion), va_arg(ap, double));
            break;
        case u'p':
            AppendNumber(out, spec + "p", va_arg(ap, void*));
            break;
        case u'c':
        case u'C':
        {
            const int value = va_arg(ap, int);
            // The inequality works as an exclusive or: "%c" is wide and "%C" narrow, and an h
            // prefix swaps either one.
            const bool narrow = (conversion == u'C') != (size == Width::Short);
            const char16_t unit = narrow ? static_cast<char16_t>(static_cast<unsigned char>(value))
                                         : static_cast<char16_t>(value);
            AppendPadded(out, std::u16string_view(&unit, 1), width, left);
            break;
        }
        case u's':
        case u'S':
        {
            // "%s" is wide unless prefixed with h; "%S" is narrow unless prefixed with l or w.
            const bool narrow = (conversion == u'S') ? size != Width::Long : size == Width::Short;
            std::u16string text;
            if (narrow)
            {
                const char* value = va_arg(ap, const char*);
                text = value ? Utf8ToWide(value) : u"(null)";
            }
            else
            {
                const WCHAR* value = va_arg(ap, const WCHAR*);
                text = value ? std::u16string(value) : u"(null)";
            }
            if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
                text.resize(static_cast<std::size_t>(precision));
            AppendPadded(out, text, width, left);
            break;
        }
        case u'%':
            // Any flags, width or precision given with the percent sign are dropped.
            out.push_back(u'%');
            break;
        case u'n': // writing through an argument is never done
            (void)va_arg(ap, void*);
            break;
        default:
            // Unknown or cut-off directive: copy it as it stands and go on after it.
            out.append(start, conversion ? p + 1 : p);
            // Stepping back lets the loop's increment land on the terminator again and stop there,
            // instead of passing it. "50%" therefore comes out unchanged.
            if (!conversion)
                --p;
            break;
        }
    }
    // Pairs with the va_copy above; a return added inside the loop would skip it.
    va_end(ap);
    return out;
}

std::u16string FormatWide(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // The formatted text is held in a local so that va_end runs before returning.
    std::u16string out = FormatWideV(format, args);
    va_end(args);
    return out;
}

} // namespace platform
