// This file contains the part of the texture loaders that needs no device: an image file's bytes
// made into the faces and levels a texture is filled with, by the same steps that
// D3DXCreateTextureFromFileExW and D3DXCreateCubeTextureFromFileW take before they create it. It is
// its own entry so the whole path (the kind of file, the size bounds, DDS reading, PNG/JPG/BMP/TGA
// decoding, the mip chain, the format) can be fuzzed without GL, and so a texture file can be read
// and decoded on another thread than the device's, which then only makes the texture. A failure
// returns its code with a reason and leaves the image empty.
#pragma once

#include "platform/graphics/d3dx_texture.h"
#include "platform/graphics/dds_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

struct TextureRequest
{
    bool cube = false;                                // six faces from a DDS cube map, else one 2D face
    UINT width = D3DX_DEFAULT, height = D3DX_DEFAULT; // a size other than the file's is refused
    UINT mipLevels = D3DX_DEFAULT;                    // 0 or D3DX_DEFAULT: a full chain
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DCOLOR colorKey = 0;
    std::int64_t deviceExtent = 0; // the device's largest texture; 0 when it does not say
};

// S_OK with `image` holding every face and level and `info` the file's description;
// D3DXERR_INVALIDDATA, E_OUTOFMEMORY, D3DERR_NOTAVAILABLE or D3DERR_INVALIDCALL with `reason`.
HRESULT PrepareTextureImage(const std::vector<std::uint8_t>& bytes, const TextureRequest& request,
                            DdsImage* image, D3DXIMAGE_INFO* info, std::string* reason);

// A texture file read and decoded as D3DXCreateTextureFromFileW reads it, for a device not known yet:
// scaled to the bounds of load_limits.h, with its full chain, so that the device's own bound is met
// when the texture is made by starting at a smaller level.
struct PreparedTexture
{
    HRESULT result = E_FAIL;
    std::string reason;    // why it failed
    DdsImage image;        // every level, in the format the texture takes
    D3DXIMAGE_INFO info{}; // the file's description, as far as it was read
};

// Reads and decodes the file at `path`; safe on any thread. Never throws.
PreparedTexture PrepareTextureFromFile(LPCWSTR path);

// The texture D3DXCreateTextureFromFileW(device, path) makes, made from `prepared`, the file at
// `path` as PrepareTextureFromFile read it: the same texture, or the same code and report.
HRESULT CreatePreparedTexture(LPDIRECT3DDEVICE9 device, LPCWSTR path, const PreparedTexture& prepared,
                              LPDIRECT3DTEXTURE9* texture);

} // namespace platform
