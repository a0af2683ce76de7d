// This file contains the parts of the text reader that run once a token or once a number that is
// not plain: names, strings and GUIDs, decimals of any form with their NaNs and infinities, the
// errors with their line, and the comparisons of bytes with those of a list read before.
//
// Index:
//   [SECTION] Errors and tokens
//   [SECTION] Numbers and strings
//   [SECTION] Repeats of bytes read before
//   [SECTION] Inflating the rest
#include "platform/xfile/xfile_text_reader.h"

#include "platform/xfile/xfile_parse_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform
{
namespace
{

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseGuidText(std::string_view text, XGuid& guid)
{
    // 8-4-4-4-12 hex digits; the first three groups are stored little-endian as in binary files.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    std::uint8_t digits[16];
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '-')
            continue;
        const int hi = HexValue(text[i]), lo = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        digits[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        guid[static_cast<std::size_t>(i)] = digits[order[i]];
    return true;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Errors and tokens
//-----------------------------------------------------------------------------

std::string XTextReader::Where() const
{
    const char* from = pages_ ? pages_->LineStart(begin_) : begin_;
    const std::size_t before = pages_ ? pages_->LinesBefore() : 0;
    return "line " + std::to_string(before + static_cast<std::size_t>(std::count(from, p_, '\n')) + 1);
}

void XTextReader::Error(const std::string& what) const
{
    FailParse(Where() + ": " + what);
}

XToken XTextReader::Next()
{
    XToken t;
    t.afterSeparator = SkipFiller();
    if (p_ == end_)
        return t;
    const char c = *p_;
    switch (c)
    {
    case '{':
        ++p_;
        t.kind = XTokenKind::OpenBrace;
        return t;
    case '}':
        ++p_;
        t.kind = XTokenKind::CloseBrace;
        return t;
    case '[':
        ++p_;
        t.kind = XTokenKind::OpenBracket;
        return t;
    case ']':
        ++p_;
        t.kind = XTokenKind::CloseBracket;
        return t;
    case '"':
        t.kind = XTokenKind::String;
        t.text = ReadQuoted();
        return t;
    case '<':
    {
        const char* close =
            static_cast<const char*>(std::memchr(p_, '>', static_cast<std::size_t>(end_ - p_)));
        if (!close && More())
        {
            InflateAll();
            close = static_cast<const char*>(std::memchr(p_, '>', static_cast<std::size_t>(end_ - p_)));
        }
        if (!close)
            Error("unterminated GUID");
        std::string_view text(p_ + 1, static_cast<std::size_t>(close - p_ - 1));
        while (!text.empty() && IsSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsSpace(text.back()))
            text.remove_suffix(1);
        if (!ParseGuidText(text, t.guid))
            Error("malformed GUID");
        p_ = close + 1;
        t.kind = XTokenKind::Guid;
        return t;
    }
    default:
        break;
    }
    const char* start = p_;
    while (p_ != end_ && !IsDelimiter(*p_))
        ++p_;
    if (p_ == end_ && More())
    {
        // A name running into the end of what is inflated so far is read again whole.
        InflateAll();
        p_ = start;
        while (p_ != end_ && !IsDelimiter(*p_))
            ++p_;
    }
    if (p_ == start)
        Error("unexpected character " + Quoted(std::string_view(p_, 1)));
    t.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
    if (t.text.find_first_not_of('.') == std::string_view::npos)
    {
        t.kind = XTokenKind::Dot;
        return t;
    }
    t.kind = XTokenKind::Name;
    std::uint32_t v = 0;
    const auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec == std::errc() && ptr == t.text.data() + t.text.size())
    {
        t.kind = XTokenKind::Integer;
        t.value = v;
    }
    return t;
}

//-----------------------------------------------------------------------------
// [SECTION] Numbers and strings
//-----------------------------------------------------------------------------

std::uint32_t XTextReader::ReadIntegerWhole()
{
    InflateAll();
    return ReadInteger();
}

void XTextReader::BadInteger(bool range) const
{
    if (range)
        Error("expected an integer of at most 32 bits");
    Error("expected an integer, found " + Quoted(std::string_view(p_, std::min<std::size_t>(16, end_ - p_))));
}

float XTextReader::ReadFloat()
{
    SkipFiller();
    const char* p = p_;
    if (p != end_ && *p == '+')
        ++p;
    float v = 0;
    const auto [ptr, ec] = std::from_chars(p, end_, v);
    if (ec == std::errc::result_out_of_range)
        v = OutOfRange(p, ptr);
    else if (ec != std::errc())
        Error("expected a number");
    p = ptr;
    if (p == end_ && More())
    {
        InflateAll(); // the number may go on past what is inflated so far: read it again whole
        return ReadFloat();
    }
    if (p != end_ && !IsDelimiter(*p))
    {
        // Some exporters write NaN and infinity as 1.#QNAN0, -1.#IND00 or 1.#INF00: they are read
        // as what they stand for, so that the mesh can refuse them where they matter.
        if (*p != '#')
            Error("expected a number");
        const bool infinite = end_ - p > 3 && std::memcmp(p, "#INF", 4) == 0;
        while (p != end_ && !IsDelimiter(*p))
            ++p;
        v = infinite ? std::copysign(std::numeric_limits<float>::infinity(), v)
                     : std::numeric_limits<float>::quiet_NaN();
    }
    p_ = p;
    return v;
}

float XTextReader::OutOfRange(const char* begin, const char* end)
{
    double d = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, d);
    if (ec == std::errc())
        return std::fabs(d) > std::numeric_limits<float>::max()
                   ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(d > 0 ? 1 : -1))
                   : static_cast<float>(d);
    const bool negative = *begin == '-';
    const std::string_view text(begin, static_cast<std::size_t>(ptr - begin));
    const std::size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    const float magnitude = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    return negative ? -magnitude : magnitude;
}

