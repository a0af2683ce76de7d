// This file contains the texture loaders: 2D textures from BMP, PNG, JPG, TGA and DDS files (or
// such a file's bytes in memory), cube textures from DDS files, and the reading of an image file's
// description. Images beyond the texture bounds are scaled down to fit; an image's first row is the
// top of the picture (v = 0). Every header is checked against the file's size first: a short, corrupt
// or hostile file returns D3DXERR_INVALIDDATA and leaves the out-pointer null, never a crash or an
// unbounded allocation.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"

#define D3DX_DEFAULT (static_cast<UINT>(-1))
#define D3DX_DEFAULT_NONPOW2 (static_cast<UINT>(-2))
#define D3DX_FROM_FILE (static_cast<UINT>(-3))
#define D3DFMT_FROM_FILE (static_cast<D3DFORMAT>(0xFFFFFFFDu))

#define D3DX_FILTER_NONE (1u << 0)
#define D3DX_FILTER_POINT 2u
#define D3DX_FILTER_LINEAR 3u
#define D3DX_FILTER_TRIANGLE 4u
#define D3DX_FILTER_BOX 5u
#define D3DX_FILTER_MIRROR_U (1u << 16)
#define D3DX_FILTER_MIRROR_V (2u << 16)
#define D3DX_FILTER_MIRROR_W (4u << 16)
#define D3DX_FILTER_MIRROR (7u << 16)
#define D3DX_FILTER_DITHER (1u << 19)
#define D3DX_FILTER_SRGB (3u << 21)

enum D3DXIMAGE_FILEFORMAT : DWORD
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8
};

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Describes the image in pSrcFile without making a texture. D3DERR_NOTFOUND for a missing file,
// D3DXERR_INVALIDDATA for one that is not a readable image.
HRESULT D3DXGetImageInfoFromFileW(LPCWSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo);

// A managed 2D texture with a full mip chain (DDS files: the file's own chain).
HRESULT D3DXCreateTextureFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile,
                                   LPDIRECT3DTEXTURE9* ppTexture);

// Width and Height must be 0, D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE or the image's
// own size (images are not resized to a size asked for: D3DERR_INVALIDCALL otherwise). An image
// beyond the texel bound or the device's largest texture is scaled down to fit (a DDS file from the
// first level of its chain that fits, else halved by a box filter, DXT decompressed to A8R8G8B8
// first) and the debug output says so; pSrcInfo keeps the file's size. MipLevels 0 or
// D3DX_DEFAULT: a full chain; D3DX_FROM_FILE: the file's. Format D3DFMT_UNKNOWN or D3DFMT_FROM_FILE
// keeps the file's; A8R8G8B8 and X8R8G8B8 convert uncompressed images; others give
// D3DERR_NOTAVAILABLE.
// Filters are ignored (mips are box-filtered); a ColorKey (non-zero) turns matching texels
// transparent black. pSrcInfo (may be null) receives the file's description; pPalette is unused.
HRESULT D3DXCreateTextureFromFileExW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     LPDIRECT3DTEXTURE9* ppTexture);

// As D3DXCreateTextureFromFileExW with the image file's bytes in memory (an image held inside a
// model file): the same decoder, the same bounds, checked from the header before decoding; more
// bytes than an image file may have give E_OUTOFMEMORY. The bytes are only read during the call.
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture);

// As D3DXCreateTextureFromFileW with the image file's bytes in memory.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          LPDIRECT3DTEXTURE9* ppTexture);

// A managed cube texture from a DDS cube map holding all six faces, in the file's order
// +X, -X, +Y, -Y, +Z, -Z. D3DXERR_INVALIDDATA for any other file.
HRESULT D3DXCreateCubeTextureFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile,
                                       LPDIRECT3DCUBETEXTURE9* ppCubeTexture);
