// This file contains the 16-byte header of a .x file ("xof 0303txt 0032"): its version, encoding
// and float size read into the document, and the little-endian words the binary forms are made of.
// A header that cannot be read ends the parse with a reason (XParseError) and sets nothing else.
#pragma once

#include "platform/xfile/xfile_document.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform
{

constexpr std::size_t kXHeaderSize = 16;

// Reads the header at the start of `bytes` into `doc` (version, encoding, float size); throws
// XParseError for a file too short, without the signature or with an unknown format.
void ReadXHeader(std::span<const char> bytes, XDocument& doc);

inline std::uint16_t LoadWord(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadDword(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace platform
