// This file contains the worker threads of chain loading. A worker takes the next model that is
// not yet started, within a few of the one the device's thread waits for or while what waits
// prepared is small, prepares it without the lock and marks it ready.
#include "scene/chain_preparation.h"

#include "scene/shaded_mesh.h"
#include "scene/worker_pool.h"

#include "platform/core/load_limits.h"
#include "platform/framework/resource_cache.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>

namespace
{

// What a prepared model holds in memory, near enough to bound what waits to be taken.
// Textures that models share are counted with each of them.
std::size_t HeldBytes(const PreparedSceneMesh& prepared)
{
    const platform::PreparedMesh& mesh = prepared.mesh;
    const platform::XMesh& cpu = mesh.cpu;
    std::size_t bytes = mesh.vertices.size() +
                        sizeof(float) * (cpu.positions.size() + cpu.normals.size() + cpu.texCoords.size()) +
                        sizeof(std::uint32_t) *
                            (cpu.colors.size() + cpu.indices.size() + cpu.attributes.size() +
                             cpu.adjacency.size() + mesh.data.indices.size() + mesh.data.attributes.size());
    for (const PreparedMaterialTexture& texture : prepared.textures)
        if (texture.texture)
            for (const std::vector<std::uint8_t>& surface : texture.texture->image.surfaces)
                bytes += surface.size();
    return bytes;
}

// The pool of every chain's loads; never destroyed, as a preparation may end at the program's exit.
platform::LoadBudget& SharedChainPool()
{
    static platform::LoadBudget& pool =
        *new platform::LoadBudget(platform::ChainLoadByteBound(), std::numeric_limits<std::uint64_t>::max());
    return pool;
}

} // namespace

CChainPreparation::CChainPreparation(std::vector<std::string> paths, int workers, std::size_t heldBytes)
    : paths_(std::move(paths)), pool_(SharedChainPool()),
      textures_(DXUTGetGlobalResourceCache().CachedTextureFiles()), prepared_(paths_.size()),
      ready_(paths_.size(), false), heldBytes_(heldBytes)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    StartWorkers(workers);
}

const platform::LoadBudget& CChainPreparation::Pool()
{
    return SharedChainPool();
}

void CChainPreparation::Widen(int workers)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    StartWorkers(workers);
    changed_.notify_all();
}

void CChainPreparation::StartWorkers(int workers)
{
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 0)), paths_.size());
    // When no more threads can be started, those that did go on, and the models no worker reaches
    // are prepared when taken.
    while (started_ < count && CWorkerPool::Shared().Run(
                                   [this]
                                   {
                                       Work();
                                       Finished();
                                   }))
    {
        ++started_;
        ++running_;
    }
    ahead_ = 2 * started_;
}

CChainPreparation::~CChainPreparation()
{
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return running_ == 0; });
    pool_.Release(held_); // the models never taken
}

void CChainPreparation::Finished()
{
    // Told with the lock held: once it is let go, the preparation may be gone.
    const std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    changed_.notify_all();
}

int CChainPreparation::WorkersFor(std::size_t models)
{
    // The device's thread has its own work; the others share the models, up to a handful.
    const unsigned processors = std::max(std::thread::hardware_concurrency(), 2u);
    return static_cast<int>(std::min<std::size_t>({models, processors - 1, 8}));
}

void CChainPreparation::Work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        changed_.wait(lock, [this] { return stopping_ || next_ >= paths_.size() || MayStartNext(); });
        if (stopping_ || next_ >= paths_.size())
            return;
        const std::size_t index = next_++;
        lock.unlock();
        PreparedSceneMesh prepared = Prepare(index);
        lock.lock();
        Keep(index, std::move(prepared));
        changed_.notify_all();
    }
}

bool CChainPreparation::MayStartNext() const
{
    // Large models loading side by side could fill the pool together: a new one waits while it is
    // half full, and the device's thread prepares what it takes itself if need be.
    return (next_ < taken_ + ahead_ || held_ < heldBytes_) && pool_.Reserved() <= pool_.Limit() / 2;
}

PreparedSceneMesh CChainPreparation::Prepare(std::size_t index)
{
    platform::LoadBudget budget(platform::kMaxModelLoadBytes, std::numeric_limits<std::uint64_t>::max(),
                                &pool_);
    const platform::LoadBudgetScope scope(budget);
    return PrepareSceneMesh(paths_[index], &textures_);
}

void CChainPreparation::Keep(std::size_t index, PreparedSceneMesh prepared)
{
    const std::size_t bytes = HeldBytes(prepared);
    // A waiting model stays counted in the pool, so that loads started after it see what it holds.
    pool_.Hold(bytes);
    held_ += bytes;
    prepared_[index] = std::move(prepared);
    ready_[index] = true;
}

PreparedSceneMesh CChainPreparation::Take(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (index >= paths_.size())
        return {};
    taken_ = std::max(taken_, index);
    changed_.notify_all();
    if (!ready_[index] && (started_ == 0 || index >= next_))
    {
        // No worker has it: prepare it here, so that it is never waited for in vain.
        next_ = std::max(next_, index + 1);
        lock.unlock();
        PreparedSceneMesh prepared = Prepare(index);
        lock.lock();
        Keep(index, std::move(prepared));
    }
    changed_.wait(lock, [&] { return ready_[index]; });
    taken_ = std::max(taken_, index + 1);
    const std::size_t bytes = HeldBytes(prepared_[index]);
    pool_.Release(bytes);
    held_ -= std::min(held_, bytes);
    changed_.notify_all();
    return std::move(prepared_[index]);
}
