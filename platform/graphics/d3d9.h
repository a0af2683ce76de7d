// This file contains the device-level names the scene draws with: formats, pools, usages, the
// presentation parameters and capabilities, vertex declarations, result codes, and the interfaces
// of the device and its resources (buffers, declarations, textures). It declares only; the device
// itself is made by platform::CreateDeviceOnCurrentContext (gl_device.h) over the current GL
// context. Every method returns a result code; on failure its out-parameters are left null.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/unknown.h"

// ===================================================================== scalar types and macros

using D3DCOLOR = DWORD;
using HANDLE = void*;
struct tagRECT; // rectangles are never passed to the locks of this layer: pass null

// Packs alpha into the top byte and blue into the lowest: (0xff, 0x10, 0x20, 0x30) gives
// 0xFF102030. Each channel is cut to its low 8 bits, not clamped, so 256 becomes 0; callers
// converting from float must limit the range first.
#define D3DCOLOR_ARGB(a, r, g, b)                                                                            \
    (static_cast<D3DCOLOR>(((static_cast<DWORD>(a) & 0xffu) << 24) |                                         \
                           ((static_cast<DWORD>(r) & 0xffu) << 16) |                                         \
                           ((static_cast<DWORD>(g) & 0xffu) << 8) | (static_cast<DWORD>(b) & 0xffu)))
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)
// Only the argument order differs from D3DCOLOR_ARGB; the packed value still has alpha in its top
// byte.
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)

#ifndef MAKEFOURCC
// The first character lands in the lowest byte, so the code reads in order in little-endian
// memory: 'D', 'X', 'T', '1' gives 0x31545844. The inner casts to BYTE stop a negative char from
// spreading its sign bits over the other characters.
#define MAKEFOURCC(c0, c1, c2, c3)                                                                           \
    (static_cast<DWORD>(static_cast<BYTE>(c0)) | (static_cast<DWORD>(static_cast<BYTE>(c1)) << 8) |          \
     (static_cast<DWORD>(static_cast<BYTE>(c2)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(c3)) << 24))
#endif

// The high word marks the shader kind, 0xFFFF for pixel and 0xFFFE for vertex shaders, so pixel
// shader 3.0 is 0xFFFF0300. Within one kind, plain comparison orders versions correctly; across
// kinds it means nothing.
#define D3DPS_VERSION(major, minor)                                                                          \
    (0xFFFF0000u | (static_cast<DWORD>(major) << 8) | static_cast<DWORD>(minor))
#define D3DVS_VERSION(major, minor)                                                                          \
    (0xFFFE0000u | (static_cast<DWORD>(major) << 8) | static_cast<DWORD>(minor))
// Ignores the shader-kind word, so it works on both forms: 0xFFFE0300 and 0xFFFF0300 both give 3.
#define D3DSHADER_VERSION_MAJOR(version) ((static_cast<DWORD>(version) >> 8) & 0xFFu)
#define D3DSHADER_VERSION_MINOR(version) (static_cast<DWORD>(version) & 0xFFu)

#define D3DADAPTER_DEFAULT 0u
// Counts the closing D3DDECL_END too, which leaves room for 63 real elements.
#define MAXD3DDECLLENGTH 64

// ===================================================================== result codes

#define MAKE_D3DHRESULT(code) MAKE_HRESULT(1, 0x876, code)
// Severity 0 makes these codes pass SUCCEEDED although they are not zero, so results are better
// tested with FAILED or SUCCEEDED than compared with D3D_OK.
#define MAKE_D3DSTATUS(code) MAKE_HRESULT(0, 0x876, code)

