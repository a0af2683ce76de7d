// This file contains CChainPreparation, which reads, parses and builds the models of a chain on
// worker threads while the device's thread makes the device objects of the models before them. The
// models are handed out in chain order, so the ring is made exactly as one thread would make it;
// the workers never touch the device, the book or the scene's tables. The texture files of the
// models' materials are read and decoded by the workers as well, each once.
#pragma once

#include "scene/shaded_mesh.h"
#include "scene/texture_preparation.h"

#include "platform/core/load_budget.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CChainPreparation
{
public:
    // Starts preparing the models at `paths` (UTF-8) on `workers` threads of the shared worker pool.
    // The workers always run
    // up to two models each beyond the one taken last, and further only while the models prepared
    // and not yet taken hold less than `heldBytes`, so that a chain started before the device
    // exists is ready when its models are taken, and large models never all wait in memory at
    // once. With 0 workers (or when no thread can be started) each model is prepared when taken.
    // Made on the device's thread: the textures the resource cache holds now are not read again.
    CChainPreparation(std::vector<std::string> paths, int workers, std::size_t heldBytes = kHeldBytes);
    // Waits for the workers.
    ~CChainPreparation();
    CChainPreparation(const CChainPreparation&) = delete;
    CChainPreparation& operator=(const CChainPreparation&) = delete;

    // Starts more workers, up to `workers` in all: a preparation started with few while the device's
    // thread was busy with other work gets them all once its models are wanted.
    void Widen(int workers);

    // The prepared model `index`, waiting for it if need be; each index is taken once, in order.
    PreparedSceneMesh Take(std::size_t index);

    // The models being prepared, in chain order.
    const std::vector<std::string>& Paths() const { return paths_; }

    // The number of workers a chain of `models` models gets on this machine.
    static int WorkersFor(std::size_t models);

    // The pool every chain's loads and waiting models are counted in (core/load_budget.h).
    static const platform::LoadBudget& Pool();

    // What prepared models may hold while they wait to be taken, beyond the first few.
    static constexpr std::size_t kHeldBytes = std::size_t{256} << 20;

private:
    void Work();
    // Counts a worker out once it has ended, with the lock taken.
    void Finished();
    // Starts workers up to `workers` in all, with the lock held.
    void StartWorkers(int workers);
    // Whether a worker may start the next model now.
    bool MayStartNext() const;
    // Keeps the prepared model `index` for Take.
    void Keep(std::size_t index, PreparedSceneMesh prepared);
    // Prepares the model `index` within a model's budget drawn from the chain's pool.
    PreparedSceneMesh Prepare(std::size_t index);

    std::vector<std::string> paths_;
    // What the loads running side by side and the models waiting to be taken hold together, shared
    // by every chain being prepared (the current one and the one ahead).
    platform::LoadBudget& pool_;
    CTexturePreparation textures_;
    std::vector<PreparedSceneMesh> prepared_;
    std::vector<bool> ready_;
    std::size_t next_ = 0;      // the next model a worker starts
    std::size_t taken_ = 0;     // the models handed out so far
    std::size_t ahead_ = 0;     // how far beyond the models taken the workers always may go
    std::size_t heldBytes_ = 0; // what the models may hold that are ready and not taken
    std::size_t held_ = 0;      // what they hold
    std::size_t started_ = 0;   // the workers started
    std::size_t running_ = 0;   // those not yet ended
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};
