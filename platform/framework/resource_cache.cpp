// This file contains the resource cache declared in resource_cache.h: three lists of entries, each
// holding the cache's own reference, searched by key on every request. The lists are short (one
// entry per distinct file or font of the loaded chain), so a linear search is all they need.
#include "platform/framework/resource_cache.h"

#include <algorithm>

namespace
{

// Shares Direct3D 9 textures, effects and fonts between callers, so a repeated request gets the
// object made the first time. A request is compared with the stored entries; on a miss the object
// is created, stored, and given a second reference for the caller, who releases only that one.
// Plain and cube textures live in one list, told apart by a flag that is part of the comparison.
// The device callbacks then drive the stored objects: OnLostDevice before a device reset,
// OnResetDevice after it, and OnDestroyDevice to give up the cache's references.
bool SameFace(const WCHAR* a, const WCHAR* b)
{
    for (UINT i = 0; i < LF_FACESIZE; ++i)
    {
        // Comparing before testing for the end means that a zero found below ends both names:
        // "Arial" and "Arial Black" already differ at index 5, zero against space. Characters
        // after the terminator are not compared, so leftovers in the fixed array cannot separate
        // equal names.
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    // Reached only when all LF_FACESIZE characters match without a terminator; the bound keeps the
    // loop inside the arrays.
    return true;
}

bool SameFont(const D3DXFONT_DESCW& a, const D3DXFONT_DESCW& b)
{
    // Italic is a BOOL, where any nonzero value means true, so 1 and 2 have to count as the same
    // font; the other numbers must match exactly.
    return a.Height == b.Height && a.Width == b.Width && a.Weight == b.Weight && a.MipLevels == b.MipLevels &&
           (a.Italic != FALSE) == (b.Italic != FALSE) && a.CharSet == b.CharSet &&
           a.OutputPrecision == b.OutputPrecision && a.Quality == b.Quality &&
           a.PitchAndFamily == b.PitchAndFamily && SameFace(a.FaceName, b.FaceName);
}

} // namespace

// After an earlier OnDestroyDevice the lists are empty, so this second call releases nothing
// twice.
CDXUTResourceCache::~CDXUTResourceCache()
{
    OnDestroyDevice();
}

HRESULT CDXUTResourceCache::CreateTextureFromFile(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile,
                                                  LPDIRECT3DTEXTURE9* texture)
{
    // The substitute for a null name serves only to build the key, which needs a string. The
    // original pointer is passed on, so a null name is still answered with E_POINTER by
    // CreateTextureFromFileEx.
    const TextureEntry key = FileTextureKey(srcFile ? srcFile : u"");
    return CreateTextureFromFileEx(device, srcFile, key.width, key.height, key.mipLevels, key.usage,
                                   key.format, key.pool, key.filter, key.mipFilter, key.colorKey, nullptr,
                                   nullptr, texture);
}

HRESULT CDXUTResourceCache::CreateTextureFromFileEx(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile, UINT width,
                                                    UINT height, UINT mipLevels, DWORD usage,
                                                    D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                    DWORD mipFilter, D3DCOLOR colorKey,
                                                    D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                    LPDIRECT3DTEXTURE9* texture)
{
    if (!texture)
        return E_POINTER;
    *texture = nullptr;
    if (!device || !srcFile)
        return E_POINTER;
    // The key holds the options as requested, not the size or format the loaded texture ended up
    // with. A request with D3DX_DEFAULT and one with width 256 are therefore two entries, even for
    // a file that is 256 pixels wide.
    const TextureEntry key{.file = srcFile,
                           .width = width,
                           .height = height,
                           .mipLevels = mipLevels,
                           .usage = usage,
                           .format = format,
                           .pool = pool,
                           .filter = filter,
                           .mipFilter = mipFilter,
                           .colorKey = colorKey,
                           .cube = false,
                           .texture = nullptr};
    if (HandOutCached(key, texture))
    {
        // A hit skips the loader that would have filled srcInfo, so the image header is read from
        // the file separately. The outcome of that read does not affect the result, as the texture
        // itself is already there.
        if (srcInfo)
            D3DXGetImageInfoFromFileW(srcFile, srcInfo);
        return S_OK;
    }
    IDirect3DTexture9* made = nullptr;
    const HRESULT hr =
        D3DXCreateTextureFromFileExW(device, srcFile, width, height, mipLevels, usage, format, pool, filter,
                                     mipFilter, colorKey, srcInfo, palette, &made);
    if (FAILED(hr))
        return hr;
    Keep(key, made, texture);
    return S_OK;
}

// Uses the same key as CreateTextureFromFile, so the two share entries: a texture made here
// answers later plain requests for the file, and on a hit `prepared` is not looked at.
HRESULT CDXUTResourceCache::CreateTextureFromPrepared(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile,
                                                      const platform::PreparedTexture& prepared,
                                                      LPDIRECT3DTEXTURE9* texture)
{
    if (!texture)
        return E_POINTER;
    *texture = nullptr;
    if (!device || !srcFile)
        return E_POINTER;
    const TextureEntry key = FileTextureKey(srcFile);
    if (HandOutCached(key, texture))
        return S_OK;
    IDirect3DTexture9* made = nullptr;
    if (const HRESULT hr = platform::CreatePreparedTexture(device, srcFile, prepared, &made); FAILED(hr))
        return hr;
    Keep(key, made, texture);
    return S_OK;
}

std::vector<std::u16string> CDXUTResourceCache::CachedTextureFiles() const
{
    // SameOptions ignores the file name, so the name given here has no influence. Cube textures,
    // and textures requested with other options than the plain ones, are left out of the answer.
    const TextureEntry plain = FileTextureKey(u"");
    std::vector<std::u16string> files;
    for (const TextureEntry& entry : textures_)
        if (SameOptions(entry, plain))
            files.push_back(entry.file);
    return files;
}

CDXUTResourceCache::TextureEntry CDXUTResourceCache::FileTextureKey(LPCWSTR srcFile)
{
    return TextureEntry{.file = srcFile,
                        .width = D3DX_DEFAULT,
                        .height = D3DX_DEFAULT,
                        .mipLevels = D3DX_DEFAULT,
                        .usage = 0,
                        .format = D3DFMT_UNKNOWN,
                        .pool = D3DPOOL_MANAGED,
                        .filter = D3DX_DEFAULT,
                        .mipFilter = D3DX_DEFAULT,
                        .colorKey = 0,
                        .cube = false,
                        .texture = nullptr};
}

// Leaves out the file name on purpose: HandOutCached compares it separately, and
// CachedTextureFiles needs entries of every name.
bool CDXUTResourceCache::SameOptions(const TextureEntry& a, const TextureEntry& b)
{
    return a.cube == b.cube && a.width == b.width && a.height == b.height && a.mipLevels == b.mipLevels &&
           a.usage == b.usage && a.format == b.format && a.pool == b.pool && a.filter == b.filter &&
           a.mipFilter == b.mipFilter && a.colorKey == b.colorKey;
}

bool CDXUTResourceCache::HandOutCached(const TextureEntry& key, LPDIRECT3DTEXTURE9* texture) const
{
    for (const TextureEntry& entry : textures_)
        if (entry.file == key.file && SameOptions(entry, key))
        {
            // The caller's own reference; without it the caller's Release would use up the one the
            // cache holds. The cast down to a 2D texture holds because the callers' keys have
            // `cube` false and SameOptions compares that flag.
            entry.texture->AddRef();
            *texture = static_cast<IDirect3DTexture9*>(entry.texture);
            return true;
        }
    return false;
}

// Takes over the creation reference of `made`, so the caller must not release it. The count goes
// from 1 (the cache's) to 2 (plus the caller's) and drops back to 1 when the caller is done.
void CDXUTResourceCache::Keep(TextureEntry key, IDirect3DTexture9* made, LPDIRECT3DTEXTURE9* texture)
{
    key.texture = made;
    textures_.push_back(std::move(key));
    made->AddRef();
    *texture = made;
}

HRESULT CDXUTResourceCache::CreateCubeTextureFromFile(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile,
                                                      LPDIRECT3DCUBETEXTURE9* texture)
{
    if (!texture)
        return E_POINTER;
    *texture = nullptr;
    if (!device || !srcFile)
        return E_POINTER;
    for (const TextureEntry& entry : textures_)
    {
        // The `cube` test keeps a 2D texture of the same file from being cast to a cube texture.
        // No options are compared, since this request takes none.
        if (entry.cube && entry.file == srcFile)
        {
            entry.texture->AddRef();
            *texture = static_cast<IDirect3DCubeTexture9*>(entry.texture);
            return S_OK;
        }
    }
    IDirect3DCubeTexture9* made = nullptr;
    const HRESULT hr = D3DXCreateCubeTextureFromFileW(device, srcFile, &made);
    if (FAILED(hr))
        return hr;
    // Values are given by position and must follow the field order of TextureEntry. The managed
    // pool recorded here is what makes OnLostDevice keep the entry.
    textures_.push_back(TextureEntry{srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                     D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, true, made});
    made->AddRef();
    *texture = made;
    return S_OK;
}

HRESULT CDXUTResourceCache::CreateFont(LPDIRECT3DDEVICE9 device, INT height, UINT width, UINT weight,
                                       UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                                       DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName,
                                       LPD3DXFONT* font)
{
    // Packing the arguments into a description lets both ways of asking for a font find the same
    // entries.
    const D3DXFONT_DESCW desc = platform::MakeFontDesc(height, width, weight, mipLevels, italic, charSet,
                                                       outputPrecision, quality, pitchAndFamily, faceName);
    return CreateFontIndirect(device, &desc, font);
}

HRESULT CDXUTResourceCache::CreateFontIndirect(LPDIRECT3DDEVICE9 device, const D3DXFONT_DESCW* desc,
                                               LPD3DXFONT* font)
{
    if (!font || !desc)
        return E_POINTER;
    *font = nullptr;
    for (const FontEntry& entry : fonts_)
    {
        if (SameFont(entry.desc, *desc))
        {
            entry.font->AddRef();
            *font = entry.font;
            return S_OK;
        }
    }
    ID3DXFont* made = nullptr;
    const HRESULT hr = D3DXCreateFontIndirectW(device, desc, &made);
    if (FAILED(hr))
        return hr;
    fonts_.push_back(FontEntry{*desc, made});
    made->AddRef();
    *font = made;
    return S_OK;
}

HRESULT CDXUTResourceCache::CreateEffectFromFile(LPDIRECT3DDEVICE9 device, LPCWSTR srcFile,
                                                 const D3DXMACRO* defines, LPD3DXINCLUDE include, DWORD flags,
                                                 LPD3DXEFFECTPOOL pool, LPD3DXEFFECT* effect,
                                                 LPD3DXBUFFER* errors)
{
    // Cleared ahead of the other checks, so `errors` is null on an early return and on a hit, and
    // holds a buffer only if the compiler supplies one.
    if (errors)
        *errors = nullptr;
    if (!effect)
        return E_POINTER;
    *effect = nullptr;
    if (!device || !srcFile)
        return E_POINTER;
    for (const EffectEntry& entry : effects_)
    {
        if (entry.file == srcFile && entry.flags == flags)
        {
            entry.effect->AddRef();
            *effect = entry.effect;
            return S_OK;
        }
    }
    ID3DXEffect* made = nullptr;
    const HRESULT hr =
        D3DXCreateEffectFromFileW(device, srcFile, defines, include, flags, pool, &made, errors);
    if (FAILED(hr))
        return hr;
    effects_.push_back(EffectEntry{srcFile, flags, made});
    made->AddRef();
    *effect = made;
    return S_OK;
}

// Stores the bare pointer without taking a reference, so the cache does not keep the device alive.
HRESULT CDXUTResourceCache::OnCreateDevice(IDirect3DDevice9* device)
{
    device_ = device;
    return S_OK;
}

HRESULT CDXUTResourceCache::OnResetDevice(IDirect3DDevice9* device)
{
    device_ = device;
    HRESULT result = S_OK;
    for (const EffectEntry& entry : effects_)
    {
        const HRESULT hr = entry.effect->OnResetDevice();
        // Keeps the first failure but goes on, so one failing object does not leave the rest in
        // the lost state. If the second of three effects fails, the third and the fonts are still
        // reset and the second's code is returned.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    for (const FontEntry& entry : fonts_)
    {
        const HRESULT hr = entry.font->OnResetDevice();
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

// Has to run before the device is reset: Direct3D 9 refuses a reset while default-pool resources
// exist, and effects and fonts may hold such resources internally.
HRESULT CDXUTResourceCache::OnLostDevice()
{
    for (const EffectEntry& entry : effects_)
        entry.effect->OnLostDevice();
    for (const FontEntry& entry : fonts_)
        entry.font->OnLostDevice();
    // Default-pool textures do not survive a reset; the next request makes them again.
    std::erase_if(textures_,
                  [](const TextureEntry& entry)
                  {
                      if (entry.pool != D3DPOOL_DEFAULT)
                          return false;
                      // Gives up only the cache's reference; a caller still holding the texture
                      // must release its own before the reset can succeed. The predicate runs once
                      // per entry, so nothing is released twice.
                      entry.texture->Release();
                      return true;
                  });
    return S_OK;
}

HRESULT CDXUTResourceCache::OnDestroyDevice()
{
    for (const EffectEntry& entry : effects_)
        entry.effect->Release();
    for (const TextureEntry& entry : textures_)
        entry.texture->Release();
    for (const FontEntry& entry : fonts_)
        entry.font->Release();
    // The entries now hold pointers the cache no longer owns, so the lists must be emptied before
    // another request or another call of this method.
    effects_.clear();
    textures_.clear();
    fonts_.clear();
    device_ = nullptr;
    return S_OK;
}

// Counts entries, not references: a texture held by five callers counts once.
std::size_t CDXUTResourceCache::CountCachedObjects() const
{
    return effects_.size() + textures_.size() + fonts_.size();
}

CDXUTResourceCache& DXUTGetGlobalResourceCache()
{
    // Never destroyed: the framework releases the last device (and with it the program's
    // device-destroyed callback reaches the cache) after the program's entry function has returned,
    // possibly after function-level statics are gone.
    static CDXUTResourceCache* cache = new CDXUTResourceCache;
    // As the destructor never runs for this instance, its references are given up through
    // OnDestroyDevice alone.
    return *cache;
}
