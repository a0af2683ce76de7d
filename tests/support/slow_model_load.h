// This file contains a model load made slow on purpose for the tests of a window that loads: the
// load of each model whose path ends with a given name waits, checking its budget as a reader does
// between steps, until the test releases it or the program stops the load. It holds the chain
// loading's test hook while it lives; its waits have no bound of their own (the test's time-out is).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

namespace apptest
{

class SlowModelLoad
{
public:
    // Holds every load of a model whose path ends with `fileName`. Make it before the loads start and
    // let it go after they ended (a session's exit waits for them).
    explicit SlowModelLoad(std::string fileName);
    // Releases what it holds and removes the hook.
    ~SlowModelLoad();
    SlowModelLoad(const SlowModelLoad&) = delete;
    SlowModelLoad& operator=(const SlowModelLoad&) = delete;

    // Waits until a held load has begun.
    void WaitUntilStarted();
    // Lets every held load go on to read its model.
    void Release();
    // Waits until every held load that began has ended; true when one ended because the program
    // stopped it (its budget was cancelled), false when all were released.
    bool WaitUntilEnded();

private:
    void Hold(const std::string& path);

    const std::string fileName_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int started_ = 0;
    int ended_ = 0;
    int stopped_ = 0;
};

} // namespace apptest