constexpr HRESULT D3D_OK = S_OK;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MAKE_D3DHRESULT(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MAKE_D3DHRESULT(2082);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MAKE_D3DHRESULT(2087);
constexpr HRESULT D3DERR_NOTFOUND = MAKE_D3DHRESULT(2150);
constexpr HRESULT D3DERR_MOREDATA = MAKE_D3DHRESULT(2151);
constexpr HRESULT D3DERR_DEVICELOST = MAKE_D3DHRESULT(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MAKE_D3DHRESULT(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MAKE_D3DHRESULT(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE = MAKE_D3DHRESULT(2155);
// Severity 1 sets the top bit, which is what FAILED tests: 2156 is 0x86C, so the whole code is
// 0x8876086C.
constexpr HRESULT D3DERR_INVALIDCALL = MAKE_D3DHRESULT(2156);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MAKE_D3DHRESULT(380);
constexpr HRESULT D3DERR_DEVICEREMOVED = MAKE_D3DHRESULT(2160);
constexpr HRESULT D3DERR_DEVICEHUNG = MAKE_D3DHRESULT(2164);

// The D3DX codes share facility 0x876 with the D3DERR codes above and are told apart by number
// alone, so a new code must not reuse a value from either group.
constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MAKE_D3DHRESULT(2900);
constexpr HRESULT D3DXERR_INVALIDMESH = MAKE_D3DHRESULT(2901);
constexpr HRESULT D3DXERR_CANNOTATTRSORT = MAKE_D3DHRESULT(2902);
constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MAKE_D3DHRESULT(2903);
constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MAKE_D3DHRESULT(2904);
constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_D3DHRESULT(2905);
constexpr HRESULT D3DXERR_LOADEDMESHASNODATA = MAKE_D3DHRESULT(2906);
constexpr HRESULT D3DXERR_DUPLICATENAMEDFRAGMENT = MAKE_D3DHRESULT(2907);
constexpr HRESULT D3DXERR_CANNOTREMOVELASTITEM = MAKE_D3DHRESULT(2908);

// ===================================================================== enumerations

enum D3DFORMAT : DWORD
{
    // Channel names run from the highest bits to the lowest, so little-endian memory holds them
    // reversed: an A8R8G8B8 texel is stored as blue, green, red, alpha, and an A8B8G8R8 texel as
    // red, green, blue, alpha. Mixing the two up swaps red and blue.
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_D32 = 71,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D16 = 80,
    D3DFMT_VERTEXDATA = 100,
    // The index formats set the size of one index, 2 or 4 bytes. A buffer's length is given in
    // bytes, so 36 indices take 72 bytes as INDEX16 and 144 as INDEX32.
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_A32B32G32R32F = 116,
    // The DXT formats store blocks of 4 by 4 texels, 8 bytes a block for DXT1 and 16 for the
    // others. A 256 by 256 DXT1 level is 64 by 64 blocks, or 32768 bytes. DXT2 and DXT4 have the
    // block layouts of DXT3 and DXT5 but hold colour already multiplied by alpha.
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
    D3DFMT_FORCE_DWORD = 0x7fffffff
};

// The pool is chosen at creation and reported back in the resource descriptions. DEFAULT is 0, so
// a zeroed description reads as that pool.
enum D3DPOOL : DWORD
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3
};

#define D3DUSAGE_RENDERTARGET 0x00000001u
#define D3DUSAGE_DEPTHSTENCIL 0x00000002u
#define D3DUSAGE_WRITEONLY 0x00000008u
#define D3DUSAGE_SOFTWAREPROCESSING 0x00000010u
#define D3DUSAGE_DONOTCLIP 0x00000020u
#define D3DUSAGE_POINTS 0x00000040u
#define D3DUSAGE_NPATCHES 0x00000100u
#define D3DUSAGE_DYNAMIC 0x00000200u
#define D3DUSAGE_AUTOGENMIPMAP 0x00000400u
// The QUERY bits ask what a format can do and are not properties of a resource. They lie above the
// creation bits, so the two groups can share one DWORD without clashing.
#define D3DUSAGE_QUERY_LEGACYBUMPMAP 0x00008000u
#define D3DUSAGE_QUERY_SRGBREAD 0x00010000u
#define D3DUSAGE_QUERY_FILTER 0x00020000u
#define D3DUSAGE_QUERY_SRGBWRITE 0x00040000u
#define D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING 0x00080000u
#define D3DUSAGE_QUERY_VERTEXTEXTURE 0x00100000u
#define D3DUSAGE_QUERY_WRAPANDMIP 0x00200000u

enum D3DRESOURCETYPE : DWORD
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7
};

enum D3DDEVTYPE : DWORD
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_NULLREF = 4
};

// The values 2, 4 and 8 equal their sample counts, but 1 is a separate mode and not one sample; an
// unsampled surface uses 0.
enum D3DMULTISAMPLE_TYPE : DWORD
{
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8
};

enum D3DSWAPEFFECT : DWORD
{
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3
};

// The draw calls count primitives, not vertices. For n primitives a point list reads n vertices, a
// line list 2n, a line strip n + 1, a triangle list 3n, and a triangle strip or fan n + 2. Four
// triangles thus take 12 vertices as a list but 6 as a strip.
enum D3DPRIMITIVETYPE : DWORD
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6
};

