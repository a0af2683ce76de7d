// This file contains the scene's device callbacks, and the preparation of their fonts' faces
// ahead of the device (PrepareDeviceResourcesAhead). OnDeviceCreated makes the shared effect pool,
// the vertex declaration, the white texture, the environment cube, the overlay font and the scene
// effect, then loads the chain; OnDeviceReset and OnDeviceLost rebuild and drop what lives in the
// device's default pool; OnDeviceDestroyed releases everything. The first failing creation step
// returns its code and leaves what was made for OnDeviceDestroyed.
#include "scene/device_resources.h"

#include "scene/view_panels.h"
#include "input/object_statics.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/overview_pictures.h"
#include "scene/media_lookup.h"
#include "scene/placeholder_box.h"

#include "platform/core/debug_output.h"
#include "platform/core/file_services.h"
#include "platform/core/program_data.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/framework_errors.h"
#include "platform/framework/resource_cache.h"
#include "platform/win32/win_user.h"
#include "platform/graphics/d3dx_texture.h"
#include "platform/ui/d3dx_font.h"
#include "platform/ui/dialogs.h"

#include <filesystem>
#include <optional>
#include <string>

namespace
{

// The overlay's font: the help, the statistics and the labels.
constexpr INT kOverlayFontHeight = 18;
constexpr UINT kOverlayFontWeight = FW_BOLD;
constexpr const WCHAR* kOverlayFontFace = u"Arial";

template <typename T> void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

HRESULT CreateWhiteTexture(IDirect3DDevice9* device)
{
    HRESULT hr = device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pWhiteTex, nullptr);
    if (FAILED(hr))
        return hr;
    D3DLOCKED_RECT locked{};
    hr = g_pWhiteTex->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    *static_cast<DWORD*>(locked.pBits) = 0xFFFFFFFFu;
    return g_pWhiteTex->UnlockRect(0);
}

// The scene effect's path: the executable's folder and the effect's name; an installed program
// keeps it with its other data instead. False when no path fits.
bool SceneEffectPath(WCHAR (&path)[MAX_PATH])
{
    WCHAR module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
    {
        *PathFindFileNameW(module) = 0;
        if (SUCCEEDED(StringCchPrintfW(path, MAX_PATH, u"%s%s", module, kSceneEffectFile)) &&
            PathFileExistsW(path))
            return true;
    }
    const std::optional<std::filesystem::path> installed =
        platform::FindProgramData(platform::WideToUtf8(kSceneEffectFile));
    const std::u16string fallback = installed ? platform::Utf8ToWide(installed->string()) : std::u16string();
    return !fallback.empty() && SUCCEEDED(StringCchCopyW(path, MAX_PATH, fallback.c_str()));
}

} // namespace

HRESULT CreateSceneDrawingObjects(IDirect3DDevice9* device, const std::u16string& cubePath)
{
    HRESULT hr = D3DXCreateEffectPool(&g_pSharedPool);
    if (FAILED(hr))
        return hr;

    hr = device->CreateVertexDeclaration(g_SceneVertexElements, &g_pMeshDecl);
    if (FAILED(hr))
        return hr;
    device->SetVertexDeclaration(g_pMeshDecl);

    hr = CreateWhiteTexture(device);
    if (FAILED(hr))
        return hr;

    if (cubePath.size() >= MAX_PATH)
        return D3DERR_NOTFOUND;
    // A missing cube is missing media, which the framework reports as such, not a failed callback.
    if (!PathFileExistsW(cubePath.c_str()))
    {
        OutputDebugStringW((u"Missing " + cubePath + u"\n").c_str());
        return DXUTERR_MEDIANOTFOUND;
    }
    hr = D3DXCreateCubeTextureFromFileW(device, cubePath.c_str(), &g_pLobbyCube);
    if (FAILED(hr))
    {
        OutputDebugStringW((u"Cannot read the cube map " + cubePath + u"\n").c_str());
        return hr;
    }

    WCHAR effectPath[MAX_PATH];
    if (!SceneEffectPath(effectPath))
        return D3DERR_NOTFOUND;
    hr = DXUTGetGlobalResourceCache().CreateEffectFromFile(device, effectPath, nullptr, nullptr, g_dwFxFlags,
                                                           g_pSharedPool, &g_pSceneEffect, nullptr);
    if (FAILED(hr))
        return hr;
    return CreatePlaceholderBox(device);
}

