// This file contains what the rest of platform/ needs of the device beyond its interface: making a
// device over the GL context that is current, buffers filled at creation, its back-buffer
// description and pixels, the tally of its live objects (for objects made elsewhere in platform/ and for the
// exit-time leak check), the vertex attribute locations that declarations feed, and the drawing of
// indexed triangle ranges for meshes. A failed creation returns its code and leaves the out-pointer
// null; nothing else here can fail apart from the draw, which returns the device's code.
#pragma once

#include "platform/graphics/d3d9.h"
#include "platform/graphics/unknown.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

// Vertex attribute locations, by declaration usage and usage index. GLSL vertex stages read
// `layout(location = N) in ...` with these N; usages not listed are not fed.
constexpr unsigned kAttribPosition = 0;      // POSITION 0
constexpr unsigned kAttribNormal = 1;        // NORMAL 0
constexpr unsigned kAttribTexCoord0 = 2;     // TEXCOORD 0
constexpr unsigned kAttribColor0 = 3;        // COLOR 0
constexpr unsigned kAttribTexCoord1 = 4;     // TEXCOORD 1 .. 7 -> 4 .. 10
constexpr unsigned kAttribTangent = 11;      // TANGENT 0
constexpr unsigned kAttribBinormal = 12;     // BINORMAL 0
constexpr unsigned kAttribBlendWeight = 13;  // BLENDWEIGHT 0
constexpr unsigned kAttribBlendIndices = 14; // BLENDINDICES 0
constexpr unsigned kAttribColor1 = 15;       // COLOR 1

// The location a declaration element feeds, or -1 when it feeds none.
int AttributeLocation(BYTE usage, BYTE usageIndex);

// Makes a device over the current GL context (3.3 core or later, made by the caller). The
// back-buffer size of params becomes the viewport. Results: S_OK; E_POINTER without out;
// D3DERR_NOTAVAILABLE when no context is current or it is older than 3.3.
HRESULT CreateDeviceOnCurrentContext(const D3DPRESENT_PARAMETERS& params, IDirect3DDevice9** out);

// The capabilities a device over the current GL context reports (hardware transform and lighting,
// vertex and pixel shader 3.0, the context's texture size limit), for choosing settings before a
// device exists. D3DERR_NOTAVAILABLE when no GL 3.3 context is current; E_POINTER without caps.
HRESULT GetCurrentContextCaps(D3DCAPS9* caps);

// A vertex buffer holding `bytes` from the start, as CreateVertexBuffer of their size and one
// write of them all leave it, made without a zero-filled copy and a second upload: the bytes become
// the buffer's own copy. CreateVertexBuffer's codes; D3DERR_INVALIDCALL without bytes or out, or for
// a device this layer did not make.
HRESULT CreateFilledVertexBuffer(IDirect3DDevice9* device, std::vector<std::uint8_t> bytes, DWORD usage,
                                 DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out);
// The same for an index buffer of 16- or 32-bit indices.
HRESULT CreateFilledIndexBuffer(IDirect3DDevice9* device, std::vector<std::uint8_t> bytes, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out);

// The back buffer as the device knows it (size from the last creation or Reset, format and pool).
HRESULT GetBackBufferDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc);

// Reads the lower left `width` by `height` pixels of the back buffer as drawn so far (before it is
// presented) into `rgba`: R, G, B, A bytes, rows from the top, no padding. D3DERR_INVALIDCALL,
// with `rgba` emptied, for a device this layer did not make or a size beyond its back buffer;
// E_OUTOFMEMORY when the bytes cannot be held. The GL read state is left as it was.
HRESULT ReadBackBufferPixels(IDirect3DDevice9* device, UINT width, UINT height,
                             std::vector<std::uint8_t>& rgba);

// The presentation parameters of the last creation or Reset.
HRESULT GetPresentParameters(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params);

// The tally an object made for the device shares (see platform::Counted in unknown.h); none for
// a device this layer did not make.
std::shared_ptr<LiveObjectTally> DeviceObjectTally(IDirect3DDevice9* device);

// The number of objects made for the device that are still alive. The device's own Release
// returns its remaining references plus this number, so a non-zero result of the last Release
// means objects were not released.
ULONG CountLiveDeviceObjects(IDirect3DDevice9* device);

// The GL texture name of a texture made by this layer (GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP), 0 for none.
unsigned GLTextureName(IDirect3DBaseTexture9* texture);

// Draws triangleCount indexed triangles from startIndex of ib over vb (stride bytes per vertex,
// indices relative to baseVertex), with the device's current declaration and the GL program of the
// current effect pass. The buffers are bound as stream 0 and the indices; they stay bound.
HRESULT DrawIndexedTriangles(IDirect3DDevice9* device, IDirect3DVertexBuffer9* vb, UINT stride,
                             IDirect3DIndexBuffer9* ib, INT baseVertex, UINT minVertex, UINT vertexCount,
                             UINT startIndex, UINT triangleCount);

} // namespace platform
