// This file contains chain loading and ReloadChain. The chain is read around its ring (so the book
// ends where it started) with the book's current object at entry g_nCurrent, and every object
// keeps its own cell: a model still loading or that failed to load stands as a placeholder, so
// turns, Delete and the exchanges reach every object. Loading never changes the book's current
// object; a turn moves a window by one object, loading the one that enters. A load replaced or
// stopped is kept until its workers end, so that nobody waits for them.
#include "scene/chain_loading.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "scene/chain_preparation.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"
#include "input/object_statics.h"

#include "platform/core/debug_output.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/loading/d3dx_mesh.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

int g_nChainWorkers = -1; // below 0: as many as the machine offers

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

// Visits `count` objects, visit(entry) with the book on the object of entry i, the object i - current
// cells right of the current one (cyclically when the whole chain is shown, brought into the
// window's cells from kWindowObjectsLeft left to the rest right of it when a window is), and leaves
// the book where it was.
template <typename Visit>
void VisitEntries(CCarousel* carousel, int count, int chainLength, int current, Visit visit)
{
    // A chain that fits is read once around from the current object; a longer one is read as a
    // window centred on it, its cells round the ring from entry `current` as the ring draws them.
    const int first = chainLength > count ? -kWindowObjectsLeft : 0;
    // Every object's move reads its content row: the file is locked once for all of them.
    const BookReadScope reading(carousel->m_pBook);
    MoveBook(carousel, first);
    for (int j = 0; j < count; ++j)
    {
        visit(((current + first + j) % count + count) % count);
        carousel->MoveRight();
    }
    // Once around a chain that fits comes back by itself.
    if (chainLength > count)
        MoveBook(carousel, -(first + count));
}

// The objects LoadChain shows: as many as the table holds, the current one at the stored slot
// brought into range.
struct ChainWindow
{
    int chainLength = 0, count = 0, current = 0;
};

ChainWindow ChainWindowOf(CCarousel* carousel)
{
    ChainWindow window;
    window.chainLength = carousel ? std::max(carousel->GetChainCount(), 0) : 0;
    window.count = std::min(window.chainLength, kMaxChainObjects);
    if (window.count > 0)
        window.current = std::clamp(BookGetSlot(carousel->m_pBook), 0, window.count - 1);
    return window;
}

// The path of the object the book is on, as its entry holds it.
std::string EntryPath(CCarousel* carousel, WCHAR (&path)[MAX_PATH])
{
    platform::Utf8ToWideTruncated(carousel->GetPath(), path, MAX_PATH);
    return platform::WideToUtf8(path);
}

// Fills entry `entry` from the object the book is on, as a placeholder that waits for its model,
// and returns the model's path.
std::string ReadEntry(CCarousel* carousel, int entry)
{
    ObjectInfo& info = g_ObjectInfo[entry];
    platform::Utf8ToWideTruncated(carousel->GetName(), info.strName, MAX_PATH);
    std::string path = EntryPath(carousel, info.strPath);
    info.nMaterials = 0;
    g_ChainRefs[entry] = carousel->GetRef();
    g_ObjectArcBalls.try_emplace(g_ChainRefs[entry]);
    g_ChainProblems[entry] = {};
    g_ChainPending[entry] = true;
    OutputDebugStringW(info.strPath);
    OutputDebugStringW(u"\n");
    return path;
}

// Before the device exists its thread is busy making the window and the device: a couple of workers
// read the chain meanwhile, where more would slow that thread down more than they gain.
constexpr int kWorkersAhead = 2;

int WorkersFor(int count)
{
    return g_nChainWorkers < 0 ? CChainPreparation::WorkersFor(static_cast<std::size_t>(count))
                               : g_nChainWorkers;
}

// The models of the chain in the book, started ahead of the device; taken by the next LoadChain
// when it shows the same models.
std::unique_ptr<CChainPreparation> g_pChainAhead;

