// This file contains chain loading and ReloadChain. The chain is read around its ring (so the book
// ends where it started) with the book's current object at entry g_nCurrent, and every object
// keeps its own cell: a model that fails to load stands as a placeholder with the reason, so turns,
// Delete and the exchanges reach every object. Loading never changes the book's current object.
#include "scene/chain_loading.h"

#include "app/app_globals.h"
#include "book/book_grid.h"
#include "book/carousel.h"
#include "scene/chain_preparation.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"
#include "scene/model_problem.h"

#include "platform/core/debug_output.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/xfile/d3dx_mesh.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

int g_nChainWorkers = -1; // below 0: as many as the machine offers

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

// The ring keeps its radius of 3 up to this many objects; beyond it the circumference grows with
// the count, so neighbours keep the spacing they have at this count and never hide the front object.
constexpr int kObjectsAtBaseRadius = 13;
constexpr float kBaseRingRadius = 3.0f;

float RingRadiusFor(int objects)
{
    if (objects <= kObjectsAtBaseRadius)
        return kBaseRingRadius;
    return kBaseRingRadius * static_cast<float>(objects) / static_cast<float>(kObjectsAtBaseRadius);
}

void MoveBook(CCarousel* carousel, int cells)
{
    for (; cells > 0; --cells)
        carousel->MoveRight();
    for (; cells < 0; ++cells)
        carousel->MoveLeft();
}

// Reads `count` objects into the entries, entry i holding the object i - g_nCurrent cells right of
// the current one (cyclically when the whole chain is shown), and leaves the book where it was.
void ReadEntries(CCarousel* carousel, int count, int chainLength)
{
    // A chain that fits is read once around from the current object; a longer one is read as a
    // window that holds the current object at g_nCurrent.
    const int first = chainLength > count ? -g_nCurrent : 0;
    MoveBook(carousel, first);
    for (int j = 0; j < count; ++j)
    {
        const int entry = ((g_nCurrent + first + j) % count + count) % count;
        ObjectInfo& info = g_ObjectInfo[entry];
        platform::Utf8ToWideTruncated(carousel->GetName(), info.strName, MAX_PATH);
        platform::Utf8ToWideTruncated(carousel->GetPath(), info.strPath, MAX_PATH);
        info.nMaterials = 0;
        g_ChainRefs[entry] = carousel->GetRef();
        OutputDebugStringW(info.strPath);
        OutputDebugStringW(u"\n");
        carousel->MoveRight();
    }
    // Once around a chain that fits comes back by itself.
    if (chainLength > count)
        MoveBook(carousel, -(first + count));
}

} // namespace

void LoadChain(IDirect3DDevice9* device)
{
    g_fSpinLeft = 0.0f;
    D3DXMatrixIdentity(&g_mSpin);
    EndObjectDrag();

    CCarousel* carousel = g_pCarousel;
    const int chainLength = carousel ? std::max(carousel->GetChainCount(), 0) : 0;
    const int count = std::min(chainLength, kMaxChainObjects);
    g_ChainMeshes.clear();
    g_ChainNormalizers.clear();
    g_nMeshes = 0;
    g_nFailedModels = 0;
    g_nObjects = count;
    g_nChainLength = chainLength;
    g_fRingRadius = RingRadiusFor(count);
    if (count == 0)
    {
        g_nCurrent = 0;
        return;
    }

    // The book's current object stays current: it is placed at the stored slot, brought into range.
    Book* book = carousel->m_pBook;
    g_nCurrent = std::clamp(BookGetSlot(book), 0, count - 1);
    BookSetSlot(book, g_nCurrent);
    ReadEntries(carousel, count, chainLength);

    g_ChainMeshes.resize(static_cast<std::size_t>(count));
    g_ChainNormalizers.resize(static_cast<std::size_t>(count));
    // The files are read, parsed and built on worker threads; the device objects are made here, in
    // chain order, so the ring and everything it says are as if one thread did it all.
    std::vector<std::string> paths;
    for (int k = 0; k < count; ++k)
        paths.push_back(platform::WideToUtf8(g_ObjectInfo[k].strPath));
    CChainPreparation preparation(
        std::move(paths), g_nChainWorkers < 0 ? CChainPreparation::WorkersFor(static_cast<std::size_t>(count))
                                              : g_nChainWorkers);
    for (int k = 0; k < count; ++k)
    {
        const std::size_t entry = static_cast<std::size_t>(k);
        g_ObjectArcBalls.try_emplace(g_ChainRefs[k]);
        CShadedMesh& mesh = g_ChainMeshes[entry];
        platform::PreparedMesh prepared = preparation.Take(entry);
        const HRESULT hr = mesh.Load(device, g_ObjectInfo[k].strPath, prepared);
        if (FAILED(hr))
        {
            mesh.Unload();
            g_ChainProblems[k] = DiagnoseModelFailure(hr, g_ObjectInfo[k].strPath);
            D3DXMatrixIdentity(&g_ChainNormalizers[entry]);
            ++g_nFailedModels;
            continue;
        }
        g_ChainProblems[k] = ModelProblem::None;
        g_ObjectInfo[k].nMaterials = mesh.nMaterials;
        g_ChainNormalizers[entry] = NormalizingMatrix(mesh.pGeometry);
    }
    g_nMeshes = count;
}

void SetChainWorkers(int workers)
{
    g_nChainWorkers = workers;
}

ArcBall* EntryArcBall(int entry)
{
    if (entry < 0 || entry >= g_nObjects)
        return nullptr;
    const auto found = g_ObjectArcBalls.find(g_ChainRefs[entry]);
    return found != g_ObjectArcBalls.end() ? &found->second : nullptr;
}

void EndObjectDrag()
{
    if (g_pDragArcBall)
        g_pDragArcBall->EndDrag();
    g_pDragArcBall = nullptr;
}

void ForgetObject(int ref)
{
    const auto found = g_ObjectArcBalls.find(ref);
    if (found == g_ObjectArcBalls.end())
        return;
    if (g_pDragArcBall == &found->second)
        g_pDragArcBall = nullptr;
    g_ObjectArcBalls.erase(found);
}

void ForgetAllObjects()
{
    g_pDragArcBall = nullptr;
    g_ObjectArcBalls.clear();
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
