// This file contains the image decoder over stb_image. The library's own code is compiled here
// without our warning set (it is the distribution's, not ours to change) and with its functions
// static, so only the four functions below leave this file.
#include "platform/graphics/image_decoder.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

#include <algorithm>
#include <cstddef>

static_assert(STBI_MAX_DIMENSIONS == platform::kMaxImageEdge,
              "the decoder's limit is the one the header names");

namespace platform
{
namespace
{

thread_local const char* g_refusal =
    nullptr; // why our own check refused the last image, before stb_image saw it

// A JPEG Huffman table holds at most 256 codes; the distribution's stb_image writes past its code
// table when a DHT segment's counts add up to more, so such a file never reaches it. Markers are
// found between the entropy-coded scans as well (progressive files define tables there), where a
// 0xFF data byte is always followed by 0x00 or a restart marker.
bool JpegHuffmanTablesFit(const std::uint8_t* bytes, int size)
{
    const auto n = static_cast<std::size_t>(size);
    // The decoder takes any number of 0xFF fill bytes before the start-of-image marker.
    std::size_t i = 0;
    while (i < n && bytes[i] == 0xFF)
        ++i;
    if (i == 0 || i >= n || bytes[i] != 0xD8)
        return true;
    ++i;
    while (i + 4 <= n)
    {
        const std::uint8_t marker = bytes[i + 1];
        if (bytes[i] != 0xFF || marker == 0xFF)
        {
            ++i;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            i += 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        const std::size_t length = std::size_t{bytes[i + 2]} << 8 | bytes[i + 3];
        if (length < 2)
            break;
        // The decoder reads a segment's tables for as long as its length says, reading zeros
        // past the end of the file, so tables that run past either end are counted the same way.
        if (marker == 0xC4)
            for (std::size_t table = i + 4; table < i + 2 + length && table < n;)
            {
                std::size_t codes = 0;
                for (std::size_t k = 1; k <= 16 && table + k < n; ++k)
                    codes += bytes[table + k];
                if (codes > 256)
                    return false;
                table += 17 + codes;
            }
        i += 2 + length;
    }
    return true;
}

std::uint32_t LoadBigEndian(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The distribution's stb_image sizes its buffer by an IDAT chunk's declared length before it
// reads the chunk, so a chunk longer than the file would cost gigabytes, and it copies an empty
// first IDAT through a null buffer; such files never reach it. A chunk that runs past the end of
// the file is a truncated file, which the decoder refuses anyway.
const char* PngChunksRefusal(const std::uint8_t* bytes, int size)
{
    const auto n = static_cast<std::size_t>(size);
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 8 || !std::equal(kSignature, kSignature + 8, bytes))
        return nullptr;
    bool dataSeen = false;
    for (std::size_t i = 8; i + 8 <= n;)
    {
        const std::uint32_t length = LoadBigEndian(bytes + i);
        const bool isData = std::equal(bytes + i + 4, bytes + i + 8, "IDAT");
        if (std::equal(bytes + i + 4, bytes + i + 8, "IEND"))
            break;
        if (length > n - i - 8)
            return "a PNG chunk longer than the file";
        if (isData && !dataSeen && length == 0)
            return "a PNG whose first image data chunk is empty";
        dataSeen |= isData;
        i += std::size_t{12} + length;
    }
    return nullptr;
}

bool Admit(const std::uint8_t* bytes, int size)
{
    g_refusal = nullptr;
    if (!JpegHuffmanTablesFit(bytes, size))
        g_refusal = "a JPEG Huffman table with more than 256 codes";
    else
        g_refusal = PngChunksRefusal(bytes, size);
    return g_refusal == nullptr;
}

} // namespace

bool ReadImageHeader(const std::uint8_t* bytes, int size, int* width, int* height, int* channels)
{
    return Admit(bytes, size) && stbi_info_from_memory(bytes, size, width, height, channels) != 0;
}

std::uint8_t* DecodeImageTexels(const std::uint8_t* bytes, int size, int* width, int* height)
{
    int channels = 0;
    return Admit(bytes, size) ? stbi_load_from_memory(bytes, size, width, height, &channels, 4) : nullptr;
}

const char* ImageFailureReason()
{
    if (g_refusal)
        return g_refusal;
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown";
}

void FreeImageTexels(std::uint8_t* texels)
{
    stbi_image_free(texels);
}

} // namespace platform