// How long a chain load waits for its models before the ring is shown with the rest still loading;
// none: until the whole chain is there.
std::optional<std::chrono::milliseconds> g_chainLoadWait;
// The longest a frame waits for models to arrive: without a vertical blank to wait for, the loop
// would otherwise spin while they are read; with one, a frame that waited still meets the next at
// 60 Hz.
constexpr std::chrono::milliseconds kArrivalWait{10};

// The load of the ring's models still arriving, and the device their objects are made for.
std::unique_ptr<CChainPreparation> g_pChainLoad;
IDirect3DDevice9* g_pChainDevice = nullptr;
// Loads no longer wanted, stopped, whose workers are still ending: they go once those have ended,
// so that neither a reload nor a frame waits for a reader to notice.
std::vector<std::unique_ptr<CChainPreparation>> g_RetiredLoads;
// The loads of the objects that entered a window as it moved, one model each, until it arrives.
struct EntryLoad
{
    int entry = 0;
    std::unique_ptr<CChainPreparation> load;
};
std::vector<EntryLoad> g_EntryLoads;

void ReapRetiredLoads()
{
    std::erase_if(g_RetiredLoads,
                  [](const std::unique_ptr<CChainPreparation>& load) { return load->WorkersEnded(); });
}

void Retire(std::unique_ptr<CChainPreparation> load)
{
    if (!load)
        return;
    load->Stop();
    g_RetiredLoads.push_back(std::move(load));
    ReapRetiredLoads();
}

// Ends the load of entry `entry`, if its model is still on its way, and drops the model or the
// placeholder it holds: its object left the window.
void DropEntry(int entry)
{
    if (g_ChainPending[entry])
    {
        if (g_pChainLoad)
            g_pChainLoad->Drop(static_cast<std::size_t>(entry));
        const auto own = std::find_if(g_EntryLoads.begin(), g_EntryLoads.end(),
                                      [entry](const EntryLoad& load) { return load.entry == entry; });
        if (own != g_EntryLoads.end())
        {
            Retire(std::move(own->load));
            g_EntryLoads.erase(own);
        }
        g_ChainPending[entry] = false;
        --g_nPendingModels;
    }
    else if (g_ChainProblems[entry])
        --g_nFailedModels;
    const std::size_t k = static_cast<std::size_t>(entry);
    g_ChainMeshes[k].Unload();
    D3DXMatrixIdentity(&g_ChainNormalizers[k]);
    g_ChainProblems[entry] = {};
}

// Makes the device objects of entry `k` from its prepared model, or its placeholder with the
// reason, and counts it as arrived.
void PlaceModel(int k, PreparedSceneMesh& prepared)
{
    const std::size_t entry = static_cast<std::size_t>(k);
    CShadedMesh& mesh = g_ChainMeshes[entry];
    const HRESULT hr = mesh.Load(g_pChainDevice, g_ObjectInfo[k].strPath, prepared);
    g_ChainPending[k] = false;
    --g_nPendingModels;
    if (FAILED(hr))
    {
        mesh.Unload();
        g_ChainProblems[k] = std::move(prepared.mesh.failure);
        ++g_nFailedModels;
        return;
    }
    g_ChainProblems[k] = {};
    g_ObjectInfo[k].nMaterials = mesh.nMaterials;
    g_ChainNormalizers[entry] = NormalizingMatrix(mesh.pGeometry);
}

} // namespace

D3DXMATRIX NormalizingMatrix(ID3DXMesh* mesh)
{
    D3DXMATRIX normalizer;
    D3DXMatrixIdentity(&normalizer);
    void* vertices = nullptr;
    if (!mesh || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices)))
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

