// This file contains the reader of DDS files: 2D textures and cube maps, uncompressed (32, 24 or
// 16 bits per texel with channel masks, or 8-bit luminance) or DXT1 to DXT5, with their mip chains.
// Every header field is checked against the data's size before it is used, so a short, corrupt or
// hostile file returns D3DXERR_INVALIDDATA; allocations never exceed a small multiple of the size.
// It touches no GL state, so it can be fuzzed alone.
#pragma once

#include "platform/graphics/d3d9.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform
{

struct DdsImage
{
    D3DFORMAT format = D3DFMT_UNKNOWN; // A8R8G8B8 or X8R8G8B8 for uncompressed files, else DXT1..5
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
    UINT faces = 0; // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
    // faces * levels surfaces, face by face and level by level within a face; each LevelPitch*LevelRows
    // bytes.
    std::vector<std::vector<std::uint8_t>> surfaces;

    const std::vector<std::uint8_t>& Surface(UINT face, UINT level) const
    {
        return surfaces[face * levels + level];
    }
};

constexpr UINT kMaxDdsExtent = 16384;

// True when data starts like a DDS file.
bool LooksLikeDds(const std::uint8_t* data, std::size_t size);

// Reads the header only (surfaces stay empty). S_OK or D3DXERR_INVALIDDATA.
HRESULT ReadDdsHeader(const std::uint8_t* data, std::size_t size, DdsImage* image);

// Reads the whole file, keeping the levels from `firstLevel` on: the image is then the size of that
// level, and the larger levels are checked against the file's size but never converted. S_OK,
// D3DXERR_INVALIDDATA, E_OUTOFMEMORY, or D3DERR_INVALIDCALL for a first level the file lacks.
HRESULT ReadDds(const std::uint8_t* data, std::size_t size, DdsImage* image, UINT firstLevel = 0);

} // namespace platform
