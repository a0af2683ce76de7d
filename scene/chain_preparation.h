// This file contains CChainPreparation, which reads, parses and builds the models of a chain on
// worker threads while the device's thread makes the device objects of the models before them. The
// models are handed out in chain order, or as they arrive, while the window goes on drawing; the
// workers never touch the device, the book or the scene's tables. The texture files of the models'
// materials are read and decoded by the workers as well, each once. Each model loads with a budget
// of its own, cancelled when the preparation is stopped: a stopped load's result is dropped.
#pragma once

#include "scene/shaded_mesh.h"
#include "scene/texture_preparation.h"

#include "platform/core/load_budget.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A prepared model handed out as it arrived, with its place in the chain.
struct ArrivedSceneMesh
{
    std::size_t index = 0;
    PreparedSceneMesh prepared;
};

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
    // Stops the loads (as Stop) and waits for the workers, which end at the readers' next check.
    ~CChainPreparation();
    CChainPreparation(const CChainPreparation&) = delete;
    CChainPreparation& operator=(const CChainPreparation&) = delete;

    // Starts more workers, up to `workers` in all: a preparation started with few while the device's
    // thread was busy with other work gets them all once its models are wanted.
    void Widen(int workers);

    // The prepared model `index`, waiting for it if need be; each index is taken once, in order.
    PreparedSceneMesh Take(std::size_t index);
    // As Take, waiting no later than `deadline`: none when the model is not ready by then, was
    // taken, or the preparation was stopped. Without workers the model is prepared here, whatever
    // the deadline; with them, only without one (time_point::max()), as Take does.
    std::optional<PreparedSceneMesh> TakeBy(std::size_t index,
                                            std::chrono::steady_clock::time_point deadline);
    // The ready model not yet taken with the lowest index, waiting no later than `deadline` for one
    // to arrive; none when none arrived by then, all were taken, or the preparation was stopped.
    // Without workers the next model is prepared here.
    std::optional<ArrivedSceneMesh> TakeArrived(std::chrono::steady_clock::time_point deadline);
    // The models handed out so far.
    std::size_t Taken();

    // Drops model `index`, no longer wanted: a running load of it is cancelled (its reader ends at its
    // next check), one not started never starts, a ready one goes, and none hands it out.
    void Drop(std::size_t index);

    // Stops the loads no longer wanted: the running ones are cancelled (their readers end at their
    // next check), none is started, and what they still make is dropped. Does not wait; safe from
    // any thread.
    void Stop();
    // Whether every worker has ended, so that destroying the preparation waits for nothing.
    bool WorkersEnded();

    // The models being prepared, in chain order.
    const std::vector<std::string>& Paths() const { return paths_; }

    // The number of workers a chain of `models` models gets on this machine.
    static int WorkersFor(std::size_t models);

    // The pool every chain's loads and waiting models are counted in (core/load_budget.h).
    static const platform::LoadBudget& Pool();

    // What prepared models may hold while they wait to be taken, beyond the first few.
    static constexpr std::size_t kHeldBytes = std::size_t{256} << 20;

    // Runs `hook` on the thread of every model's load with the load's budget current, before the
    // model is read: tests make a load slow, as a large file is, with a reader's checks of the
    // budget. None (the program's setting) runs nothing.
    static void SetLoadHook(std::function<void(const std::string& path)> hook);

private:
    void Work();
    // Counts a worker out once it has ended, with the lock taken.
    void Finished();
    // Starts workers up to `workers` in all, with the lock held.
    void StartWorkers(int workers);
    // Moves the next model to start past those dropped before they started, with the lock held.
    void SkipDropped();
    // Whether a worker may start the next model now.
    bool MayStartNext() const;
    // Prepares model `index` under its own budget, without the lock, and keeps it for the takers
    // unless the preparation was stopped meanwhile; called with the lock held, returns with it.
    void Prepare(std::size_t index, std::unique_lock<std::mutex>& lock);
    // Keeps the prepared model `index` for Take.
    void Keep(std::size_t index, PreparedSceneMesh prepared);
    // Hands out the ready model `index`, with the lock held.
    PreparedSceneMesh HandOut(std::size_t index);

    std::vector<std::string> paths_;
    CTexturePreparation textures_;
    std::vector<PreparedSceneMesh> prepared_;
    std::vector<bool> ready_;
    std::vector<bool> handedOut_;
    // The budget of each model's load, from its start until the model is handed out.
    std::vector<std::unique_ptr<platform::LoadBudget>> budgets_;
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