void LoadChain(IDirect3DDevice9* device)
{
    // Models started ahead serve this load or none; the ring's earlier load serves none.
    std::unique_ptr<CChainPreparation> preparation = std::move(g_pChainAhead);
    StopChainLoad();
    g_fSpinLeft = 0.0f;
    D3DXMatrixIdentity(&g_mSpin);
    EndObjectDrag();

    CCarousel* carousel = g_pCarousel;
    const ChainWindow window = ChainWindowOf(carousel);
    const int count = window.count;
    g_ChainMeshes.clear();
    g_ChainNormalizers.clear();
    g_nMeshes = 0;
    g_nFailedModels = 0;
    g_nObjects = count;
    g_nChainLength = window.chainLength;
    g_fRingRadius = RingRadiusFor(count);
    if (count == 0)
    {
        g_nCurrent = 0;
        Retire(std::move(preparation));
        return;
    }

    // The book's current object stays current: it is placed at the stored slot, brought into range.
    g_nCurrent = window.current;
    BookSetSlot(carousel->m_pBook, g_nCurrent);
    std::vector<std::string> paths(static_cast<std::size_t>(count));
    VisitEntries(carousel, count, window.chainLength, g_nCurrent,
                 [&](int entry) { paths[static_cast<std::size_t>(entry)] = ReadEntry(carousel, entry); });

    // Every entry stands on the ring from the start, as a placeholder until its model arrives.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    g_ChainMeshes.resize(static_cast<std::size_t>(count));
    g_ChainNormalizers.assign(static_cast<std::size_t>(count), identity);
    g_nMeshes = count;
    g_nPendingModels = count;
    // The files are read, parsed and built on worker threads; the device objects are made on this
    // thread, first in chain order while the load may wait, then each as it arrives, frame by frame.
    // Models started ahead are used only when they are the models of this chain, in this order.
    if (preparation && preparation->Paths() == paths)
        preparation->Widen(WorkersFor(count));
    else
    {
        Retire(std::move(preparation));
        preparation = std::make_unique<CChainPreparation>(std::move(paths), WorkersFor(count));
    }
    g_pChainLoad = std::move(preparation);
    g_pChainDevice = device;
    const auto deadline = g_chainLoadWait ? std::chrono::steady_clock::now() + *g_chainLoadWait
                                          : std::chrono::steady_clock::time_point::max();
    for (int k = 0; k < count; ++k)
    {
        std::optional<PreparedSceneMesh> prepared =
            g_pChainLoad->TakeBy(static_cast<std::size_t>(k), deadline);
        if (!prepared)
            break;
        PlaceModel(k, *prepared);
    }
    if (g_nPendingModels == 0)
        StopChainLoad();
}

void MoveChainWindow(int step)
{
    CCarousel* carousel = g_pCarousel;
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    if (!carousel || !device || g_nChainLength <= g_nObjects || g_nObjects != kMaxChainObjects ||
        g_nMeshes != g_nObjects || (step != 1 && step != -1))
        return;
    // The cell the object leaving the window held is the one the entering object takes: the one
    // farthest from the front on the side the ring turns from.
    const int offset = step > 0 ? kMaxChainObjects - 1 - kWindowObjectsLeft : -kWindowObjectsLeft;
    const int entry = ((g_nCurrent + offset) % g_nObjects + g_nObjects) % g_nObjects;
    DropEntry(entry);
    std::string path;
    {
        const BookReadScope reading(carousel->m_pBook);
        MoveBook(carousel, offset);
        path = ReadEntry(carousel, entry);
        MoveBook(carousel, -offset);
    }
    ++g_nPendingModels;
    g_pChainDevice = device;
    g_EntryLoads.push_back({entry, std::make_unique<CChainPreparation>(
                                       std::vector<std::string>{std::move(path)}, WorkersFor(1))});
    DXUTRequestNextFrame();
}

