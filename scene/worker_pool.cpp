// This file contains the threads of CWorkerPool, each taking the jobs handed to the pool in turn.
#include "scene/worker_pool.h"

#include <system_error>
#include <utility>

CWorkerPool::~CWorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool CWorkerPool::Run(std::function<void()> job)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (waiting_ == 0)
    {
        try
        {
            threads_.emplace_back([this] { Serve(); });
        }
        catch (const std::system_error&)
        {
            return false;
        }
        ++waiting_;
    }
    // The job is this waiting thread's, so that each job queued has a thread of its own.
    --waiting_;
    jobs_.push_back(std::move(job));
    lock.unlock();
    queued_.notify_one();
    return true;
}

std::size_t CWorkerPool::Threads()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
}

std::size_t CWorkerPool::Waiting()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

CWorkerPool& CWorkerPool::Shared()
{
    static CWorkerPool& pool = *new CWorkerPool;
    return pool;
}

void CWorkerPool::Serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;)
    {
        queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr; // what the job holds goes before the thread waits again
        lock.lock();
        ++waiting_;
    }
}
