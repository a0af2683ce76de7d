// This file contains CShadedMesh: loading an X file into the scene's vertex layout with an effect,
// a texture and a recorded parameter block per material, drawing it subset by subset, and the
// reference handling of its copies. The file's part of a load (PrepareSceneMesh) needs no device and
// may run on a worker thread; the device's part makes one mesh from it. A failed load returns the
// failing call's code and keeps what was made so far for Unload; a material whose effect or texture
// cannot be made falls back to the scene effect or the white texture. A texture the model file
// holds inside it (glTF) is made from its bytes rather than looked for as a file.
#include "scene/shaded_mesh.h"

#include "scene/chain_state.h"
#include "scene/media_lookup.h"
#include "scene/texture_preparation.h"

#include "platform/core/debug_output.h"
#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/resource_cache.h"
#include "platform/graphics/d3dx_texture.h"
#include "platform/loading/d3dx_mesh.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

const D3DVERTEXELEMENT9 g_SceneVertexElements[4] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

namespace
{

template <typename T> void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// A name from the file (system code page) as UTF-16; false when there is none or it does not fit.
bool ConvertFileName(LPCSTR name, WCHAR (&wide)[MAX_PATH])
{
    wide[0] = 0;
    if (!name || !name[0])
        return false;
    return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, MAX_PATH) > 0;
}

// The effect of material `instance`, from its file through the resource cache; none when the
// material names no effect or it cannot be created.
ID3DXEffect* CreateMaterialEffect(IDirect3DDevice9* device, LPCWSTR meshFolder,
                                  const D3DXEFFECTINSTANCE& instance, CMediaListing& listing)
{
    WCHAR name[MAX_PATH];
    WCHAR path[MAX_PATH];
    if (!ConvertFileName(instance.pEffectFilename, name) ||
        !FindMaterialEffect(meshFolder, name, path, &listing))
        return nullptr;
    ID3DXEffect* effect = nullptr;
    if (FAILED(DXUTGetGlobalResourceCache().CreateEffectFromFile(device, path, nullptr, nullptr, g_dwFxFlags,
                                                                 g_pSharedPool, &effect, nullptr)))
        return nullptr;
    return effect;
}

// The texture of a material, through the resource cache, from the file read ahead when it is the one
// found now; none when it names none or cannot be made.
IDirect3DTexture9* CreateMaterialTexture(IDirect3DDevice9* device, LPCWSTR meshFolder, LPCSTR textureName,
                                         const PreparedMaterialTexture* ahead, CMediaListing& listing)
{
    WCHAR name[MAX_PATH];
    WCHAR path[MAX_PATH];
    if (!ConvertFileName(textureName, name))
        return nullptr;
    // A file found next to the model is the first candidate, which is looked for without a report.
    if (ahead && ahead->besideModel)
        StringCchCopyW(path, MAX_PATH, ahead->path.c_str());
    else if (!FindMaterialTexture(meshFolder, name, path, &listing))
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    CDXUTResourceCache& cache = DXUTGetGlobalResourceCache();
    const HRESULT hr = ahead && ahead->texture && ahead->path == path
                           ? cache.CreateTextureFromPrepared(device, path, *ahead->texture, &texture)
                           : cache.CreateTextureFromFile(device, path, &texture);
    return SUCCEEDED(hr) ? texture : nullptr;
}

