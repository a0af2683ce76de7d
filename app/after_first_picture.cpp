// This file contains the work held for the first picture: a list of work and the frames begun
// since the hold, both cleared when the work is done.
#include "app/after_first_picture.h"

#include <utility>
#include <vector>

namespace
{

struct HeldWork
{
    bool holding = false;
    int framesBegun = 0;
    std::vector<std::function<void()>> work;
};

HeldWork& Held()
{
    static HeldWork held;
    return held;
}

} // namespace

void HoldWorkForFirstPicture()
{
    HeldWork& held = Held();
    held.holding = true;
    held.framesBegun = 0;
}

bool IsHoldingForFirstPicture()
{
    return Held().holding;
}

void DeferPastFirstPicture(std::function<void()> work)
{
    if (Held().holding)
        Held().work.push_back(std::move(work));
    else
        work();
}

void CountFrameForHeldWork()
{
    HeldWork& held = Held();
    if (held.holding && ++held.framesBegun >= 2)
        DoWorkPastFirstPicture();
}

void DoWorkPastFirstPicture()
{
    HeldWork& held = Held();
    held.holding = false;
    held.framesBegun = 0;
    // Taken first: work done here may defer more, which is then done at once.
    std::vector<std::function<void()>> work = std::move(held.work);
    held.work.clear();
    for (const std::function<void()>& piece : work)
        piece();
}
