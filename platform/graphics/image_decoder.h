// This file contains the decoder of PNG, JPG, BMP and TGA images held in memory: the
// distribution's stb_image, compiled in image_decoder.cpp alone with its functions private to that
// file. The optimiser then cannot inline the library into our texture code (where GCC would
// report the library's warnings against our file), and no other copy of stb_image in the process
// (Dear ImGui's libstb) can stand in for ours with other formats or limits.
#pragma once

#include <cstdint>

namespace platform
{

// The largest width or height the decoder accepts, in pixels.
constexpr int kMaxImageEdge = 16384;

// Reads the width, height and channel count from the image's header without decoding it. False
// when `bytes` hold no image of the four kinds.
bool ReadImageHeader(const std::uint8_t* bytes, int size, int* width, int* height, int* channels);

// Decodes the image to 8-bit RGBA texels, top row first, and sets its size. Null when it cannot
// be decoded (a broken file or no memory); free the texels with FreeImageTexels.
std::uint8_t* DecodeImageTexels(const std::uint8_t* bytes, int size, int* width, int* height);

// Why the last ReadImageHeader or DecodeImageTexels on this thread failed ("too large", "bad
// IHDR len", ...); never null.
const char* ImageFailureReason();

// Frees texels from DecodeImageTexels; null does nothing.
void FreeImageTexels(std::uint8_t* texels);

} // namespace platform
