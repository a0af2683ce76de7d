// This file contains CWorkerPool, the threads that chain loading runs its workers on. A thread that
// has run its job waits for the next one instead of ending: ending one hands its stack back to the
// system, which makes every processor the program runs on flush its address cache, and a chain
// load that started and ended a handful of threads each time spent more on that than on its models.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool
{
public:
    CWorkerPool() = default;
    // Lets the threads run the jobs handed to them and waits for them to end.
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // Runs `job` on a waiting thread, or on a new one when none waits, so that jobs that wait for
    // each other all run at once. Returns false, and does not run it, when no thread can be started
    // for it.
    bool Run(std::function<void()> job);

    // The threads there are, running or waiting, and those waiting for a job.
    std::size_t Threads();
    std::size_t Waiting();

    // The pool the program's chain loads share. It is never destroyed, so that a chain's preparation
    // ended by the program's exit still has its threads to wait for.
    static CWorkerPool& Shared();

private:
    void Serve();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t waiting_ = 0; // threads waiting for a job and not yet handed one
    bool stopping_ = false;
};