// Reads the texture files of the prepared model's materials through `textures`, found as the
// device's thread will look for them.
void PrepareMaterialTextures(const std::string& modelPath, CTexturePreparation& textures,
                             PreparedSceneMesh& prepared)
{
    const std::vector<platform::XMaterial>& materials = prepared.mesh.cpu.materials;
    WCHAR meshFolder[MAX_PATH];
    if (FAILED(prepared.mesh.result) || !FindMeshFolder(platform::Utf8ToWide(modelPath).c_str(), meshFolder))
        return;
    try
    {
        CMediaListing listing;
        prepared.textures.resize(materials.size());
        // A load stopped, or out of steps, leaves the rest to the device's thread.
        for (std::size_t i = 0; i < materials.size() && !listing.Stopped(); ++i)
        {
            const platform::XMaterial& material = materials[i];
            WCHAR name[MAX_PATH];
            WCHAR path[MAX_PATH];
            bool besideModel = false;
            if (!material.hasTexture || material.embeddedTexture ||
                !ConvertFileName(material.textureFilename.c_str(), name) ||
                !FindMaterialTextureQuietly(meshFolder, name, path, &besideModel, &listing))
                continue;
            if (listing.Stopped())
                break;
            PreparedMaterialTexture& texture = prepared.textures[i];
            texture.path = path;
            texture.besideModel = besideModel;
            texture.texture = textures.Prepare(path);
        }
    }
    catch (const std::bad_alloc&)
    {
        // The device's thread reads the files itself.
        prepared.textures.clear();
    }
}

// Whether the bytes are a PNG or a JPEG image, the two kinds a model may hold inside it.
bool IsPngOrJpeg(const std::vector<std::uint8_t>& bytes)
{
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0)
        return true;
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The texture of an image held inside the model file; none, with the reason in the debugger
// output, when it is no PNG or JPEG image or cannot be decoded.
IDirect3DTexture9* CreateEmbeddedTexture(IDirect3DDevice9* device, LPCWSTR meshPath,
                                         const platform::XEmbeddedImage& image)
{
    const std::string type = image.mimeType.empty() ? std::string("of no stated type") : image.mimeType;
    if (!IsPngOrJpeg(image.bytes))
    {
        OutputDebugStringA(("CShadedMesh: " + platform::WideToUtf8(meshPath) +
                            ": an image held in the model (" + type +
                            ") is not a PNG or JPEG image; the material is drawn white\n")
                               .c_str());
        return nullptr;
    }
    // The image came from a model file, whose size bounds it below what the call's size can count.
    static_assert(platform::kMaxModelFileBytes <= 0xFFFFFFFFu);
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemory(device, image.bytes.data(),
                                                 static_cast<UINT>(image.bytes.size()), &texture)))
    {
        // The texture call has told why; this names the model it belongs to.
        OutputDebugStringA(("CShadedMesh: " + platform::WideToUtf8(meshPath) +
                            ": an image held in the model (" + type +
                            ") cannot be made a texture; the material is drawn white\n")
                               .c_str());
        return nullptr;
    }
    return texture;
}

// Only values the effect can take as they are stored in the file: numbers, flags and texts.
void ApplyEffectDefaults(ID3DXEffect* effect, const D3DXEFFECTINSTANCE& instance)
{
    for (DWORD d = 0; d < instance.NumDefaults; ++d)
    {
        const D3DXEFFECTDEFAULT& value = instance.pDefaults[d];
        if (!value.pParamName)
            continue;
        D3DXHANDLE parameter = effect->GetParameterByName(nullptr, value.pParamName);
        D3DXPARAMETER_DESC desc{};
        if (!parameter || FAILED(effect->GetParameterDesc(parameter, &desc)))
            continue;
        if (desc.Type == D3DXPT_BOOL || desc.Type == D3DXPT_INT || desc.Type == D3DXPT_FLOAT ||
            desc.Type == D3DXPT_STRING)
            effect->SetValue(value.pParamName, value.pValue, value.NumBytes);
    }
}

} // namespace

// ===================================================================== MeshMaterial

MeshMaterial::MeshMaterial(const MeshMaterial& other)
    : pMatEffect(other.pMatEffect), hBlock(other.hBlock), pMatTexture(other.pMatTexture)
{
    if (pMatEffect)
        pMatEffect->AddRef();
    if (pMatTexture)
        pMatTexture->AddRef();
}

MeshMaterial& MeshMaterial::operator=(const MeshMaterial& other)
{
    if (this != &other)
    {
        MeshMaterial copy(other);
        std::swap(pMatEffect, copy.pMatEffect);
        std::swap(hBlock, copy.hBlock);
        std::swap(pMatTexture, copy.pMatTexture);
    }
    return *this;
}

MeshMaterial::~MeshMaterial()
{
    Clear();
}

