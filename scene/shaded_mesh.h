// This file contains `CShadedMesh`, one model of the carousel made ready to draw: its geometry in
// the scene's single vertex layout (normals computed when the file has none) and, per material, an
// effect, a texture and a recorded parameter block. A failed load returns the failing call's code
// and may leave part of the model behind; Unload (or the destructor) releases whatever is held.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/texture_image.h"
#include "platform/loading/d3dx_mesh.h"

#include <memory>
#include <string>
#include <vector>

struct ID3DXMesh;

// The scene's vertex: position, normal, one texture coordinate set (32 bytes).
struct SceneVertex
{
    FLOAT x, y, z;
    FLOAT nx, ny, nz;
    FLOAT u, v;
};
static_assert(sizeof(SceneVertex) == 32, "the declaration in chain loading expects 32-byte vertices");

// The declaration of SceneVertex, ended by D3DDECL_END.
extern const D3DVERTEXELEMENT9 g_SceneVertexElements[4];

// One material: its effect, the values recorded for it and its texture. Copies take their own
// references; the block handle belongs to the (shared) effect and is copied as it is.
struct MeshMaterial
{
    MeshMaterial() = default;
    MeshMaterial(const MeshMaterial& other);
    MeshMaterial& operator=(const MeshMaterial& other);
    ~MeshMaterial();
    // Releases the effect and the texture and forgets the block.
    void Clear();

    ID3DXEffect* pMatEffect = nullptr;
    D3DXHANDLE hBlock = nullptr;
    IDirect3DTexture9* pMatTexture = nullptr;
};

class CTexturePreparation;

// The texture file a material names, as found for the model, with its decoded image when it was
// read ahead; an empty path when it was not looked for.
struct PreparedMaterialTexture
{
    std::u16string path;
    bool besideModel = false; // found next to the model: the device's thread takes the path as it is
    std::shared_ptr<const platform::PreparedTexture> texture;
};

// A model read and built away from the device.
struct PreparedSceneMesh
{
    platform::PreparedMesh mesh;
    std::vector<PreparedMaterialTexture> textures; // by material, when `textures` was given
};

// Reads and builds the model at `path` (UTF-8) in the scene's vertex layout, with its normals when
// the file has none: the part of CShadedMesh::Load that needs no device, safe on any thread. With
// `textures`, its materials' texture files are read and decoded through it as well.
PreparedSceneMesh PrepareSceneMesh(const std::string& path, CTexturePreparation* textures = nullptr);

class CShadedMesh
{
public:
    CShadedMesh() = default;
    CShadedMesh(const CShadedMesh& other);
    CShadedMesh(CShadedMesh&& other) noexcept;
    CShadedMesh& operator=(const CShadedMesh& other);
    CShadedMesh& operator=(CShadedMesh&& other) noexcept;
    ~CShadedMesh();

    // Loads the X file at `path` for `device`. S_OK; the failing platform call's code (the object
    // may then hold a mesh: Unload it); E_OUTOFMEMORY when the material records cannot be made.
    // Needs the scene effect, the pool, the white texture and the cube texture of chain loading.
    HRESULT Load(IDirect3DDevice9* device, LPCWSTR path);
    // As Load, with the file already read and built (on any thread) by PrepareSceneMesh: only the
    // device's part is done here. The prepared data is used up; on failure `prepared.mesh.failure`
    // says why.
    HRESULT Load(IDirect3DDevice9* device, LPCWSTR path, PreparedSceneMesh& prepared);
    // Draws every subset with its material's effect; inside a scene, after the frame's values are set.
    void Draw(IDirect3DDevice9* device) const;
    // Releases the records and the mesh and leaves the object empty; safe on any object.
    void Unload();

    WCHAR strSourcePath[MAX_PATH] = {};
    ID3DXMesh* pGeometry = nullptr;
    MeshMaterial* pMaterialTable = nullptr;
    DWORD nMaterials = 0;

private:
    void CopyFrom(const CShadedMesh& other);
};
