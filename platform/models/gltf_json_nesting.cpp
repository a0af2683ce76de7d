// This file contains the nesting check of a glTF file's JSON: one pass over the bytes counting
// brackets outside strings, the strings passed over at memchr's speed (a large .gltf is mostly one
// base64 data URI). It allocates nothing; a file beyond the bound gives a failure and nothing else.
#include "platform/models/gltf_json_nesting.h"

#include "platform/mesh/model_bounds.h"

#include <algorithm>
#include <cstring>

namespace platform
{
namespace
{

// Where the string whose opening quote lies just before `from` ends: the position after its
// closing quote, or `end` when it never closes. A quote preceded by an odd run of backslashes is
// escaped; each run is counted once, as quotes split the runs.
const char* PastString(const char* from, const char* end)
{
    for (const char* at = from; at < end;)
    {
        const auto* quote =
            static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
        if (!quote)
            return end;
        std::size_t backslashes = 0;
        for (const char* b = quote; b > from && b[-1] == '\\'; --b)
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        at = quote + 1;
    }
    return end;
}

std::uint32_t ReadLittleEndian32(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

} // namespace

std::uint32_t JsonNestingDepth(std::span<const char> json)
{
    std::uint32_t depth = 0, deepest = 0;
    const char* end = json.data() + json.size();
    for (const char* at = json.data(); at < end;)
    {
        switch (*at++)
        {
        case '"':
            at = PastString(at, end);
            break;
        case '{':
        case '[':
            if (++depth > deepest)
                deepest = depth;
            break;
        case '}':
        case ']':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

bool CheckGltfJsonNesting(std::span<const char> json, Failure& failure)
{
    const std::uint32_t depth = JsonNestingDepth(json);
    if (depth <= kMaxGltfJsonNesting)
        return true;
    failure = TooLargeFailure(depth, "levels of JSON nesting", kMaxGltfJsonNesting);
    return false;
}

std::span<const char> GlbJsonChunk(std::span<const char> bytes)
{
    // A 12-byte header, then the first chunk's length and type and its data.
    constexpr std::size_t kChunkData = 20;
    if (bytes.size() < kChunkData || std::memcmp(bytes.data() + 16, "JSON", 4) != 0)
        return {};
    const std::size_t length = ReadLittleEndian32(bytes.data() + 12);
    return bytes.subspan(kChunkData, std::min(length, bytes.size() - kChunkData));
}

} // namespace platform
