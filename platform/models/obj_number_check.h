// This file contains the check of an OBJ model's or MTL library's numbers made before they are read:
// tinyobjloader's MTL reader keeps an exponent in an int (1e2147483648 overflows it, larger ones
// read as 0) and face indices beyond an int would wrap (4294967297 naming 1), so numbers outside
// what an int holds are refused here, with their line, as the .x reader refuses them. The
// check reads the bytes only and leaves nothing behind.
#pragma once

#include "platform/core/failure.h"

#include <cstdint>
#include <span>

namespace platform
{

// The largest decimal exponent a number may have (either sign): every float is written within
// it, and a number beyond is infinite or vanishes, which no model means.
constexpr std::uint32_t kMaxObjExponent = 9999;
// The largest face index, counted from the front or back: the most an int, and so tinyobjloader,
// holds.
constexpr std::uint64_t kMaxObjIndex = 2147483647;

enum class ObjText : std::uint8_t
{
    Model,           // an .obj file: the numbers of v, vn, vt and f lines
    MaterialLibrary, // an .mtl file: the numbers of every line, texture names left out
};

// False with a Damaged failure naming the line ("line 3: the face index 4294967297 is beyond
// 2,147,483,647", "line 1: the number 1e2147483648 has an exponent beyond 9,999") at the first
// number outside the bounds above; `failure` is left alone otherwise. Lines end as tinyobjloader
// ends them (LF, CR LF or CR).
bool CheckObjNumbers(std::span<const char> text, ObjText kind, Failure& failure);

} // namespace platform
