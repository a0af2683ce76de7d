// This file contains the mesh interface the scene draws models with (ID3DXMesh), the material and
// effect-instance records a load hands out, D3DXLoadMeshFromXW, D3DXComputeNormals and
// D3DXComputeBoundingSphere. A mesh keeps its vertices and indices in device buffers made for the
// device it was loaded or cloned for; it draws one subset (one material's faces, which are one
// index range) with the device's current vertex declaration and effect pass. Every call returns a
// result code; on failure its out-parameters are left null and nothing is kept.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_buffer.h"
#include "platform/graphics/d3dx_math.h"
#include "platform/graphics/unknown.h"

#include "platform/loading/model_file.h"
#include "platform/mesh/xmesh.h"

#include <cstdint>
#include <string>
#include <vector>

// ===================================================================== records

struct D3DCOLORVALUE
{
    float r, g, b, a;
};

struct D3DMATERIAL9
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient; // loads leave it black: .x materials carry no ambient colour
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

// One material of a loaded mesh; the texture name (in the file's code page) or null.
struct D3DXMATERIAL
{
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename;
};

enum D3DXEFFECTDEFAULTTYPE : DWORD
{
    D3DXEDT_STRING = 1, // pValue: NumBytes of text, its NUL included
    D3DXEDT_FLOATS = 2, // pValue: NumBytes / 4 floats
    D3DXEDT_DWORD = 3,  // pValue: one DWORD
    D3DXEDT_FORCEDWORD = 0x7fffffff
};

struct D3DXEFFECTDEFAULT
{
    LPSTR pParamName;
    D3DXEFFECTDEFAULTTYPE Type;
    DWORD NumBytes;
    LPVOID pValue;
};

// The effect of one material: its file name or null, and the parameter values the file sets.
struct D3DXEFFECTINSTANCE
{
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    D3DXEFFECTDEFAULT* pDefaults;
};

// The faces of one subset and the vertices they use.
struct D3DXATTRIBUTERANGE
{
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

// Mesh options.
#define D3DXMESH_32BIT 0x001u
#define D3DXMESH_DONOTCLIP 0x002u
#define D3DXMESH_POINTS 0x004u
#define D3DXMESH_RTPATCHES 0x008u
#define D3DXMESH_NPATCHES 0x4000u
#define D3DXMESH_VB_SYSTEMMEM 0x010u
#define D3DXMESH_VB_MANAGED 0x020u
#define D3DXMESH_VB_WRITEONLY 0x040u
#define D3DXMESH_VB_DYNAMIC 0x080u
#define D3DXMESH_VB_SOFTWAREPROCESSING 0x8000u
#define D3DXMESH_IB_SYSTEMMEM 0x100u
#define D3DXMESH_IB_MANAGED 0x200u
#define D3DXMESH_IB_WRITEONLY 0x400u
#define D3DXMESH_IB_DYNAMIC 0x800u
#define D3DXMESH_IB_SOFTWAREPROCESSING 0x10000u
#define D3DXMESH_VB_SHARE 0x1000u
#define D3DXMESH_USEHWONLY 0x2000u
#define D3DXMESH_SYSTEMMEM 0x110u
#define D3DXMESH_MANAGED 0x220u
#define D3DXMESH_WRITEONLY 0x440u
#define D3DXMESH_DYNAMIC 0x880u
#define D3DXMESH_SOFTWAREPROCESSING 0x18000u

#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)

// ===================================================================== the mesh

struct ID3DXMesh : IUnknown
{
    // Draws the faces of subset AttribId with the device's current declaration and effect pass;
    // S_OK without drawing for a subset that has no faces, the device's code on failure.
    virtual HRESULT DrawSubset(DWORD AttribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    // The flexible vertex format of the vertices; 0 when their declaration has none.
    virtual DWORD GetFVF() = 0;
    // Copies the declaration, D3DDECL_END included, into MAX_FVF_DECL_SIZE elements.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 Declaration[MAX_FVF_DECL_SIZE]) = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0; // the options given, with D3DXMESH_32BIT when indices are 32-bit
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0; // adds a reference
    // A copy with the vertices in pDeclaration's layout (stream 0 only): each element is taken from
    // the element of the same usage and usage index, converted between float widths; elements the
    // mesh lacks are zero. D3DERR_INVALIDCALL for a bad declaration.
    virtual HRESULT CloneMesh(DWORD Options, const D3DVERTEXELEMENT9* pDeclaration,
                              IDirect3DDevice9* pD3DDevice, ID3DXMesh** ppCloneMesh) = 0;
    // As CloneMesh, with the layout of a flexible vertex format.
    virtual HRESULT CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice9* pD3DDevice,
                                 ID3DXMesh** ppCloneMesh) = 0;
    // The vertex bytes (GetNumVertices() * GetNumBytesPerVertex()); written ones reach the device at
    // Unlock unless Flags holds D3DLOCK_READONLY. D3DERR_INVALIDCALL when already locked.
    virtual HRESULT LockVertexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    // The subsets in ascending order; with a null table only the count is written.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) = 0;
    // Writes 3 DWORDs per face into pAdjacency: the face across each edge, or 0xFFFFFFFF, with
    // vertices at the same position counting as one; the same data a load returns as its adjacency.
    // Only Epsilon 0 (positions equal bit for bit) is supported; other values, a null pointer or a
    // declaration without FLOAT3 positions give D3DERR_INVALIDCALL.
    virtual HRESULT GenerateAdjacency(FLOAT Epsilon, DWORD* pAdjacency) = 0;
};

using LPD3DXMESH = ID3DXMesh*;
using LPD3DXBASEMESH = ID3DXMesh*;

// ===================================================================== functions

// Loads every Mesh of the .x file at pFilename (frames' transforms applied), or the glTF or OBJ
// model there (see model_file.h), as one mesh for the
// device, with vertices of position and, where the file has them, normal, diffuse colour and
// texture coordinate. Outputs (each optional but ppMesh): adjacency (3 DWORDs per face,
// 0xFFFFFFFF for none), the materials (D3DXMATERIAL each), the effect instances (one per
// material), the material count. Subset i uses material i; a file without material lists gets one
// white material. Results: S_OK; D3DERR_INVALIDCALL for a missing argument; E_FILE_NOT_FOUND;
// E_ACCESSDENIED for a file that cannot be read; D3DXERR_INVALIDDATA for a file not of its format or
// damaged; E_OUTOFMEMORY for a model beyond a bound or the memory at hand; the device's code when
// its buffers cannot be made. The reason goes to the debugger output.
HRESULT D3DXLoadMeshFromXW(LPCWSTR pFilename, DWORD Options, IDirect3DDevice9* pD3DDevice,
                           LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                           LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh);
// As D3DXLoadMeshFromXW with a UTF-8 path.
HRESULT D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, IDirect3DDevice9* pD3DDevice,
                           LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                           LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh);