void ReleaseSceneDrawingObjects()
{
    ReleasePlaceholderBox();
    ReleaseAndClear(g_pSceneEffect);
    ReleaseAndClear(g_pWhiteTex);
    ReleaseAndClear(g_pSharedPool);
    ReleaseAndClear(g_pMeshDecl);
    ReleaseAndClear(g_pLobbyCube);
}

void PrepareDeviceResourcesAhead()
{
    platform::PrepareFontFacesAhead(
        {platform::MakeFontDesc(kOverlayFontHeight, 0, kOverlayFontWeight, 0, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                kOverlayFontFace),
         platform::DialogFontDesc()});
}

HRESULT OnDeviceCreated(IDirect3DDevice9* pd3dDevice, const D3DSURFACE_DESC*, void*)
{
    CDXUTResourceCache& cache = DXUTGetGlobalResourceCache();
    HRESULT hr = cache.OnCreateDevice(pd3dDevice);
    if (FAILED(hr))
        return hr;
    hr = g_PanelResources.OnD3D9CreateDevice(pd3dDevice);
    if (FAILED(hr))
        return hr;

    hr = CreateSceneDrawingObjects(pd3dDevice, ProgramDocumentFolder() + u"/Lobby/lobbycube.dds");
    if (FAILED(hr))
        return hr;

    hr = cache.CreateFont(pd3dDevice, kOverlayFontHeight, 0, kOverlayFontWeight, 0, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kOverlayFontFace,
                          &g_pOverlayFont);
    if (FAILED(hr))
        return hr;

    LoadChain(pd3dDevice);
    UpdateObjectStatics();
    D3DXMatrixIdentity(&g_mSpin);
    return S_OK;
}

HRESULT OnDeviceReset(IDirect3DDevice9* pd3dDevice, const D3DSURFACE_DESC* pBackBufferSurfaceDesc, void*)
{
    HRESULT hr = DXUTGetGlobalResourceCache().OnResetDevice(pd3dDevice);
    if (FAILED(hr))
        return hr;
    hr = g_PanelResources.OnD3D9ResetDevice();
    if (FAILED(hr))
        return hr;
    if (g_pOverlayFont && FAILED(hr = g_pOverlayFont->OnResetDevice()))
        return hr;
    if (g_pSceneEffect && FAILED(hr = g_pSceneEffect->OnResetDevice()))
        return hr;
    hr = D3DXCreateSprite(pd3dDevice, &g_pOverlaySprite);
    if (FAILED(hr))
        return hr;

    const int width = pBackBufferSurfaceDesc ? static_cast<int>(pBackBufferSurfaceDesc->Width) : 0;
    const int height = pBackBufferSurfaceDesc ? static_cast<int>(pBackBufferSurfaceDesc->Height) : 0;
    // A zero-height back buffer (a minimised window) keeps a usable projection.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    g_ViewCamera.SetProjParams(D3DX_PI / 4, aspect, 0.1f, 1000.0f);
    for (auto& [ref, arcball] : g_ObjectArcBalls)
        arcball.SetViewport(width, height, 0.9f);

    g_TopPanel.SetLocation(width - 170, 0);
    g_TopPanel.SetSize(170, 170);
    g_InfoPanel.SetLocation((width - 170) / 2, height - 120);
    g_InfoPanel.SetSize(170, 120);
    return S_OK;
}

void OnDeviceLost(void*)
{
    DXUTGetGlobalResourceCache().OnLostDevice();
    g_PanelResources.OnD3D9LostDevice();
    if (g_pOverlayFont)
        g_pOverlayFont->OnLostDevice();
    if (g_pSceneEffect)
        g_pSceneEffect->OnLostDevice();
    ReleaseAndClear(g_pOverlaySprite);
}

void OnDeviceDestroyed(void*)
{
    g_PanelResources.OnD3D9DestroyDevice();
    DXUTGetGlobalResourceCache().OnDestroyDevice();
    // The meshes hold references to the effects and textures below: release them first. Models
    // still arriving would have no device to go to.
    StopChainLoad();
    ReleaseOverviewPictures();
    g_ChainMeshes.clear();
    g_ChainNormalizers.clear();
    g_nMeshes = 0;
    ReleaseSceneDrawingObjects();
    ReleaseAndClear(g_pOverlayFont);
}
