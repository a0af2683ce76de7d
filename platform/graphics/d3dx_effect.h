// This file contains effects and effect pools: ID3DXEffect, made from an effect file with GLSL
// stages (format in effect_format.md), with parameters, techniques, passes and parameter blocks,
// and ID3DXEffectPool, which holds the one value of every parameter declared `shared` by the
// effects created in it. Handles are names: a parameter or technique handle is a C string that
// names it. A failed creation returns its code, leaves the out-pointer null and, when asked, gives
// the parser's or the GL compiler's messages as text in an ID3DXBuffer.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_buffer.h"
#include "platform/graphics/d3dx_math.h"
#include "platform/graphics/unknown.h"

using D3DXHANDLE = const char*;

// Creation flags; only these are recognised, and none changes what an effect does here.
#define D3DXFX_DONOTSAVESTATE (1u << 0)
#define D3DXFX_DONOTSAVESHADERSTATE (1u << 1)
#define D3DXFX_DONOTSAVESAMPLERSTATE (1u << 2)
#define D3DXFX_NOT_CLONEABLE (1u << 11)
#define D3DXFX_LARGEADDRESSAWARE (1u << 17)

enum D3DXPARAMETER_CLASS : DWORD
{
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5
};

enum D3DXPARAMETER_TYPE : DWORD
{
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
    D3DXPT_PIXELSHADER = 15,
    D3DXPT_VERTEXSHADER = 16
};

struct D3DXPARAMETER_DESC
{
    LPCSTR Name;
    LPCSTR Semantic; // always null: the format has no semantics
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements; // always 0: the format has no arrays
    UINT Annotations;
    UINT StructMembers;
    DWORD Flags; // D3DX_PARAMETER_SHARED for a shared parameter
    UINT Bytes;  // size of the value; sizeof(pointer) for textures and strings
};

#define D3DX_PARAMETER_SHARED (1u << 0)

struct D3DXTECHNIQUE_DESC
{
    LPCSTR Name;
    UINT Passes;
    UINT Annotations;
};

struct D3DXEFFECT_DESC
{
    LPCSTR Creator;
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

struct D3DXMACRO
{
    LPCSTR Name;       // null ends a list of macros
    LPCSTR Definition; // may be null for an empty definition
};
using LPD3DXMACRO = D3DXMACRO*;

struct ID3DXInclude; // include handlers are not supported: pass null
using LPD3DXINCLUDE = ID3DXInclude*;

struct ID3DXEffectPool : IUnknown
{
};
using LPD3DXEFFECTPOOL = ID3DXEffectPool*;

struct ID3DXEffect : IUnknown
{
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0; // adds a reference to the device

    // ---- parameters: a handle is the parameter's name; null for a name the effect lacks
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) = 0; // hParent must be null
    virtual D3DXHANDLE GetParameter(D3DXHANDLE hParent, UINT Index) = 0;
    virtual HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) = 0;

    // Setters return D3DERR_INVALIDCALL for an unknown handle or a value of the wrong type or size,
    // and leave the value as it was. Inside a parameter block they are also recorded.
    // SetValue copies Bytes bytes: up to the parameter's size for bool, int and float values (bools as
    // 32-bit integers), the characters for a string (a terminator ends it early), and one texture
    // pointer (IDirect3DBaseTexture9*) for a texture.
    virtual HRESULT SetValue(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) = 0;
    virtual HRESULT GetValue(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) = 0;
    virtual HRESULT SetBool(D3DXHANDLE hParameter, BOOL b) = 0;
    virtual HRESULT GetBool(D3DXHANDLE hParameter, BOOL* pb) = 0;
    virtual HRESULT SetInt(D3DXHANDLE hParameter, INT n) = 0;
    virtual HRESULT GetInt(D3DXHANDLE hParameter, INT* pn) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE hParameter, FLOAT f) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE hParameter, FLOAT* pf) = 0;
    // Sets the first Columns components of a float vector (or a float scalar from x).
    virtual HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetString(D3DXHANDLE hParameter, LPCSTR pString) = 0;
    virtual HRESULT GetString(D3DXHANDLE hParameter, LPCSTR* ppString) = 0; // valid until the next set
    // The effect holds a reference to the texture; null unbinds. A cube texture needs a textureCube
    // parameter and a 2D texture a texture2D one.
    virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) = 0; // adds a ref

    // ---- techniques
    virtual D3DXHANDLE GetTechnique(UINT Index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR pName) = 0;
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) = 0;
    // S_OK when every pass of the technique compiled and linked on the device, E_FAIL otherwise.
    virtual HRESULT ValidateTechnique(D3DXHANDLE hTechnique) = 0;
    // The first valid technique after hTechnique (null: from the start) into *pNextTechnique;
    // S_FALSE and null when there is none.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pNextTechnique) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    // ---- parameter blocks
    // Records every later set until EndParameterBlock, which returns the block's handle (null when
    // no block was begun). Blocks live as long as the effect, or until DeleteParameterBlock.
    virtual HRESULT BeginParameterBlock() = 0;
    virtual D3DXHANDLE EndParameterBlock() = 0;
    // Replays the sets of the block in their order; parameters the block did not set keep their values.
    virtual HRESULT ApplyParameterBlock(D3DXHANDLE hParameterBlock) = 0;
    virtual HRESULT DeleteParameterBlock(D3DXHANDLE hParameterBlock) = 0;

    // ---- drawing: Begin saves the GL state the passes change, End restores it
    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0; // D3DERR_INVALIDCALL for an invalid technique
    virtual HRESULT BeginPass(UINT Pass) = 0;              // makes the pass's program current with the values
    virtual HRESULT CommitChanges() = 0;                   // sends values set inside a pass (draws do it too)
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    // GL programs survive a device reset; both succeed and keep every value.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
using LPD3DXEFFECT = ID3DXEffect*;

// Makes an empty pool. E_POINTER without ppPool.
HRESULT D3DXCreateEffectPool(LPD3DXEFFECTPOOL* ppPool);

// Reads, parses, compiles and links the effect file at pSrcFile (UTF-16; '\' and '/' both separate
// folders). pDefines (null-terminated list, may be null) become #define lines in every stage; pInclude
// must be null; pPool (may be null) holds the shared parameters. Results: S_OK; E_POINTER without
// device or out-pointer; D3DERR_NOTFOUND for a missing or unreadable file; D3DXERR_INVALIDDATA for
// a file that is not an effect of this format (another shading language included) or holds a
// shared parameter whose type differs from the pool's; E_FAIL when no technique compiles and links.
HRESULT D3DXCreateEffectFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, const D3DXMACRO* pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                  LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);
// The same from text in memory.
HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                         LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);