void ReloadChainObjects(const std::vector<int>& refs)
{
    CCarousel* carousel = g_pCarousel;
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    if (!carousel || !device)
        return;
    if (g_nMeshes != g_nObjects || g_nObjects != std::min(carousel->GetChainCount(), kMaxChainObjects))
    {
        ReloadChain();
        return;
    }
    const auto content = std::make_unique<BookContent>();
    for (int entry = 0; entry < g_nObjects; ++entry)
    {
        if (std::find(refs.begin(), refs.end(), g_ChainRefs[entry]) == refs.end() ||
            BookFindContent(carousel->m_pBook, g_ChainRefs[entry], content.get()) == 0)
            continue;
        DropEntry(entry);
        ObjectInfo& info = g_ObjectInfo[entry];
        platform::Utf8ToWideTruncated(content->path, info.strPath, MAX_PATH);
        info.nMaterials = 0;
        g_ChainPending[entry] = true;
        ++g_nPendingModels;
        g_pChainDevice = device;
        g_EntryLoads.push_back(
            {entry, std::make_unique<CChainPreparation>(
                        std::vector<std::string>{platform::WideToUtf8(info.strPath)}, WorkersFor(1))});
    }
    UpdateObjectStatics();
    DXUTRequestNextFrame();
}

void AdvanceChainLoad()
{
    ReapRetiredLoads();
    if (!g_pChainLoad && g_EntryLoads.empty())
        return;
    // Models are taken for about a frame: the loop neither spins while it waits for them nor
    // stops answering while many arrive at once.
    const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
    bool arrived = false;
    while (g_pChainLoad && g_nPendingModels > 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::optional<ArrivedSceneMesh> model = g_pChainLoad->TakeArrived(deadline);
        if (!model)
            break;
        PlaceModel(static_cast<int>(model->index), model->prepared);
        arrived = true;
    }
    // The objects that entered the window come as they arrive, each once its own load has it.
    for (auto load = g_EntryLoads.begin(); load != g_EntryLoads.end();)
    {
        std::optional<ArrivedSceneMesh> model = load->load->TakeArrived(deadline);
        if (!model)
        {
            ++load;
            continue;
        }
        PlaceModel(load->entry, model->prepared);
        arrived = true;
        Retire(std::move(load->load));
        load = g_EntryLoads.erase(load);
    }
    if (g_nPendingModels == 0)
        StopChainLoad();
    else
        DXUTRequestNextFrame();
    if (arrived)
        UpdateObjectStatics();
}

void StopChainLoad()
{
    Retire(std::move(g_pChainLoad));
    for (EntryLoad& load : g_EntryLoads)
        Retire(std::move(load.load));
    g_EntryLoads.clear();
    g_pChainDevice = nullptr;
    g_nPendingModels = 0;
    std::fill(std::begin(g_ChainPending), std::end(g_ChainPending), false);
}

void CancelChainLoads()
{
    StopChainLoad();
    DiscardChainAhead();
    for (const std::unique_ptr<CChainPreparation>& load : g_RetiredLoads)
        load->Stop();
}

void WaitForChainLoads()
{
    CancelChainLoads();
    g_RetiredLoads.clear();
}

void SetChainLoadWait(std::optional<std::chrono::milliseconds> wait)
{
    g_chainLoadWait = wait;
}

void PrepareChainAhead()
{
    DiscardChainAhead();
    CCarousel* carousel = g_pCarousel;
    const ChainWindow window = ChainWindowOf(carousel);
    const int workers = std::min(WorkersFor(window.count), kWorkersAhead);
    if (window.count == 0 || workers == 0)
        return;
    std::vector<std::string> paths(static_cast<std::size_t>(window.count));
    VisitEntries(carousel, window.count, window.chainLength, window.current,
                 [&](int entry)
                 {
                     WCHAR path[MAX_PATH];
                     paths[static_cast<std::size_t>(entry)] = EntryPath(carousel, path);
                 });
    g_pChainAhead = std::make_unique<CChainPreparation>(std::move(paths), workers);
}

void DiscardChainAhead()
{
    Retire(std::move(g_pChainAhead));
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
