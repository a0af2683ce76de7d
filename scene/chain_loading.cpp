// This file contains chain loading and ReloadChain. The chain is read once around its ring from the
// book's current object (so the book ends where it started), each model is loaded as a shaded mesh
// with its normalising matrix, and the loaded models are placed so that entry g_nCurrent is the
// book's current object. Models that fail to load are left out; when the current object itself
// fails, the book moves right to the first object that loaded.
#include "scene/chain_loading.h"

#include "app/app_globals.h"
#include "book/book_grid.h"
#include "book/carousel.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"

#include "platform/core/debug_output.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/xfile/d3dx_mesh.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// Centres the model's bounding sphere at the origin and scales it to radius 1; identity when the
// sphere cannot be computed, no scaling for a sphere without size.
D3DXMATRIX NormalizingMatrix(ID3DXMesh* mesh)
{
    D3DXMATRIX normalizer;
    D3DXMatrixIdentity(&normalizer);
    void* vertices = nullptr;
    if (!mesh || FAILED(mesh->LockVertexBuffer(0, &vertices)))
        return normalizer;
    D3DXVECTOR3 centre;
    FLOAT radius = 0.0f;
    if (SUCCEEDED(D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(vertices), mesh->GetNumVertices(),
                                            mesh->GetNumBytesPerVertex(), &centre, &radius)))
    {
        D3DXMATRIX scaling;
        D3DXMatrixTranslation(&normalizer, -centre.x, -centre.y, -centre.z);
        if (radius > 0.0f)
        {
            D3DXMatrixScaling(&scaling, 1.0f / radius, 1.0f / radius, 1.0f / radius);
            D3DXMatrixMultiply(&normalizer, &normalizer, &scaling);
        }
    }
    mesh->UnlockVertexBuffer();
    return normalizer;
}

struct LoadedObject
{
    ObjectInfo info;
    int ringOffset = 0; // book moves to the right from the current object
    CShadedMesh mesh;
    D3DXMATRIX normalizer;
};

} // namespace

void LoadChain(IDirect3DDevice9* device)
{
    g_fSpinLeft = 0.0f;
    D3DXMatrixIdentity(&g_mSpin);

    CCarousel* carousel = g_pCarousel;
    const int chainCount = carousel ? carousel->GetChainCount() : 0;
    const int readCount = std::min(chainCount, kMaxChainObjects);

    // One full turn of the ring: the book's current object is the same afterwards.
    std::vector<ObjectInfo> read(static_cast<std::size_t>(readCount));
    for (int k = 0; k < chainCount; ++k)
    {
        if (k < readCount)
        {
            ObjectInfo& entry = read[static_cast<std::size_t>(k)];
            const std::string name = carousel->GetName();
            const std::string path = carousel->GetPath();
            platform::Utf8ToWideTruncated(name, entry.strName, MAX_PATH);
            platform::Utf8ToWideTruncated(path, entry.strPath, MAX_PATH);
            entry.nMaterials = 0;
            OutputDebugStringW(entry.strPath);
            OutputDebugStringW(u"\n");
        }
        carousel->MoveRight();
    }
    if (g_ChainArcBalls.size() < static_cast<std::size_t>(readCount))
        g_ChainArcBalls.resize(static_cast<std::size_t>(readCount));

    std::vector<LoadedObject> loaded;
    loaded.reserve(static_cast<std::size_t>(readCount));
    for (int k = 0; k < readCount; ++k)
    {
        CShadedMesh mesh;
        if (FAILED(mesh.Load(device, read[static_cast<std::size_t>(k)].strPath)))
            continue;
        LoadedObject& object = loaded.emplace_back();
        object.info = read[static_cast<std::size_t>(k)];
        object.info.nMaterials = mesh.nMaterials;
        object.ringOffset = k;
        object.normalizer = NormalizingMatrix(mesh.pGeometry);
        object.mesh = std::move(mesh);
    }

    const int meshCount = static_cast<int>(loaded.size());
    g_ChainMeshes.clear();
    g_ChainNormalizers.clear();
    g_nMeshes = 0;
    g_nObjects = meshCount;
    if (meshCount == 0)
    {
        g_nCurrent = 0;
        return;
    }

    // The object in front must be the book's current one, and it must be on the ring.
    for (int step = 0; step < loaded.front().ringOffset; ++step)
        carousel->MoveRight();
    Book* book = carousel->m_pBook;
    g_nCurrent = std::clamp(BookGetSlot(book), 0, meshCount - 1);
    BookSetSlot(book, g_nCurrent);

    g_ChainMeshes.resize(static_cast<std::size_t>(meshCount));
    g_ChainNormalizers.resize(static_cast<std::size_t>(meshCount));
    for (int j = 0; j < meshCount; ++j)
    {
        const std::size_t entry = static_cast<std::size_t>((g_nCurrent + j) % meshCount);
        LoadedObject& object = loaded[static_cast<std::size_t>(j)];
        g_ObjectInfo[entry] = object.info;
        g_ChainMeshes[entry] = std::move(object.mesh);
        g_ChainNormalizers[entry] = object.normalizer;
        const int nextOffset = j + 1 < meshCount ? loaded[static_cast<std::size_t>(j + 1)].ringOffset
                                                 : chainCount + loaded.front().ringOffset;
        g_ChainRingSteps[entry] = nextOffset - object.ringOffset;
    }
    g_nMeshes = meshCount;
}

void ReloadChain()
{
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    if (!device)
        return;
    OnDeviceLost(nullptr);
    OnDeviceDestroyed(nullptr);
    if (g_pCarousel)
    {
        g_nCurrent = BookGetSlot(g_pCarousel->m_pBook);
        g_nObjects = g_pCarousel->GetChainCount();
    }
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    OnDeviceCreated(device, backBuffer, nullptr);
    OnDeviceReset(device, backBuffer, nullptr);
}
