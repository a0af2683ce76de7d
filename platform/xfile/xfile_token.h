// This file contains the token both .x readers give the object parser: the kind of the token,
// its text or value, and whether a separator came before it. Tokens point into the bytes read;
// the parser copies what it keeps.
#pragma once

#include "platform/xfile/xfile_document.h"

#include <cstdint>
#include <string_view>

namespace platform
{

enum class XTokenKind : std::uint8_t
{
    End,
    Name,
    String,
    Integer,
    Guid,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Dot,
};

struct XToken
{
    XTokenKind kind = XTokenKind::End;
    std::string_view text;
    std::uint32_t value = 0;
    XGuid guid{};
    bool afterSeparator = false; // a ',' or ';' came before it (ends a member in a template)
};

} // namespace platform
