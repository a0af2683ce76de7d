// This file contains a writer of DDS files for tests: a header with the given fields followed by
// the given payload, so tests can make well-formed files and hostile variants of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace test
{

struct DdsFields
{
    std::uint32_t size = 124;
    std::uint32_t flags = 0x1007; // caps, height, width, pixel format
    std::uint32_t height = 4;
    std::uint32_t width = 4;
    std::uint32_t mipCount = 0;
    std::uint32_t pixelSize = 32;
    std::uint32_t pixelFlags = 0x40; // RGB
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 32;
    std::uint32_t masks[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0}; // r, g, b, a
    std::uint32_t caps = 0x1000;
    std::uint32_t caps2 = 0;
};

inline constexpr std::uint32_t FourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

inline DdsFields DxtFields(char digit, std::uint32_t width, std::uint32_t height)
{
    DdsFields f;
    f.width = width;
    f.height = height;
    f.pixelFlags = 0x4;
    f.fourCC = FourCC('D', 'X', 'T', digit);
    f.bitCount = 0;
    f.masks[0] = f.masks[1] = f.masks[2] = 0;
    return f;
}

inline std::vector<std::uint8_t> BuildDds(const DdsFields& f, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> bytes(128 + payload.size(), 0);
    const auto put = [&bytes](std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
    std::memcpy(bytes.data(), "DDS ", 4);
    put(4, f.size);
    put(8, f.flags | (f.mipCount ? 0x20000u : 0u));
    put(12, f.height);
    put(16, f.width);
    put(28, f.mipCount);
    put(76, f.pixelSize);
    put(80, f.pixelFlags);
    put(84, f.fourCC);
    put(88, f.bitCount);
    for (int i = 0; i < 4; ++i)
        put(92 + 4 * i, f.masks[i]);
    put(108, f.caps);
    put(112, f.caps2);
    if (!payload.empty())
        std::memcpy(bytes.data() + 128, payload.data(), payload.size());
    return bytes;
}

} // namespace test
