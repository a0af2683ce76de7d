// This file contains the load budget: reservations made with compare-and-swap so that loads on
// several threads drawing on one pool never pass its bound together, and the thread's current
// budget. A refused reservation changes no count.
#include "platform/core/load_budget.h"

#include "platform/core/bound_failure.h"
#include "platform/core/load_limits.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace platform
{
namespace
{

// Keeps running totals of the bytes and steps a load uses in atomics, so threads can share one
// pool without a lock. A LoadBudgetScope points this thread-local pointer at a budget, the free
// functions and LoadReservation pick it up from there, and Reserve charges the load's own budget
// before its pool. The pointer belongs to one thread, so a worker without its own scope has no
// budget and its requests succeed uncounted.
thread_local LoadBudget* t_current = nullptr;

} // namespace

LoadBudget::LoadBudget(std::uint64_t bytes, std::uint64_t steps, LoadBudget* pool)
    : byteLimit_(bytes), stepLimit_(steps), pool_(pool)
{
}

LoadBudget::~LoadBudget()
{
    if (pool_ != nullptr)
        pool_->Release(reserved_.load());
}

bool LoadBudget::ReserveHere(std::uint64_t bytes)
{
    // With a limit of 100 and 70 held, 30 passes (70 > 70 is false) and 40 is refused (70 > 60).
    // Testing `bytes` against the limit first keeps the subtraction from wrapping. A failed
    // exchange reloads `held`, so the bound is tested again on the fresh value.
    std::uint64_t held = reserved_.load();
    do
    {
        if (bytes > byteLimit_ || held > byteLimit_ - bytes)
            return false;
    } while (!reserved_.compare_exchange_weak(held, held + bytes));
    return true;
}

bool LoadBudget::Reserve(std::uint64_t bytes, std::string_view what, Failure& failure)
{
    if (Cancelled())
    {
        failure = LoadCancelledFailure();
        return false;
    }
    const std::uint64_t heldBefore = reserved_.load();
    if (!ReserveHere(bytes))
    {
        failure =
            TooLargeFailure(heldBefore + bytes, std::string("bytes of ") + std::string(what), byteLimit_);
        return false;
    }
    if (pool_ != nullptr && !pool_->ReserveHere(bytes))
    {
        // The pool refused and took nothing, so only this budget's own count is undone; Release
        // would also subtract from the pool.
        reserved_ -= bytes;
        // The pool is full of what the other loads hold: this one is refused, not the machine.
        failure = {FailureKind::OutOfMemory, "the loads running together would hold more than " +
                                                 WithSeparators(pool_->byteLimit_) + " bytes"};
        return false;
    }
    return true;
}

void LoadBudget::Release(std::uint64_t bytes)
{
    reserved_ -= bytes;
    if (pool_ != nullptr)
        pool_->Release(bytes);
}

void LoadBudget::Hold(std::uint64_t bytes)
{
    reserved_ += bytes;
    if (pool_ != nullptr)
        pool_->Hold(bytes);
}

bool LoadBudget::Spend(std::uint64_t steps, Failure& failure)
{
    if (Cancelled())
    {
        failure = LoadCancelledFailure();
        return false;
    }
    // fetch_add returns the old total, hence the second addition. A sum below `steps` means the
    // counter wrapped, and UINT64_MAX is reported instead. Refused steps stay counted.
    const std::uint64_t spent = steps_.fetch_add(steps) + steps;
    if (spent < steps || spent > stepLimit_)
    {
        failure = TooLargeFailure(spent < steps ? UINT64_MAX : spent, "steps", stepLimit_);
        failure.reason = "too much work: " + failure.reason;
        return false;
    }
    return true;
}

void LoadBudget::Cancel()
{
    cancelled_ = true;
}
bool LoadBudget::Cancelled() const
{
    return cancelled_.load();
}
std::uint64_t LoadBudget::Reserved() const
{
    return reserved_.load();
}
std::uint64_t LoadBudget::StepsSpent() const
{
    return steps_.load();
}

Failure LoadCancelledFailure()
{
    return {FailureKind::Cancelled, "the load was stopped"};
}

LoadBudget* CurrentLoadBudget()
{
    return t_current;
}

LoadBudgetScope::LoadBudgetScope(LoadBudget& budget) : previous_(t_current)
{
    t_current = &budget;
}
LoadBudgetScope::~LoadBudgetScope()
{
    t_current = previous_;
}

bool ReserveLoadBytes(std::uint64_t bytes, std::string_view what, Failure& failure)
{
    return t_current == nullptr || t_current->Reserve(bytes, what, failure);
}

bool SpendLoadWork(std::uint64_t steps, Failure& failure)
{
    return t_current == nullptr || t_current->Spend(steps, failure);
}

// Keeps the budget found now, so the destructor releases to the one that was charged even if
// another scope is current by then. That budget must outlive the reservation.
LoadReservation::LoadReservation() : budget_(t_current) {}

LoadReservation::~LoadReservation()
{
    if (budget_ != nullptr)
        budget_->Release(bytes_);
}

bool LoadReservation::Add(std::uint64_t bytes, std::string_view what, Failure& failure)
{
    if (budget_ != nullptr && !budget_->Reserve(bytes, what, failure))
        return false;
    bytes_ += bytes;
    return true;
}

std::uint64_t ChainLoadByteBound()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageBytes = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageBytes <= 0)
        return kMaxChainLoadBytes;
    // Halving the pages before multiplying gives 4 GiB on an 8 GiB machine; with 16 GiB the 6 GiB
    // constant wins.
    return std::min(kMaxChainLoadBytes,
                    static_cast<std::uint64_t>(pages) / 2 * static_cast<std::uint64_t>(pageBytes));
}

} // namespace platform
