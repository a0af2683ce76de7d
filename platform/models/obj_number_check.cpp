// This file contains the number check in front of tinyobjloader: one pass over the lines, walking
// each number the library would read the way it reads it (a decimal from its token, an index from
// each part of a face corner), stopping at the first one beyond the bounds. It allocates only the
// reason of a refusal.
#include "platform/models/obj_number_check.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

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

// Reads a line of `text` at a time, as tinyobjloader splits them; a NUL ends what the library sees
// of a line.
class Lines
{
public:
    explicit Lines(std::span<const char> text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool Next(std::string_view& line)
    {
        if (at_ >= end_)
            return false;
        const char* begin = at_;
        while (at_ < end_ && *at_ != '\n' && *at_ != '\r')
            ++at_;
        const char* stop = at_;
        if (at_ < end_ && *at_ == '\r' && at_ + 1 < end_ && at_[1] == '\n')
            ++at_;
        if (at_ < end_)
            ++at_;
        ++number_;
        const auto* nul =
            static_cast<const char*>(std::memchr(begin, '\0', static_cast<std::size_t>(stop - begin)));
        line = std::string_view(begin, static_cast<std::size_t>((nul ? nul : stop) - begin));
        return true;
    }

    std::uint64_t Number() const { return number_; }

private:
    const char* at_;
    const char* end_;
    std::uint64_t number_ = 0;
};

struct Checker
{
    std::uint64_t lineNumber = 0;
    Failure* failure = nullptr;

    bool Refuse(const std::string& what)
    {
        *failure = {FailureKind::Damaged, "line " + std::to_string(lineNumber) + ": " + what};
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
        while (i < token.size() && (IsDigit(token[i]) || token[i] == '.'))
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

} // namespace

bool CheckObjNumbers(std::span<const char> text, ObjText kind, Failure& failure)
{
    Lines lines(text);
    Checker checker;
    checker.failure = &failure;
    for (std::string_view line; lines.Next(line);)
    {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#')
            continue;
        checker.lineNumber = lines.Number();
        line.remove_prefix(start);
        if (!(kind == ObjText::Model ? checker.ModelLine(line) : checker.LibraryLine(line)))
            return false;
    }
    return true;
}

} // namespace platform
