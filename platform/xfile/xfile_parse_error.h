// This file contains what every part of the .x parser refuses a file with: the error it throws,
// caught where a parse begins (which clears the document and gives the failure's kind and reason),
// and the quoting of a file's text inside a reason. Nothing here holds state.
#pragma once

#include "platform/core/failure.h"

#include <string>
#include <string_view>
#include <utility>

namespace platform
{

struct XParseError
{
    Failure failure;
};

// Ends the parse with `reason`: a file that is damaged unless `kind` says otherwise.
[[noreturn]] inline void FailParse(std::string reason, FailureKind kind = FailureKind::Damaged)
{
    throw XParseError{{kind, std::move(reason)}};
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