// Faces run in positive and negative pairs along X, Y and Z, the same order in which GL numbers
// its cube-map face targets. Keep the values consecutive from 0 to 5, so that they can also serve
// as array indices.
enum D3DCUBEMAP_FACES : DWORD
{
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5
};

#define D3DCREATE_FPU_PRESERVE 0x00000002u
#define D3DCREATE_MULTITHREADED 0x00000004u
#define D3DCREATE_PUREDEVICE 0x00000010u
// Software, hardware and mixed vertex processing are alternatives: a creation call names one of
// the three, and the other flags may be added to it.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080u

#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000u
#define D3DPRESENT_INTERVAL_ONE 0x00000001u
#define D3DPRESENT_INTERVAL_TWO 0x00000002u
// These are bits, not counts: THREE is 4 and FOUR is 8, so that a capability mask can list several
// intervals at once. DEFAULT is 0 and cannot be found with a bit test; compare for equality
// instead.
#define D3DPRESENT_INTERVAL_THREE 0x00000004u
#define D3DPRESENT_INTERVAL_FOUR 0x00000008u
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000u

#define D3DPRESENTFLAG_LOCKABLE_BACKBUFFER 0x00000001u
#define D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL 0x00000002u

#define D3DDEVCAPS_HWTRANSFORMANDLIGHT 0x00010000u
#define D3DDEVCAPS_PUREDEVICE 0x00100000u

#define D3DCLEAR_TARGET 0x00000001u
#define D3DCLEAR_ZBUFFER 0x00000002u
#define D3DCLEAR_STENCIL 0x00000004u

#define D3DLOCK_READONLY 0x00000010u
// DISCARD says the caller gives up the old contents and will write afresh; NOOVERWRITE promises to
// leave alone the bytes that earlier draws may still read. Breaking either promise can spoil
// geometry already submitted.
#define D3DLOCK_DISCARD 0x00002000u
#define D3DLOCK_NOOVERWRITE 0x00001000u
#define D3DLOCK_NOSYSLOCK 0x00000800u
#define D3DLOCK_DONOTWAIT 0x00004000u
#define D3DLOCK_NO_DIRTY_UPDATE 0x00008000u

