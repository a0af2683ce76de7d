// This file contains the cached picture's quad: two triangles over the clip square in the scene's
// vertex layout (its declaration is the current one), and an effect that samples the picture with its own
// opaque colours, as the picture was drawn lit already.
#include "scene/cached_picture.h"

#include "scene/chain_state.h"
#include "scene/frame_callbacks.h"
#include "scene/shaded_mesh.h"

#include "platform/graphics/d3dx_effect.h"

#include <array>
#include <cstring>

namespace
{

// The vertex shader passes positions through without any matrix, so the quad must already be in
// clip coordinates. Alpha is written as 1.0 whatever the picture holds, and culling is off, so the
// winding of the triangles does not matter.
constexpr char kPictureEffect[] = R"(effect 1;
texture2D g_txPicture { filter = linear; address = clamp; }

vertex vsPicture <<<
    layout(location = 0) in vec3 inPosition;
    layout(location = 2) in vec2 inTexCoord;
    out vec2 texCoord;
    void main()
    {
        texCoord = inTexCoord;
        gl_Position = vec4(inPosition, 1.0);
    }
>>>

fragment psPicture <<<
    in vec2 texCoord;
    out vec4 colour;
    void main()
    {
        colour = vec4(texture(g_txPicture, texCoord).rgb, 1.0);
    }
>>>

technique Picture {
    pass P0 { vertex = vsPicture; fragment = psPicture; cull = none; }
}
)";

constexpr UINT kTriangles = 2;

// Between draws both pointers are set or both are null: a creation that fails halfway is released
// as a whole.
IDirect3DVertexBuffer9* g_pPictureQuad = nullptr;
ID3DXEffect* g_pPictureEffect = nullptr;

// The corners with v = 0 at the picture's top row.
std::array<SceneVertex, kTriangles * 3> QuadVertices()
{
    const auto corner = [](float x, float y)
    {
        SceneVertex v{};
        v.x = x;
        v.y = y;
        v.nz = -1.0f;
        // Maps clip coordinates from -1..1 to 0..1 and flips y: the corner (-1, 1) gets (0, 0) and
        // (1, -1) gets (1, 1).
        v.u = (x + 1.0f) / 2.0f;
        v.v = (1.0f - y) / 2.0f;
        return v;
    };
    // Without an index buffer, the two corners on the shared diagonal, (-1, -1) and (1, 1), are
    // listed twice.
    return {corner(-1, -1), corner(-1, 1), corner(1, 1), corner(-1, -1), corner(1, 1), corner(1, -1)};
}

// Returns at the first failing step and leaves what was made so far in the globals, so the caller
// must release it.
HRESULT CreatePictureQuad(IDirect3DDevice9* device)
{
    const std::array<SceneVertex, kTriangles* 3> vertices = QuadVertices();
    HRESULT hr = device->CreateVertexBuffer(static_cast<UINT>(sizeof(vertices)), 0, 0, D3DPOOL_MANAGED,
                                            &g_pPictureQuad, nullptr);
    if (FAILED(hr))
        return hr;
    void* bytes = nullptr;
    hr = g_pPictureQuad->Lock(0, 0, &bytes, 0);
    if (FAILED(hr))
        return hr;
    std::memcpy(bytes, vertices.data(), sizeof(vertices));
    hr = g_pPictureQuad->Unlock();
    if (FAILED(hr))
        return hr;
    // The size leaves out the literal's terminating zero.
    hr = D3DXCreateEffect(device, kPictureEffect, static_cast<UINT>(sizeof(kPictureEffect) - 1), nullptr,
                          nullptr, g_dwFxFlags, nullptr, &g_pPictureEffect, nullptr);
    if (FAILED(hr))
        return hr;
    D3DXHANDLE technique = nullptr;
    g_pPictureEffect->FindNextValidTechnique(nullptr, &technique);
    return g_pPictureEffect->SetTechnique(technique);
}

} // namespace

HRESULT DrawCachedPicture(IDirect3DDevice9* device, IDirect3DTexture9* picture, const D3DVIEWPORT9& cell)
{
    // Set before Clear, which with no rectangles given clears the whole current viewport: only
    // this cell is wiped.
    device->SetViewport(&cell);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSceneClearColor, 1.0f, 0);
    if ((!g_pPictureQuad || !g_pPictureEffect) && FAILED(CreatePictureQuad(device)))
    {
        ReleaseCachedPictureQuad();
        return E_FAIL;
    }
    if (FAILED(device->BeginScene()))
        return E_FAIL;
    UINT passes = 0;
    // Set before Begin and the passes, so no CommitChanges is needed inside a pass.
    g_pPictureEffect->SetTexture("g_txPicture", picture);
    if (SUCCEEDED(g_pPictureEffect->Begin(&passes, 0)))
    {
        device->SetStreamSource(0, g_pPictureQuad, 0, sizeof(SceneVertex));
        for (UINT pass = 0; pass < passes; ++pass)
        {
            g_pPictureEffect->BeginPass(pass);
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kTriangles);
            g_pPictureEffect->EndPass();
        }
        g_pPictureEffect->End();
        // A bound stream holds a reference to its buffer; unbinding lets the quad go when it is
        // released.
        device->SetStreamSource(0, nullptr, 0, 0);
    }
    device->EndScene();
    return S_OK;
}

// Accepts a half-made pair and repeated calls, as each pointer is tested and then cleared; the
// next draw makes both again.
void ReleaseCachedPictureQuad()
{
    if (g_pPictureEffect)
        g_pPictureEffect->Release();
    g_pPictureEffect = nullptr;
    if (g_pPictureQuad)
        g_pPictureQuad->Release();
    g_pPictureQuad = nullptr;
}