// Writes each vertex normal as the mean of the unit normals of the faces around its position; with
// pAdjacency the positions are those the adjacent faces share, without it those at the same place.
// D3DERR_INVALIDCALL for a mesh not made here or whose vertices have no FLOAT3 normal.
HRESULT D3DXComputeNormals(LPD3DXBASEMESH pMesh, const DWORD* pAdjacency);

// Centre: the mean of the NumVertices positions, dwStride bytes apart from pFirstPosition; radius:
// the distance from it to the farthest. D3DERR_INVALIDCALL for null pointers.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, FLOAT* pRadius);

namespace platform
{

using Declaration = std::vector<D3DVERTEXELEMENT9>; // without the end marker

// The vertices' layout and the faces of a mesh, as the device mesh keeps them.
struct MeshData
{
    Declaration declaration;
    UINT stride = 0;
    UINT vertexCount = 0;
    std::vector<std::uint32_t> indices; // 3 per face
    std::vector<DWORD> attributes;      // per face
};

// The half of a .x load that needs no device: the file read, parsed and built, its vertices
// interleaved in the file's own layout. It touches nothing shared, so several can be prepared at
// once on other threads; CreatePreparedMesh then makes the device objects on the device's thread.
struct PreparedMesh
{
    HRESULT result = E_FAIL;  // S_OK, or the code the load returns
    ModelLoadFailure failure; // why it failed; kind None for S_OK and for a call made wrongly
    bool withAdjacency = false;
    DWORD fileFvf = 0; // after PrepareMeshInLayout: the vertex format the file gave
    XMesh cpu;         // the materials, and the adjacency when asked for
    MeshData data;
    std::vector<std::uint8_t> vertices;
};

// Reads and builds the mesh at `path` (UTF-8); the adjacency only with `withAdjacency`. Never
// throws; a failure is in `result` and `failure`, whose kind is the reader's.
PreparedMesh PrepareMeshFromX(const std::string& path, bool withAdjacency);

// Turns the prepared vertices into `layout`, as ID3DXMesh::CloneMesh would turn the loaded mesh,
// and for a file without normals computes them as GenerateAdjacency and D3DXComputeNormals would on
// that clone (when `layout` has FLOAT3 positions and normals): the same bytes, made without the
// device. D3DERR_INVALIDCALL for a bad layout, E_OUTOFMEMORY (kind OutOfMemory) without memory;
// either is then also the prepared mesh's result and failure, so that no device mesh is made from it.
HRESULT PrepareMeshInLayout(PreparedMesh& prepared, const D3DVERTEXELEMENT9* layout);

// The device half: as LoadMeshFromX from here on, with the same outputs and codes; the vertex data
// is moved into the device mesh. On failure `prepared.failure` says why: the preparation's failure,
// OutOfMemory when the device cannot hold the mesh, kind None for a call made wrongly (no device,
// or the adjacency of a mesh prepared without it: D3DERR_INVALIDCALL).
HRESULT CreatePreparedMesh(PreparedMesh& prepared, DWORD options, IDirect3DDevice9* device,
                           LPD3DXBUFFER* adjacency, LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                           DWORD* numMaterials, LPD3DXMESH* mesh);

// Writes why the mesh at `path` did not load to the debugger output, as D3DXLoadMeshFromXW does.
void ReportMeshLoadFailure(const std::string& path, const std::string& reason);

// D3DXLoadMeshFromXA that also gives why a load failed (as CreatePreparedMesh leaves it; kind None
// and no reason on success), for tools and tests; D3DXLoadMeshFromXW/A write the same reason to the
// debugger output.
HRESULT LoadMeshFromX(const std::string& path, DWORD options, IDirect3DDevice9* device,
                      LPD3DXBUFFER* adjacency, LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                      DWORD* numMaterials, LPD3DXMESH* mesh, ModelLoadFailure* failure);

} // namespace platform
