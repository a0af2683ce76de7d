// Tests of the load budget: bounds of bytes and steps, a pool shared by budgets on several threads
// that never passes its bound, the stop from another thread, and the thread's current budget.
#include "platform/core/load_budget.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace platform
{
namespace
{

TEST(LoadBudget, RefusesBeyondItsBytesAndStepsAndKeepsWhatItHeld)
{
    LoadBudget budget(1000, 50);
    Failure failure;
    EXPECT_TRUE(budget.Reserve(600, "buffers", failure));
    EXPECT_FALSE(budget.Reserve(401, "buffers", failure));
    EXPECT_EQ(failure.kind, FailureKind::TooLarge);
    EXPECT_EQ(failure.reason, "1,001 bytes of buffers, the limit is 1,000");
    EXPECT_EQ(budget.Reserved(), 600u);
    budget.Release(600);
    EXPECT_TRUE(budget.Reserve(1000, "buffers", failure));
    EXPECT_FALSE(budget.Reserve(UINT64_MAX, "buffers", failure));

    EXPECT_TRUE(budget.Spend(50, failure));
    EXPECT_FALSE(budget.Spend(1, failure));
    EXPECT_EQ(failure.kind, FailureKind::TooLarge);
    EXPECT_EQ(failure.reason, "too much work: 51 steps, the limit is 50");
}

TEST(LoadBudget, LoadsOnSeveralThreadsNeverPassTheirPool)
{
    LoadBudget pool(1 << 20, UINT64_MAX);
    std::atomic<std::uint64_t> granted{0};
    std::latch allTried(8);
    std::vector<std::thread> loads;
    for (int t = 0; t < 8; ++t)
        loads.emplace_back(
            [&]
            {
                LoadBudget budget(1 << 20, UINT64_MAX, &pool);
                Failure failure;
                for (int i = 0; i < 1000; ++i)
                    if (budget.Reserve(1024, "data", failure))
                        ++granted;
                    else
                        EXPECT_EQ(failure.kind, FailureKind::OutOfMemory);
                // Every load holds what it got until all have tried, so the pool was full at once.
                allTried.arrive_and_wait();
            });
    for (std::thread& load : loads)
        load.join();
    EXPECT_EQ(granted.load(), 1024u);
    EXPECT_EQ(pool.Reserved(), 0u); // each budget handed back what it held as it ended
}

TEST(LoadBudget, AStoppedLoadFailsItsNextStepFromAnyThread)
{
    LoadBudget budget(1000, 1000);
    std::thread([&] { budget.Cancel(); }).join();
    Failure failure;
    EXPECT_FALSE(budget.Spend(1, failure));
    EXPECT_EQ(failure.kind, FailureKind::Cancelled);
    EXPECT_FALSE(budget.Reserve(1, "data", failure));
}

TEST(LoadBudget, TheCurrentBudgetIsTheInnermostScopeOfThisThread)
{
    Failure failure;
    EXPECT_EQ(CurrentLoadBudget(), nullptr);
    EXPECT_TRUE(ReserveLoadBytes(UINT64_MAX, "data", failure)); // no budget: nothing counted
    LoadBudget outer(100, 100), inner(10, 10);
    {
        LoadBudgetScope outerScope(outer);
        {
            LoadBudgetScope innerScope(inner);
            EXPECT_FALSE(SpendLoadWork(11, failure));
            std::thread([] { EXPECT_EQ(CurrentLoadBudget(), nullptr); }).join();
        }
        EXPECT_EQ(CurrentLoadBudget(), &outer);
        EXPECT_TRUE(ReserveLoadBytes(100, "data", failure));
        outer.Release(100);
    }
    EXPECT_EQ(CurrentLoadBudget(), nullptr);
    EXPECT_EQ(outer.Reserved(), 0u);
}

TEST(LoadBudget, WhatIsAlreadyHeldCountsPastTheBoundInThePoolTooUntilReleased)
{
    LoadBudget pool(1000, UINT64_MAX);
    LoadBudget budget(100, UINT64_MAX, &pool);
    Failure failure;
    budget.Hold(150);
    EXPECT_EQ(budget.Reserved(), 150u);
    EXPECT_EQ(pool.Reserved(), 150u);
    EXPECT_FALSE(budget.Reserve(1, "data", failure)); // the bound is passed already
    LoadBudget other(1000, UINT64_MAX, &pool);
    EXPECT_FALSE(other.Reserve(851, "data", failure));
    EXPECT_TRUE(other.Reserve(850, "data", failure));
    budget.Release(150);
    EXPECT_EQ(pool.Reserved(), 850u);
}

TEST(LoadReservation, HandsBackWhatItReservedWhenItGoesAndKeepsItOnARefusal)
{
    LoadBudget budget(100, UINT64_MAX);
    const LoadBudgetScope scope(budget);
    Failure failure;
    {
        LoadReservation held;
        EXPECT_TRUE(held.Add(60, "data", failure));
        EXPECT_FALSE(held.Add(41, "data", failure));
        EXPECT_EQ(failure.reason, "101 bytes of data, the limit is 100");
        EXPECT_EQ(held.Bytes(), 60u);
        EXPECT_EQ(budget.Reserved(), 60u);
    }
    EXPECT_EQ(budget.Reserved(), 0u);
    std::thread(
        []
        {
            // Made on a thread without a budget: nothing to count against.
            LoadReservation none;
            Failure refused;
            EXPECT_TRUE(none.Add(UINT64_MAX, "data", refused));
        })
        .join();
}

} // namespace
} // namespace platform
