// This file contains what every part of the .x parser refuses a file with: the error it throws,
// caught where a parse begins (which clears the document and gives the reason), and the quoting of
// a file's text inside a reason. Nothing here holds state.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform
{

struct XParseError
{
    std::string reason;
};

// Ends the parse with `reason`.
[[noreturn]] inline void FailParse(std::string reason)
{
    throw XParseError{std::move(reason)};
}

// A file's text as a reason quotes it: between quotes, cut after 64 bytes.
inline std::string Quoted(std::string_view text)
{
    std::string out = "'";
    out.append(text.substr(0, 64));
    out += '\'';
    return out;
}

} // namespace platform
