// This file contains the framework's resource cache: effects, textures and fonts made once per key
// and handed out again to every later request for the same key, each request adding a reference
// for its caller. Effects are matched by file name and creation flags, textures by file name and
// load options, fonts by their whole description; names compare case-sensitively. The cache holds
// one reference to everything it made until the device is destroyed. A failed creation caches
// nothing and leaves the out-pointer null.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/d3dx_texture.h"
#include "platform/graphics/texture_image.h"
#include "platform/ui/d3dx_font.h"

#include <string>
#include <vector>

class CDXUTResourceCache
{
public:
    CDXUTResourceCache() = default;
    ~CDXUTResourceCache();
    CDXUTResourceCache(const CDXUTResourceCache&) = delete;
    CDXUTResourceCache& operator=(const CDXUTResourceCache&) = delete;

    // A managed texture with a full mip chain, as D3DXCreateTextureFromFileW makes it.
    HRESULT CreateTextureFromFile(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile, LPDIRECT3DTEXTURE9* texture);
    // As D3DXCreateTextureFromFileExW; all options are part of the key. srcInfo, when given, is filled
    // from the file also when the texture comes from the cache.
    HRESULT CreateTextureFromFileEx(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile, UINT width, UINT height,
                                    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                    DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                    PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture);
    // As CreateTextureFromFile, with the file already read and decoded (platform::PrepareTextureFromFile
    // on any thread); `prepared` is used only when the cache does not hold the texture yet.
    HRESULT CreateTextureFromPrepared(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile,
                                      const platform::PreparedTexture& prepared, LPDIRECT3DTEXTURE9* texture);
    // The files whose textures CreateTextureFromFile hands out from the cache, so that no other thread
    // needs to read them again.
    std::vector<std::u16string> CachedTextureFiles() const;
    // As D3DXCreateCubeTextureFromFileW.
    HRESULT CreateCubeTextureFromFile(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile,
                                      LPDIRECT3DCUBETEXTURE9* texture);
    // As D3DXCreateFontW / D3DXCreateFontIndirectW.
    HRESULT CreateFont(LPDIRECT3DDEVICE9 device, INT height, UINT width, UINT weight, UINT mipLevels,
                       BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                       LPCWSTR faceName, LPD3DXFONT* font);
    HRESULT CreateFontIndirect(LPDIRECT3DDEVICE9 device, const D3DXFONT_DESCW* desc, LPD3DXFONT* font);
    // As D3DXCreateEffectFromFileW; the key is the file name and the flags (the defines and pool of
    // the first request make the effect). *errors, when asked for, is null for a cached effect.
    HRESULT CreateEffectFromFile(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                 LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool,
                                 LPD3DXEFFECT* effect, LPD3DXBUFFER* errors);

    // The device exists. S_OK.
    HRESULT OnCreateDevice(IDirect3DDevice9* device);
    // Resets every effect and font; the first failure's code.
    HRESULT OnResetDevice(IDirect3DDevice9* device);
    // Tells every effect and font the device is lost and releases the default-pool textures. S_OK.
    HRESULT OnLostDevice();
    // Releases everything the cache made. S_OK.
    HRESULT OnDestroyDevice();

    // How many objects the cache holds (effects, textures and fonts).
    std::size_t CountCachedObjects() const;

private:
    struct TextureEntry
    {
        std::u16string file;
        UINT width, height, mipLevels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        DWORD filter, mipFilter;
        D3DCOLOR colorKey;
        bool cube;
        IDirect3DBaseTexture9* texture;
    };
    // The key of a 2D texture with the options CreateTextureFromFile uses.
    static TextureEntry FileTextureKey(LPCWSTR srcFile);
    // Whether two entries were made with the same options, whatever their files.
    static bool SameOptions(const TextureEntry& a, const TextureEntry& b);
    // Hands out the texture cached under `key` with a reference for the caller; false when none is.
    bool HandOutCached(const TextureEntry& key, LPDIRECT3DTEXTURE9* texture) const;
    // Caches `made` under `key` and hands it out.
    void Keep(TextureEntry key, IDirect3DTexture9* made, LPDIRECT3DTEXTURE9* texture);
    struct EffectEntry
    {
        std::u16string file;
        DWORD flags;
        ID3DXEffect* effect;
    };
    struct FontEntry
    {
        D3DXFONT_DESCW desc;
        ID3DXFont* font;
    };

    IDirect3DDevice9* device_ = nullptr;
    std::vector<TextureEntry> textures_;
    std::vector<EffectEntry> effects_;
    std::vector<FontEntry> fonts_;
};

// The one cache of the process.
CDXUTResourceCache& DXUTGetGlobalResourceCache();
