// This file contains the placeholder box: twelve edges of a cube of half-edge 0.55 (inside the unit
// sphere the normalised models fill) as a line list, and a flat grey effect that reads the shared
// matrices from the pool. The box uses the scene's vertex layout, so the current declaration fits.
#include "scene/placeholder_box.h"

#include "scene/chain_state.h"
#include "scene/shaded_mesh.h"

#include "platform/graphics/d3dx_effect.h"

#include <array>
#include <cstring>

namespace
{

// The position is a row vector multiplied from the left, so world applies first, then view, then
// projection; reversing the factors would need transposed matrices. Only location 0 is read, so
// the normal and texture coordinate of SceneVertex don't affect the picture.
constexpr char kPlaceholderEffect[] = R"(effect 1;
shared float4x4 g_mWorld;
shared float4x4 g_mView;
shared float4x4 g_mProj;

vertex vsPlaceholder <<<
    layout(location = 0) in vec3 inPosition;
    void main()
    {
        gl_Position = vec4(inPosition, 1.0) * g_mWorld * g_mView * g_mProj;
    }
>>>

fragment psPlaceholder <<<
    out vec4 colour;
    void main()
    {
        colour = vec4(0.62, 0.62, 0.62, 1.0);
    }
>>>

technique Placeholder {
    pass P0 { vertex = vsPlaceholder; fragment = psPlaceholder; cull = none; }
}
)";

constexpr float kHalfEdge = 0.55f;
constexpr UINT kEdgeCount = 12;

IDirect3DVertexBuffer9* g_pPlaceholderEdges = nullptr;
ID3DXEffect* g_pPlaceholderEffect = nullptr;

// Returns two vertices per edge, as a line list shares none between lines: 12 edges give 24
// vertices of 32 bytes, 768 in all.
std::array<SceneVertex, kEdgeCount * 2> BoxEdges()
{
    std::array<SceneVertex, kEdgeCount * 2> vertices{};
    std::size_t next = 0;
    // Bits 0, 1 and 2 choose the sign of x, y and z: corner 5 (binary 101) is (0.55, -0.55, 0.55).
    const auto corner = [](int bits)
    {
        SceneVertex v{};
        v.x = (bits & 1) ? kHalfEdge : -kHalfEdge;
        v.y = (bits & 2) ? kHalfEdge : -kHalfEdge;
        v.z = (bits & 4) ? kHalfEdge : -kHalfEdge;
        v.nz = -1.0f;
        return v;
    };
    // Corners whose bit patterns differ in exactly one bit share an edge.
    for (int from = 0; from < 8; ++from)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(from & bit))
            {
                vertices[next++] = corner(from);
                vertices[next++] = corner(from | bit);
            }
    return vertices;
}

} // namespace

// Both globals are overwritten without a release, so ReleasePlaceholderBox must come before a
// second call.
HRESULT CreatePlaceholderBox(IDirect3DDevice9* device)
{
    const std::array<SceneVertex, kEdgeCount* 2> edges = BoxEdges();
    HRESULT hr = device->CreateVertexBuffer(static_cast<UINT>(sizeof(edges)), 0, 0, D3DPOOL_MANAGED,
                                            &g_pPlaceholderEdges, nullptr);
    if (FAILED(hr))
        return hr;
    void* bytes = nullptr;
    hr = g_pPlaceholderEdges->Lock(0, 0, &bytes, 0);
    if (FAILED(hr))
        return hr;
    std::memcpy(bytes, edges.data(), sizeof(edges));
    hr = g_pPlaceholderEdges->Unlock();
    if (FAILED(hr))
        return hr;
    // The length leaves out the literal's terminating zero.
    hr = D3DXCreateEffect(device, kPlaceholderEffect, static_cast<UINT>(sizeof(kPlaceholderEffect) - 1),
                          nullptr, nullptr, g_dwFxFlags, g_pSharedPool, &g_pPlaceholderEffect, nullptr);
    if (FAILED(hr))
        return hr;
    D3DXHANDLE technique = nullptr;
    g_pPlaceholderEffect->FindNextValidTechnique(nullptr, &technique);
    return g_pPlaceholderEffect->SetTechnique(technique);
}

void DrawPlaceholderBox(IDirect3DDevice9* device)
{
    if (!g_pPlaceholderEdges || !g_pPlaceholderEffect)
        return;
    UINT passes = 0;
    // Begin comes before the stream is bound, so a failure here leaves the device's stream 0
    // untouched.
    if (FAILED(g_pPlaceholderEffect->Begin(&passes, 0)))
        return;
    device->SetStreamSource(0, g_pPlaceholderEdges, 0, sizeof(SceneVertex));
    for (UINT pass = 0; pass < passes; ++pass)
    {
        g_pPlaceholderEffect->BeginPass(pass);
        // The count is in lines, not vertices: 12 lines consume all 24 vertices.
        device->DrawPrimitive(D3DPT_LINELIST, 0, kEdgeCount);
        g_pPlaceholderEffect->EndPass();
    }
    g_pPlaceholderEffect->End();
    // Stream 0 is left empty, so whatever draws next must bind its own vertices.
    device->SetStreamSource(0, nullptr, 0, 0);
}

// Clearing the pointers makes a repeated call harmless and turns DrawPlaceholderBox into a no-op
// until the box is created again.
void ReleasePlaceholderBox()
{
    if (g_pPlaceholderEffect)
        g_pPlaceholderEffect->Release();
    g_pPlaceholderEffect = nullptr;
    if (g_pPlaceholderEdges)
        g_pPlaceholderEdges->Release();
    g_pPlaceholderEdges = nullptr;
}
