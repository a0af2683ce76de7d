// This file contains the slow model load: the hook holds a matching load in short waits, with one
// step of work spent on its budget after each, so that a stop reaches it at the next step exactly
// as it reaches a reader of a large file.
#include "tests/support/slow_model_load.h"

#include "scene/chain_preparation.h"

#include "platform/core/failure.h"
#include "platform/core/load_budget.h"

#include <chrono>
#include <utility>

namespace apptest
{

SlowModelLoad::SlowModelLoad(std::string fileName) : fileName_(std::move(fileName))
{
    CChainPreparation::SetLoadHook([this](const std::string& path) { Hold(path); });
}

SlowModelLoad::~SlowModelLoad()
{
    Release();
    CChainPreparation::SetLoadHook({});
}

void SlowModelLoad::Hold(const std::string& path)
{
    if (!path.ends_with(fileName_))
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    ++started_;
    changed_.notify_all();
    platform::Failure failure;
    // The wait is the step's length, not a bound on the test: the load lasts until it is let go.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(1), [this] { return released_; }))
    {
        if (!platform::SpendLoadWork(1, failure))
        {
            stopped_ += failure.kind == platform::FailureKind::Cancelled ? 1 : 0;
            break;
        }
    }
    ++ended_;
    changed_.notify_all();
}

void SlowModelLoad::WaitUntilStarted()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_ > 0; });
}

void SlowModelLoad::Release()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool SlowModelLoad::WaitUntilEnded()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_ > 0 && ended_ == started_; });
    return stopped_ > 0;
}

} // namespace apptest