void MeshMaterial::Clear()
{
    ReleaseAndClear(pMatEffect);
    ReleaseAndClear(pMatTexture);
    hBlock = nullptr;
}

// ===================================================================== CShadedMesh: copies

CShadedMesh::CShadedMesh(const CShadedMesh& other)
{
    CopyFrom(other);
}

CShadedMesh::CShadedMesh(CShadedMesh&& other) noexcept
    : pGeometry(std::exchange(other.pGeometry, nullptr)),
      pMaterialTable(std::exchange(other.pMaterialTable, nullptr)),
      nMaterials(std::exchange(other.nMaterials, 0))
{
    StringCchCopyW(strSourcePath, MAX_PATH, other.strSourcePath);
}

CShadedMesh& CShadedMesh::operator=(const CShadedMesh& other)
{
    if (this != &other)
    {
        Unload();
        CopyFrom(other);
    }
    return *this;
}

CShadedMesh& CShadedMesh::operator=(CShadedMesh&& other) noexcept
{
    if (this != &other)
    {
        Unload();
        StringCchCopyW(strSourcePath, MAX_PATH, other.strSourcePath);
        pGeometry = std::exchange(other.pGeometry, nullptr);
        pMaterialTable = std::exchange(other.pMaterialTable, nullptr);
        nMaterials = std::exchange(other.nMaterials, 0);
    }
    return *this;
}

CShadedMesh::~CShadedMesh()
{
    Unload();
}

void CShadedMesh::CopyFrom(const CShadedMesh& other)
{
    StringCchCopyW(strSourcePath, MAX_PATH, other.strSourcePath);
    pGeometry = other.pGeometry;
    if (pGeometry)
        pGeometry->AddRef();
    if (other.pMaterialTable && other.nMaterials > 0)
    {
        // A copy that cannot get its records keeps the mesh and draws nothing.
        pMaterialTable = new (std::nothrow) MeshMaterial[other.nMaterials];
        if (pMaterialTable)
        {
            for (DWORD i = 0; i < other.nMaterials; ++i)
                pMaterialTable[i] = other.pMaterialTable[i];
            nMaterials = other.nMaterials;
        }
    }
}

// ===================================================================== CShadedMesh: load, draw, unload

PreparedSceneMesh PrepareSceneMesh(const std::string& path, CTexturePreparation* textures)
{
    // The file's load and its materials' look-ups spend one budget: the caller's, or one of their own.
    std::optional<platform::LoadBudget> ownBudget;
    std::optional<platform::LoadBudgetScope> ownScope;
    if (!platform::CurrentLoadBudget())
        ownScope.emplace(ownBudget.emplace(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps));
    // No adjacency is asked of the load: only a model without normals uses it, and that model gets
    // it from its vertices in the scene's layout, for its normals.
    PreparedSceneMesh prepared;
    prepared.mesh = platform::PrepareMeshFromX(path, false);
    platform::PrepareMeshInLayout(prepared.mesh, g_SceneVertexElements);
    if (textures)
        PrepareMaterialTextures(path, *textures, prepared);
    return prepared;
}

HRESULT CShadedMesh::Load(IDirect3DDevice9* device, LPCWSTR path)
{
    PreparedSceneMesh prepared;
    if (device)
        prepared = PrepareSceneMesh(path ? platform::WideToUtf8(path) : std::string());
    return Load(device, path, prepared);
}