std::string_view XTextReader::ReadString()
{
    SkipFiller();
    if (p_ == end_ || *p_ != '"')
        Error("expected a string");
    return ReadQuoted();
}

std::string_view XTextReader::ReadQuoted()
{
    const char* open = p_;
    const char* close =
        static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
    if (!close && More())
    {
        InflateAll();
        close = static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
    }
    if (!close)
        Error("unterminated string");
    p_ = close + 1;
    return std::string_view(open + 1, static_cast<std::size_t>(close - open - 1));
}

//-----------------------------------------------------------------------------
// [SECTION] Repeats of bytes read before
//-----------------------------------------------------------------------------

bool XTextReader::SkipRepeat(std::string_view earlier)
{
    SkipFiller();
    const std::size_t n = earlier.size();
    if (static_cast<std::size_t>(end_ - p_) < n || (p_ + n != end_ && !IsDelimiter(p_[n])))
        return false;
    // Compared a piece at a time, so that pages of the earlier bytes handed back before and read
    // again for the comparison go back again as it goes.
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    for (std::size_t done = 0; done < n; done += kPiece)
    {
        const std::size_t k = std::min(kPiece, n - done);
        const bool same = std::memcmp(p_ + done, earlier.data() + done, k) == 0;
        if (pages_)
            pages_->ReleaseAgain(earlier.data() + done, earlier.data() + done + k);
        if (!same)
            return false;
    }
    p_ += n;
    return true;
}

bool XTextReader::SkipHashed(std::size_t n, const XXH128_hash_t& hash)
{
    if (More() && static_cast<std::size_t>(end_ - p_) <= n)
    {
        source_->InflateUntil(static_cast<std::size_t>(p_ - begin_) + n + 1);
        end_ = begin_ + source_->Size();
    }
    if (static_cast<std::size_t>(end_ - p_) < n || (p_ + n != end_ && !IsDelimiter(p_[n])) ||
        !XXH128_isEqual(XXH3_128bits(p_, n), hash))
        return false;
    p_ += n;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Inflating the rest
//-----------------------------------------------------------------------------

void XTextReader::InflateAll()
{
    source_->InflateUntil(std::numeric_limits<std::size_t>::max());
    end_ = begin_ + source_->Size();
}

} // namespace platform