// Flexible vertex format bits.
#define D3DFVF_RESERVED0 0x001u
// The position kinds are values within this mask and not independent bits: XYZ | XYZRHW is 0x006,
// which is XYZB1. Mask first, then compare for equality. XYZW also contains the XYZ bit, so a bare
// test against XYZ would match it too.
#define D3DFVF_POSITION_MASK 0x400Eu
#define D3DFVF_XYZ 0x002u
#define D3DFVF_XYZRHW 0x004u
#define D3DFVF_XYZB1 0x006u
#define D3DFVF_XYZB2 0x008u
#define D3DFVF_XYZB3 0x00au
#define D3DFVF_XYZB4 0x00cu
#define D3DFVF_XYZB5 0x00eu
#define D3DFVF_XYZW 0x4002u
#define D3DFVF_NORMAL 0x010u
#define D3DFVF_PSIZE 0x020u
#define D3DFVF_DIFFUSE 0x040u
#define D3DFVF_SPECULAR 0x080u
#define D3DFVF_TEXCOUNT_MASK 0xf00u
// The texture coordinate set count is a number in bits 8 to 11. XYZ | NORMAL | TEX1 is 0x112;
// masking with 0xf00 and shifting right by 8 gives 1. Joining TEX1 and TEX2 with | gives TEX3, so
// use just one of them.
#define D3DFVF_TEXCOUNT_SHIFT 8
#define D3DFVF_TEX0 0x000u
#define D3DFVF_TEX1 0x100u
#define D3DFVF_TEX2 0x200u
#define D3DFVF_TEX3 0x300u
#define D3DFVF_TEX4 0x400u
#define D3DFVF_TEX5 0x500u
#define D3DFVF_TEX6 0x600u
#define D3DFVF_TEX7 0x700u
#define D3DFVF_TEX8 0x800u

// Vertex declarations.
enum D3DDECLTYPE : BYTE
{
    // FLOAT1 to FLOAT4 take 4 to 16 bytes, which fixes the offset of whatever follows. Position as
    // FLOAT3 at 0, normal as FLOAT3 at 12 and one FLOAT2 coordinate set at 24 make a vertex of 32
    // bytes.
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    // Types ending in N reach the shader scaled: 255 in UBYTE4N arrives as 1.0, whereas in UBYTE4
    // it arrives as 255.0. Bone indices therefore need the plain form and weights the scaled one.
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_UDEC3 = 13,
    D3DDECLTYPE_DEC3N = 14,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17
};

enum D3DDECLMETHOD : BYTE
{
    D3DDECLMETHOD_DEFAULT = 0,
    D3DDECLMETHOD_PARTIALU = 1,
    D3DDECLMETHOD_PARTIALV = 2,
    D3DDECLMETHOD_CROSSUV = 3,
    D3DDECLMETHOD_UV = 4,
    D3DDECLMETHOD_LOOKUP = 5,
    D3DDECLMETHOD_LOOKUPPRESAMPLED = 6
};

enum D3DDECLUSAGE : BYTE
{
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    // POSITIONT marks positions that are already transformed to the screen, unlike POSITION, which
    // the vertex shader still has to transform.
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13
};

// The fields add up to 8 bytes without padding. Usage together with UsageIndex names the shader
// input an element feeds, so a pair should occur once in a declaration.
struct D3DVERTEXELEMENT9
{
    WORD Stream;     // stream index; 0xFF ends the list
    WORD Offset;     // byte offset of the element in the vertex
    BYTE Type;       // D3DDECLTYPE
    BYTE Method;     // D3DDECLMETHOD (only DEFAULT is drawn)
    BYTE Usage;      // D3DDECLUSAGE
    BYTE UsageIndex; // e.g. texture coordinate set
};

// A braced initialiser for the last D3DVERTEXELEMENT9 of an array, usable only there and not as an
// expression. Without it, code walking the list has no other mark to stop at.
#define D3DDECL_END()                                                                                        \
    {                                                                                                        \
        0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0                                                                 \
    }

// ===================================================================== records

struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