HRESULT CShadedMesh::Load(IDirect3DDevice9* device, LPCWSTR path, PreparedSceneMesh& preparedScene)
{
    platform::PreparedMesh& prepared = preparedScene.mesh;
    Unload();
    StringCchCopyW(strSourcePath, MAX_PATH, path ? path : u"");

    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* instances = nullptr;
    DWORD materialCount = 0;
    // The vertices are already in the scene's layout with their normals: one device mesh is made.
    HRESULT hr = platform::CreatePreparedMesh(prepared, D3DXMESH_MANAGED, device, nullptr, &materials,
                                              &instances, &materialCount, &pGeometry);
    if (FAILED(hr))
    {
        platform::ReportMeshLoadFailure(platform::WideToUtf8(strSourcePath), prepared.failure.reason);
        return hr;
    }

    // The buffers are released on every way out below.
    struct LoadBuffers
    {
        ID3DXBuffer*& m;
        ID3DXBuffer*& e;
        ~LoadBuffers()
        {
            ReleaseAndClear(m);
            ReleaseAndClear(e);
        }
    } releaseBuffers{materials, instances};

    WCHAR meshFolder[MAX_PATH];
    if (!FindMeshFolder(strSourcePath, meshFolder))
        meshFolder[0] = 0;

    // The folders the materials' files are looked for in are listed once for all of them.
    CMediaListing listing;
    if (materialCount > 0)
    {
        pMaterialTable = new (std::nothrow) MeshMaterial[materialCount];
        if (!pMaterialTable)
        {
            prepared.failure = {platform::FailureKind::OutOfMemory, prepared.failure.format, "out of memory"};
            return E_OUTOFMEMORY;
        }
    }
    const D3DXMATERIAL* materialList =
        materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
    const D3DXEFFECTINSTANCE* instanceList =
        instances ? static_cast<const D3DXEFFECTINSTANCE*>(instances->GetBufferPointer()) : nullptr;

    for (DWORD i = 0; i < materialCount; ++i)
    {
        MeshMaterial& record = pMaterialTable[i];
        if (instanceList)
            record.pMatEffect = CreateMaterialEffect(device, meshFolder, instanceList[i], listing);
        if (!record.pMatEffect && g_pSceneEffect)
        {
            record.pMatEffect = g_pSceneEffect;
            record.pMatEffect->AddRef();
        }
        if (!record.pMatEffect)
            continue; // no scene effect either: the material is not drawn

        ID3DXEffect* effect = record.pMatEffect;
        D3DXHANDLE technique = nullptr;
        effect->FindNextValidTechnique(nullptr, &technique);
        effect->SetTechnique(technique);

        effect->BeginParameterBlock();
        if (instanceList)
            ApplyEffectDefaults(effect, instanceList[i]);
        const platform::XEmbeddedImage* embedded =
            i < prepared.cpu.materials.size() ? prepared.cpu.materials[i].embeddedTexture.get() : nullptr;
        if (embedded)
            record.pMatTexture = CreateEmbeddedTexture(device, strSourcePath, *embedded);
        else if (materialList)
            record.pMatTexture = CreateMaterialTexture(
                device, meshFolder, materialList[i].pTextureFilename,
                i < preparedScene.textures.size() ? &preparedScene.textures[i] : nullptr, listing);
        if (!record.pMatTexture && g_pWhiteTex)
        {
            record.pMatTexture = g_pWhiteTex;
            record.pMatTexture->AddRef();
        }
        if (effect->GetParameterByName(nullptr, "g_txScene"))
            effect->SetTexture("g_txScene", record.pMatTexture);
        if (effect->GetParameterByName(nullptr, "g_txEnvMap"))
            effect->SetTexture("g_txEnvMap", g_pLobbyCube);
        record.hBlock = effect->EndParameterBlock();
    }
    nMaterials = materialCount;
    return S_OK;
}

void CShadedMesh::Draw(IDirect3DDevice9* /*device*/) const
{
    if (!pGeometry)
        return;
    for (DWORD i = 0; i < nMaterials; ++i)
    {
        const MeshMaterial& record = pMaterialTable[i];
        if (!record.pMatEffect)
            continue;
        record.pMatEffect->ApplyParameterBlock(record.hBlock);
        UINT passes = 0;
        if (FAILED(record.pMatEffect->Begin(&passes, 0)))
            continue;
        for (UINT pass = 0; pass < passes; ++pass)
        {
            record.pMatEffect->BeginPass(pass);
            pGeometry->DrawSubset(i);
            record.pMatEffect->EndPass();
        }
        record.pMatEffect->End();
    }
}

void CShadedMesh::Unload()
{
    delete[] pMaterialTable;
    pMaterialTable = nullptr;
    nMaterials = 0;
    ReleaseAndClear(pGeometry);
}
