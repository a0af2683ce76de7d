// Tests of the nesting check made in front of tinygltf: brackets counted outside strings only,
// however the strings escape their quotes, the bound itself taken and one level more refused, and
// the JSON chunk of a glTF binary found even when the container is cut short.
#include "platform/models/gltf_json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::span<const char> Bytes(const std::string& text)
{
    return {text.data(), text.size()};
}

TEST(GltfJsonNesting, CountsBracketsOutsideStringsOnly)
{
    const struct
    {
        const char* json;
        std::uint32_t depth;
    } cases[] = {
        {"", 0},
        {"{}", 1},
        {R"({"a": [1, {"b": [[]]}]})", 5},
        {R"({"a": "[[[{{{"})", 1},
        {R"({"a": "quote \" [[[ still inside"})", 1},
        {R"({"a": "ends in a backslash \\", "b": [[]]})", 3},
        {R"({"a": "three \\\" [[[ still inside"})", 1},
        {R"({"a": "\\\\", "b": [[[]]]})", 4},
        {R"({"open": "[[[ never closes)", 1},
        {"]]]}}}{[", 2},   // closers without openers do not go below nothing
        {"{{{}}}{{}}", 3}, // the deepest, not the last
        {"[\"\\\"\", [[\"\"]]]", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::JsonNestingDepth(Bytes(c.json)), c.depth) << c.json;
}

TEST(GltfJsonNesting, TakesTheBoundAndRefusesOneLevelMore)
{
    const auto nested = [](std::uint32_t levels)
    { return std::string(levels, '[') + std::string(levels, ']'); };
    platform::Failure failure;
    EXPECT_TRUE(platform::CheckGltfJsonNesting(Bytes(nested(platform::kMaxGltfJsonNesting)), failure));
    EXPECT_FALSE(failure);
    EXPECT_FALSE(platform::CheckGltfJsonNesting(Bytes(nested(platform::kMaxGltfJsonNesting + 1)), failure));
    EXPECT_EQ(failure.kind, platform::FailureKind::TooLarge);
    EXPECT_EQ(failure.reason, "129 levels of JSON nesting, the limit is 128");
    EXPECT_FALSE(platform::CheckGltfJsonNesting(Bytes(nested(16000)), failure));
    EXPECT_EQ(failure.reason, "16,000 levels of JSON nesting, the limit is 128");
}

TEST(GltfJsonNesting, FindsTheJsonChunkOfABinaryAsFarAsItIsThere)
{
    const std::string header = std::string("glTF\x02\0\0\0\x40\0\0\0", 12);
    const std::string json = "{\"a\": [[]]}  ";
    const std::string chunk = std::string("\x0c\0\0\0JSON", 8);
    const struct
    {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"whole", header + chunk + json + "BIN", json.substr(0, 12)},
        {"cut inside the chunk", header + chunk + json.substr(0, 5), json.substr(0, 5)},
        {"cut inside the chunk header", header + chunk.substr(0, 6), ""},
        {"a first chunk that is not JSON", header + std::string("\x0c\0\0\0BIN\0", 8) + json, ""},
    };
    for (const auto& c : cases)
    {
        const std::span<const char> found = platform::GlbJsonChunk(Bytes(c.bytes));
        EXPECT_EQ(std::string(found.data(), found.size()), c.expected) << c.name;
    }
}

} // namespace