// The capabilities the program reads, plus a few neighbours; fields a device does not report are 0.
struct D3DCAPS9
{
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD TextureCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    // Holds the full encoded form, so compare it with D3DVS_VERSION(3, 0), which is 0xFFFE0300, or
    // take the number out with D3DSHADER_VERSION_MAJOR. The pixel version below pairs with
    // D3DPS_VERSION in the same way.
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    DWORD NumSimultaneousRTs;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DLOCKED_RECT
{
    // Step from row to row by this value and not by a computed width, since rows may be padded.
    // For DXT a step covers four texel rows, so a level 256 texels high has 64 steps.
    INT Pitch; // bytes from one row (of texels, or of 4-texel blocks for DXT) to the next
    void* pBits;
};

struct D3DVERTEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

struct D3DVIEWPORT9
{
    DWORD X;
    DWORD Y;
    // A size, unlike the second corner in D3DRECT: a viewport at X 100 with Width 200 ends at 300.
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DRECT
{
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// ===================================================================== interfaces

struct IDirect3DDevice9;

struct IDirect3DResource9 : IUnknown
{
    // The caller must Release the device it gets here, or the device's reference count will not
    // reach zero.
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0; // adds a reference to the device
    virtual D3DRESOURCETYPE GetType() = 0;
};

struct IDirect3DVertexDeclaration9 : IUnknown
{
    // Copies the elements, D3DDECL_END included, into pElement (null asks the count only).
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) = 0;
    // Declared again because a vertex declaration derives straight from IUnknown. It is not a
    // resource and has no GetType.
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9
{
    // Gives a pointer to SizeToLock bytes from OffsetToLock (0 and 0: the whole buffer); the bytes
    // reach the device at Unlock. D3DERR_INVALIDCALL for a range outside the buffer or a second lock.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    // Needed after each successful Lock, before the buffer is drawn from; the pointer from Lock
    // must not be used afterwards.
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9
{
    // Offset and size are in bytes, not indices: with INDEX16, index 10 begins at byte 20.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DBaseTexture9 : IDirect3DResource9
{
    // Returns the count itself and not a result code, so do not test it with FAILED. Valid levels
    // run from 0 to the count less one; a full chain for 256 by 256 has 9.
    virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // Locks a whole level (pRect must be null). The texels reach the device at UnlockRect.
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const tagRECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
};

struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // Face and level together choose the image, and UnlockRect must be given the same pair.
    // Filling a whole cube map takes six locks for each level.
    virtual HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                             const tagRECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
};

struct IDirect3DDevice9 : IUnknown
{
    // D3D_OK while the device can draw; this device over GL is never lost.
    virtual HRESULT TestCooperativeLevel() = 0;
    // Fills the capabilities of this device (shader versions 3.0, hardware transform and lighting).
    virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
    // Takes a new back-buffer size and resets the viewport to it; the device objects survive.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;

    virtual HRESULT BeginScene() = 0; // D3DERR_INVALIDCALL inside a scene
    virtual HRESULT EndScene() = 0;   // D3DERR_INVALIDCALL outside a scene
    // Clears the whole viewport (rectangles are not supported: Count must be 0) of the bound frame buffer.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;

    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                      D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                                      HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
    // Length is in bytes, and Format must be one of the index formats, since it decides how draws
    // read those bytes.
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
    // D3DERR_INVALIDCALL for a list without D3DDECL_END within MAXD3DDECLLENGTH elements.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) = 0;

    // The device does not keep the objects bound below alive: an object that dies is unbound.
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
    // The reference added belongs to the caller, who must Release it, for example after restoring
    // a saved declaration.
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0; // adds a reference
    // Element data for vertex v is read at OffsetInBytes + v * Stride + the element's Offset. With
    // offset 64, stride 32 and an element at 12, vertex 2 is read at byte 140.
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                    UINT OffsetInBytes, UINT Stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;

    // Draws with the current declaration, streams and (for the indexed form) indices, through the GL
    // program current at the time (an effect pass). D3DERR_INVALIDCALL when something is missing.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    // StartIndex counts indices, and BaseVertexIndex is added to every index read. Two listed
    // triangles from StartIndex 6 read indices 6 to 11; with a base of 100, an index value of 3
    // selects vertex 103. MinVertexIndex and NumVertices describe the range of vertices used,
    // before the base is added.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                         UINT MinVertexIndex, UINT NumVertices, UINT StartIndex,
                                         UINT PrimitiveCount) = 0;
};

using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using PDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DRESOURCE9 = IDirect3DResource9*;
using LPDIRECT3DVERTEXDECLARATION9 = IDirect3DVertexDeclaration9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;
using LPDIRECT3DINDEXBUFFER9 = IDirect3DIndexBuffer9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DCUBETEXTURE9 = IDirect3DCubeTexture9*;
