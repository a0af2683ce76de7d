// This file contains the UTF-16 and UTF-8 conversions declared in wide_text.h, decoding one code
// point at a time so that a bad unit costs one replacement character and nothing else.
#include "platform/framework/wide_text.h"

#include <utf8.h>

namespace platform
{

std::string Utf8FromWide(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD;
        }
        utf8::unchecked::append(static_cast<utf8::uint32_t>(c), std::back_inserter(out));
    }
    return out;
}

std::u16string WideFromUtf8(std::string_view text)
{
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    std::u16string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

} // namespace platform
