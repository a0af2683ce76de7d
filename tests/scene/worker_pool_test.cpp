// Tests of the threads chain loading runs its workers on.
#include "scene/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// Jobs that each wait until all of them have started, so that they end only when every one has a
// thread at the same time.
struct Meeting
{
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0, ended = 0;

    void Attend(int everyone)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        changed.notify_all();
        changed.wait(lock, [&] { return arrived >= everyone; });
        ++ended;
        changed.notify_all();
    }
    void AwaitEnd(int everyone)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ended == everyone; });
    }
};

TEST(WorkerPool, JobsThatWaitForEachOtherRunAtOnceOnThreadsKeptForTheNextJobs)
{
    CWorkerPool pool;
    std::size_t threads = 0;
    for (const int jobs : {4, 4, 2, 6})
    {
        SCOPED_TRACE(jobs);
        Meeting meeting;
        for (int i = 0; i < jobs; ++i)
            ASSERT_TRUE(pool.Run([&meeting, jobs] { meeting.Attend(jobs); }));
        meeting.AwaitEnd(jobs);
        // Threads are started only for jobs no waiting thread is left for.
        threads = std::max(threads, static_cast<std::size_t>(jobs));
        EXPECT_EQ(threads, pool.Threads());
        // Each thread goes back to waiting once its job has returned.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pool.Waiting() < threads && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(threads, pool.Waiting());
    }
}

TEST(WorkerPool, EndingRunsTheJobsHandedToItFirst)
{
    std::atomic<int> ran = 0;
    {
        CWorkerPool pool;
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(pool.Run([&ran] { ++ran; }));
    }
    EXPECT_EQ(16, ran.load());
}

} // namespace
