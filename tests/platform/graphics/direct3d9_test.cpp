// Tests of the Direct3D 9 object that device selection asks: one adapter with the HAL and REF
// device types, their capabilities, and the format checks that the program's acceptable callback
// makes (blending after the pixel shader on back-buffer formats used as textures).
#include "platform/graphics/direct3d9.h"

#include <gtest/gtest.h>

namespace
{

// Each test gets its own object from SetUp and gives back its one reference in TearDown, so a test
// must not release d3d itself.
struct Direct3D9Object : ::testing::Test
{
    void SetUp() override { d3d = platform::CreateDirect3D9(); }
    void TearDown() override
    {
        // A failed creation leaves d3d null, and the test then ends on its own assertion instead
        // of a call through a null pointer.
        if (d3d)
            d3d->Release();
    }
    IDirect3D9* d3d = nullptr;
};

TEST_F(Direct3D9Object, CapabilitiesNameTheirDeviceAndOfferShaderModelThree)
{
    ASSERT_NE(nullptr, d3d);
    EXPECT_EQ(1u, d3d->GetAdapterCount());
    // HAL and REF must both meet the same minimums, whichever of them device selection ends up
    // choosing.
    for (const D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF})
    {
        D3DCAPS9 caps{};
        // Fatal on failure, because the checks below read the structure that this call fills.
        ASSERT_EQ(D3D_OK, d3d->GetDeviceCaps(0, type, &caps));
        EXPECT_EQ(type, caps.DeviceType);
        EXPECT_EQ(0u, caps.AdapterOrdinal);
        // Versions compare as plain numbers because the major version sits in the byte above the
        // minor: pixel shader 1.1 is 0xFFFF0101, so 2.0 or 3.0 passes as greater.
        EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));
        EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
        EXPECT_NE(0u, caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
        EXPECT_GE(caps.MaxVertexBlendMatrices, 2u);
    }
    D3DCAPS9 caps{};
    // With one adapter, index 1 is the first one out of range. The software device type and a null
    // structure are refused with the same code.
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps));
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps));
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr));
}

TEST_F(Direct3D9Object, FormatChecksAnswerByUsageAndResourceType)
{
    struct FormatCase
    {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    // The same format can get different answers: D24S8 is accepted as a depth-stencil surface but
    // not as a plain texture.
    const FormatCase cases[] = {
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_VERTEXBUFFER, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(c.expected,
                  d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format));
        EXPECT_EQ(c.expected,
                  d3d->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, c.usage, c.type, c.format));
    }
    // An unsupported display format gives "not available", while the bad adapter index below gives
    // "invalid call".
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8));
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->CheckDeviceFormat(2, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                                         D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8));
    // The last argument asks for windowed mode. The back buffer may add alpha to the display
    // format, but it may not be a compressed format.
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE));
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_DXT1, FALSE));
}

} // namespace
