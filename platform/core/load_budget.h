// This file contains what one model load may spend: the bytes it holds at once and the steps of
// work it takes, and a stop the code that started it may pull from any thread. A load's budget can
// draw on a pool shared by loads that run side by side (a chain's workers), so that together they
// stay within the machine's bound. The readers reach the budget of the load running on their thread
// through `CurrentLoadBudget`; a refused reservation or step leaves nothing reserved and says why.
#pragma once

#include "platform/core/failure.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>

namespace platform
{

class LoadBudget
{
public:
    // A budget of `bytes` held at once and `steps` of work; with a `pool`, every reservation is made
    // in the pool as well. The pool must outlive the budget.
    LoadBudget(std::uint64_t bytes, std::uint64_t steps, LoadBudget* pool = nullptr);
    // Hands back to the pool what is still reserved here.
    ~LoadBudget();
    LoadBudget(const LoadBudget&) = delete;
    LoadBudget& operator=(const LoadBudget&) = delete;

    // Reserves `bytes` of `what` ("decoded images", "buffers" ...) here and in the pool. False,
    // with nothing reserved and a TooLarge failure naming `what`, the bytes and the bound, when
    // either would pass its bound; false with the cancel failure once the load was stopped.
    bool Reserve(std::uint64_t bytes, std::string_view what, Failure& failure);
    // Hands back `bytes` reserved before (here and in the pool).
    void Release(std::uint64_t bytes);
    // Counts `bytes` that are already held (a finished load's result waiting to be taken), past the
    // bound if need be, so that the reservations after it see them; handed back with Release.
    void Hold(std::uint64_t bytes);
    // Counts `steps` of work. False with a TooLarge failure once the budget's steps are spent ("too
    // much work: N steps, the limit is M"), or with the cancel failure once the load was stopped.
    bool Spend(std::uint64_t steps, Failure& failure);

    // Stops the load: its next reservation or step fails. Safe from any thread.
    void Cancel();
    bool Cancelled() const;

    std::uint64_t Reserved() const;
    std::uint64_t Limit() const { return byteLimit_; }
    std::uint64_t StepsSpent() const;

private:
    bool ReserveHere(std::uint64_t bytes);

    const std::uint64_t byteLimit_;
    const std::uint64_t stepLimit_;
    LoadBudget* const pool_;
    std::atomic<std::uint64_t> reserved_{0};
    std::atomic<std::uint64_t> steps_{0};
    std::atomic<bool> cancelled_{false};
};

// The failure a stopped load ends with: Cancelled, as nobody is to be told of a load no longer wanted.
Failure LoadCancelledFailure();

// The budget of the load running on this thread, or none outside a LoadBudgetScope.
LoadBudget* CurrentLoadBudget();

// Makes `budget` the current budget of this thread while it lives; the one before comes back after.
class LoadBudgetScope
{
public:
    explicit LoadBudgetScope(LoadBudget& budget);
    ~LoadBudgetScope();
    LoadBudgetScope(const LoadBudgetScope&) = delete;
    LoadBudgetScope& operator=(const LoadBudgetScope&) = delete;

private:
    LoadBudget* previous_;
};

// Reserve / Spend on the current budget; without one they succeed and count nothing. Bytes that are
// handed back before the load ends are reserved through a LoadReservation instead.
bool ReserveLoadBytes(std::uint64_t bytes, std::string_view what, Failure& failure);
bool SpendLoadWork(std::uint64_t steps, Failure& failure);

// Steps of a load's work that a reader's tight loop counts, spent on the current budget a few
// thousand at a time: the budget's counter is shared by loads side by side, and touching it once
// per vertex or line would cost more than the step it counts.
class LoadWorkTally
{
public:
    // Counts `steps` more; false with the budget's failure once the load is past its steps or was
    // stopped (noticed when a batch is spent).
    bool Count(std::uint64_t steps, Failure& failure)
    {
        counted_ += steps;
        return counted_ < kStepsSpentAtOnce || SpendCounted(failure);
    }
    // Spends what has gathered (at the end of a load, so that nothing counted goes unspent).
    bool SpendCounted(Failure& failure) { return SpendLoadWork(std::exchange(counted_, 0), failure); }

private:
    static constexpr std::uint64_t kStepsSpentAtOnce = 4096;
    std::uint64_t counted_ = 0;
};

// Bytes reserved on the budget current when it was made, for as long as it lives: the memory they
// stand for goes with it. A refused Add leaves what it held before.
class LoadReservation
{
public:
    LoadReservation();
    ~LoadReservation();
    LoadReservation(const LoadReservation&) = delete;
    LoadReservation& operator=(const LoadReservation&) = delete;

    // Reserves `bytes` more of `what`; false with the budget's failure.
    bool Add(std::uint64_t bytes, std::string_view what, Failure& failure);
    std::uint64_t Bytes() const { return bytes_; }

private:
    LoadBudget* budget_;
    std::uint64_t bytes_ = 0;
};

// What the loads of a chain may hold together on this machine: kMaxChainLoadBytes, or half of the
// physical memory when that is less, so that side-by-side loads leave the rest to the program's
// device objects and to the other programs.
std::uint64_t ChainLoadByteBound();

} // namespace platform
