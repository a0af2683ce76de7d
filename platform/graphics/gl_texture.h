// This file contains the texture objects behind IDirect3DTexture9 and IDirect3DCubeTexture9, internal
// to platform/graphics: each keeps a system-memory copy of every level (as managed textures do) and
// sends a level to its GL texture at unlock. Also the per-format facts (sizes, pitches, GL upload
// formats) and the DXT block decoder that loaders and tests share. A failed creation returns its
// code and leaves no GL texture behind.
#pragma once

#include "platform/graphics/d3d9.h"
#include "platform/graphics/device_core.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

// What a texel format is made of; blockBytes is 0 for formats this layer cannot hold in a texture.
struct TextureFormatInfo
{
    bool compressed = false; // stored as 4x4 blocks
    UINT blockBytes = 0;     // bytes per texel, or per 4x4 block when compressed
};
TextureFormatInfo DescribeTextureFormat(D3DFORMAT format);

// Bytes in one row of texels (or of blocks) and the number of rows (of blocks) of a level.
std::size_t LevelPitch(D3DFORMAT format, UINT width);
UINT LevelRows(D3DFORMAT format, UINT height);
// Size of mip level `level` of an extent, never below 1.
inline UINT MipExtent(UINT extent, UINT level)
{
    return (extent >> level) ? (extent >> level) : 1u;
}
// Number of levels of a full chain down to 1x1.
UINT FullMipCount(UINT width, UINT height);

// Decodes a DXT1, DXT3 or DXT5 level into width*height RGBA8 texels (r, g, b, a bytes), rows from
// the top. blocks must hold LevelPitch*LevelRows bytes.
void DecodeDxt(D3DFORMAT format, const std::uint8_t* blocks, UINT width, UINT height, std::uint8_t* rgba);

// Shared by 2D and cube textures: the GL name and target, for effects and other services.
class TextureStorage
{
public:
    virtual ~TextureStorage() = default;
    virtual GLuint GLName() const = 0;
    virtual GLenum GLTarget() const = 0;
};

// The storage behind a base texture made by this layer, or null.
TextureStorage* StorageOf(IDirect3DBaseTexture9* texture);

// Makes a 2D texture (faces 1) or a cube texture (faces 6, width == height) with levels levels
// (0: a full chain), its levels zeroed; with sendZeros false GL's copy stays undefined until each
// level is written (for loaders that write every level at once). D3DERR_INVALIDCALL for sizes of 0 or above
// the device's limit, D3DERR_NOTAVAILABLE for a format this layer does not hold, D3DERR_OUTOFVIDEOMEMORY when
// GL or memory runs out.
HRESULT CreateTextureObject(const std::shared_ptr<DeviceCore>& core, UINT width, UINT height, UINT levels,
                            DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** out,
                            bool sendZeros = true);
HRESULT CreateCubeTextureObject(const std::shared_ptr<DeviceCore>& core, UINT edge, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** out,
                                bool sendZeros = true);

// Replaces the bytes of one face and level (LevelPitch*LevelRows bytes) and sends them to GL.
HRESULT WriteTextureLevel(IDirect3DBaseTexture9* texture, UINT face, UINT level, const std::uint8_t* bytes,
                          std::size_t size);

} // namespace platform
