// This file contains the Direct3D 9 object over the GL platform: one adapter, the HAL and REF
// device types with the capabilities every GL 3.3 core device offers, and the table of formats and
// the usages they support. It holds no GL state and queries nothing, so its answers are the same
// before and after a device exists.
#include "platform/graphics/direct3d9.h"

#include <array>
#include <new>

namespace platform
{
namespace
{

// What each format supports as a texture (2D or cube) or surface.
struct FormatSupport
{
    D3DFORMAT format;
    DWORD textureUsages; // creation usages and query bits for D3DRTYPE_TEXTURE and D3DRTYPE_CUBETEXTURE
    DWORD surfaceUsages; // for D3DRTYPE_SURFACE
};

constexpr DWORD kColourTarget = D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP |
                                D3DUSAGE_QUERY_FILTER | D3DUSAGE_QUERY_WRAPANDMIP | D3DUSAGE_QUERY_SRGBREAD |
                                D3DUSAGE_QUERY_SRGBWRITE | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING |
                                D3DUSAGE_QUERY_VERTEXTEXTURE;
constexpr DWORD kCompressed =
    D3DUSAGE_DYNAMIC | D3DUSAGE_QUERY_FILTER | D3DUSAGE_QUERY_WRAPANDMIP | D3DUSAGE_QUERY_SRGBREAD;

constexpr std::array kFormats = {
    FormatSupport{D3DFMT_A8R8G8B8, kColourTarget, D3DUSAGE_RENDERTARGET},
    FormatSupport{D3DFMT_X8R8G8B8, kColourTarget, D3DUSAGE_RENDERTARGET},
    FormatSupport{D3DFMT_DXT1, kCompressed, 0},
    FormatSupport{D3DFMT_DXT3, kCompressed, 0},
    FormatSupport{D3DFMT_DXT5, kCompressed, 0},
    FormatSupport{D3DFMT_D24S8, 0, D3DUSAGE_DEPTHSTENCIL},
    FormatSupport{D3DFMT_D24X8, 0, D3DUSAGE_DEPTHSTENCIL},
    FormatSupport{D3DFMT_D16, 0, D3DUSAGE_DEPTHSTENCIL},
};

bool Exists(UINT adapter, D3DDEVTYPE type)
{
    return adapter == D3DADAPTER_DEFAULT && (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF);
}

bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

class Direct3D9 final : public Counted<IDirect3D9>
{
public:
    UINT GetAdapterCount() override { return 1; }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (!caps || !Exists(adapter, type))
            return D3DERR_INVALIDCALL;
        *caps = D3DCAPS9{};
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
        caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps->MaxTextureWidth = 8192;
        caps->MaxTextureHeight = 8192;
        caps->MaxVertexBlendMatrices = 4;
        caps->MaxPrimitiveCount = 0x7fffffff / 3;
        caps->MaxVertexIndex = 0xffffffff;
        caps->MaxStreams = 16;
        caps->MaxStreamStride = 255;
        caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
        caps->MaxVertexShaderConst = 256;
        caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
        caps->NumSimultaneousRTs = 1;
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat, BOOL) override
    {
        if (!Exists(adapter, type))
            return D3DERR_INVALIDCALL;
        return adapterFormat == D3DFMT_X8R8G8B8 && IsBackBufferFormat(backBufferFormat) ? D3D_OK
                                                                                        : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        if (!Exists(adapter, type))
            return D3DERR_INVALIDCALL;
        if (adapterFormat != D3DFMT_X8R8G8B8)
            return D3DERR_NOTAVAILABLE;
        for (const FormatSupport& support : kFormats)
        {
            if (support.format != checkFormat)
                continue;
            DWORD supported = 0;
            if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_CUBETEXTURE)
                supported = support.textureUsages;
            else if (resourceType == D3DRTYPE_SURFACE)
                supported = support.surfaceUsages;
            // A format with no usages for the resource type cannot be made as one.
            return supported != 0 && (usage & ~supported) == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        return D3DERR_NOTAVAILABLE;
    }
};

} // namespace

IDirect3D9* CreateDirect3D9()
{
    return new (std::nothrow) Direct3D9();
}

} // namespace platform
