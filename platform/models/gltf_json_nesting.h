// This file contains the check of how deeply a glTF file's JSON nests, made before tinygltf parses
// it: tinygltf turns every nested value (extras and extensions hold any JSON) into its own by
// recursion, a stack frame a level, so a file nested thousands of levels deep would end the
// program instead of being refused. The check reads the bytes only and leaves nothing behind.
#pragma once

#include "platform/core/failure.h"

#include <cstdint>
#include <span>

namespace platform
{

// The deepest nesting of objects and arrays a glTF file's JSON may have. glTF's own objects nest
// about ten levels (a material's texture transform offset); the rest is room for the extras and
// extensions exporters write, far more than any writes, and little enough stack under every build.
constexpr std::uint32_t kMaxGltfJsonNesting = 128;

// The deepest nesting of objects and arrays in `json`, strings (with their escapes) skipped;
// brackets that do not match are left for the JSON parser to refuse.
std::uint32_t JsonNestingDepth(std::span<const char> json);

// False with a TooLarge failure ("16,000 levels of JSON nesting, the limit is 128") when `json`
// nests deeper than kMaxGltfJsonNesting; `failure` is left alone otherwise.
bool CheckGltfJsonNesting(std::span<const char> json, Failure& failure);

// The JSON chunk of a glTF binary container (`bytes` start with "glTF"): as much of it as the
// bytes hold, or none when the header is cut short or the first chunk is not JSON, which the
// container's reader refuses.
std::span<const char> GlbJsonChunk(std::span<const char> bytes);

} // namespace platform
