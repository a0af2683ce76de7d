// This file contains the worker threads of chain loading. A worker takes the next model that is
// not yet started, within a few of those handed out or while what waits prepared is small,
// prepares it without the lock under the model's own budget and marks it ready; once the
// preparation is stopped, what a worker still makes is dropped.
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

// Set by tests only; a worker takes a copy, as loads stopped before may still be running when a test
// sets it.
std::mutex g_loadHookMutex;
std::function<void(const std::string&)> g_loadHook;

std::function<void(const std::string&)> LoadHook()
{
    const std::lock_guard<std::mutex> lock(g_loadHookMutex);
    return g_loadHook;
}

// The pool of every chain's loads, the current chain's and the one prepared ahead; never
// destroyed, as a preparation may end at the program's exit.
platform::LoadBudget& SharedChainPool()
{
    static platform::LoadBudget& pool =
        *new platform::LoadBudget(platform::ChainLoadByteBound(), std::numeric_limits<std::uint64_t>::max());
    return pool;
}

// The budget one model's load runs with, made current on the thread that loads it: it draws on
// the chain's pool, so that loads side by side stay within the machine's bound together.
std::unique_ptr<platform::LoadBudget> ModelLoadBudget()
{
    return std::make_unique<platform::LoadBudget>(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps,
                                                  &SharedChainPool());
}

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

} // namespace

CChainPreparation::CChainPreparation(std::vector<std::string> paths, int workers, std::size_t heldBytes)
    : paths_(std::move(paths)), textures_(DXUTGetGlobalResourceCache().CachedTextureFiles()),
      prepared_(paths_.size()), ready_(paths_.size(), false), handedOut_(paths_.size(), false),
      budgets_(paths_.size()), heldBytes_(heldBytes)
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
    Stop();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return running_ == 0; });
}

void CChainPreparation::Stop()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const std::unique_ptr<platform::LoadBudget>& budget : budgets_)
        if (budget)
            budget->Cancel();
    changed_.notify_all();
}

void CChainPreparation::Drop(std::size_t index)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (index >= paths_.size() || handedOut_[index])
        return;
    if (ready_[index])
    {
        HandOut(index);
        return;
    }
    handedOut_[index] = true;
    ++taken_;
    // A running load still reads under its budget: it is only cancelled here, and goes once the
    // reader is back (Prepare).
    if (budgets_[index])
        budgets_[index]->Cancel();
    changed_.notify_all();
}

bool CChainPreparation::WorkersEnded()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_ == 0;
}

void CChainPreparation::SetLoadHook(std::function<void(const std::string& path)> hook)
{
    const std::lock_guard<std::mutex> lock(g_loadHookMutex);
    g_loadHook = std::move(hook);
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
        SkipDropped();
        if (stopping_ || next_ >= paths_.size())
            return;
        Prepare(next_++, lock);
        changed_.notify_all();
    }
}

void CChainPreparation::Prepare(std::size_t index, std::unique_lock<std::mutex>& lock)
{
    budgets_[index] = ModelLoadBudget();
    platform::LoadBudget& budget = *budgets_[index];
    lock.unlock();
    PreparedSceneMesh prepared;
    {
        const platform::LoadBudgetScope scope(budget);
        if (const std::function<void(const std::string&)> hook = LoadHook())
            hook(paths_[index]);
        // A load stopped before its reader started has nothing to read.
        if (!budget.Cancelled())
            prepared = PrepareSceneMesh(paths_[index], &textures_);
    }
    lock.lock();
    // Nobody takes the models of a stopped preparation, nor a dropped one: what they hold goes now.
    if (stopping_ || handedOut_[index])
    {
        budgets_[index].reset();
        return;
    }
    Keep(index, std::move(prepared));
}

void CChainPreparation::SkipDropped()
{
    while (next_ < paths_.size() && handedOut_[next_])
        ++next_;
}

bool CChainPreparation::MayStartNext() const
{
    // Large models loading side by side could fill the pool together: a new one waits while it is
    // half full, and the device's thread prepares what it takes itself if need be.
    return (next_ < taken_ + ahead_ || held_ < heldBytes_) &&
           SharedChainPool().Reserved() <= SharedChainPool().Limit() / 2;
}

void CChainPreparation::Keep(std::size_t index, PreparedSceneMesh prepared)
{
    const std::size_t bytes = HeldBytes(prepared);
    held_ += bytes;
    // What the load reserved as it read has gone; what the model holds while it waits stays
    // counted, in the pool as well, until it is handed out and its budget goes.
    if (platform::LoadBudget* budget = budgets_[index].get())
    {
        budget->Release(budget->Reserved());
        budget->Hold(bytes);
    }
    prepared_[index] = std::move(prepared);
    ready_[index] = true;
}

PreparedSceneMesh CChainPreparation::Take(std::size_t index)
{
    std::optional<PreparedSceneMesh> prepared = TakeBy(index, std::chrono::steady_clock::time_point::max());
    return prepared ? std::move(*prepared) : PreparedSceneMesh{};
}

std::optional<PreparedSceneMesh> CChainPreparation::TakeBy(std::size_t index,
                                                           std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (index >= paths_.size() || handedOut_[index] || stopping_)
        return std::nullopt;
    // No worker has it: it is prepared here, so that it is never waited for in vain. A taker with
    // a deadline leaves it to the workers when there are any, as preparing it could pass it.
    const bool withoutDeadline = deadline == std::chrono::steady_clock::time_point::max();
    if (!ready_[index] && (started_ == 0 || (withoutDeadline && index >= next_)))
    {
        next_ = std::max(next_, index + 1);
        Prepare(index, lock);
    }
    if (!changed_.wait_until(lock, deadline, [&] { return ready_[index] || stopping_; }) || stopping_)
        return std::nullopt;
    return HandOut(index);
}

std::optional<ArrivedSceneMesh> CChainPreparation::TakeArrived(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto firstArrived = [this]
    {
        std::size_t index = 0;
        while (index < paths_.size() && !(ready_[index] && !handedOut_[index]))
            ++index;
        return index;
    };
    if (stopping_ || taken_ >= paths_.size())
        return std::nullopt;
    SkipDropped();
    if (started_ == 0 && firstArrived() == paths_.size() && next_ < paths_.size())
        Prepare(next_++, lock);
    std::size_t index = paths_.size();
    changed_.wait_until(lock, deadline,
                        [&] { return stopping_ || (index = firstArrived()) < paths_.size(); });
    if (stopping_ || index >= paths_.size())
        return std::nullopt;
    return ArrivedSceneMesh{index, HandOut(index)};
}

std::size_t CChainPreparation::Taken()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

PreparedSceneMesh CChainPreparation::HandOut(std::size_t index)
{
    handedOut_[index] = true;
    ++taken_;
    held_ -= std::min(held_, HeldBytes(prepared_[index]));
    // The model is no load's any more: its budget goes, and a stop can no longer reach it.
    budgets_[index].reset();
    changed_.notify_all();
    return std::move(prepared_[index]);
}
