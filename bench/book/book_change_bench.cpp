// Benchmarks of each command that changes a book as it reaches the file: add an object, add a
// chain, delete, the four exchanges, a turn and a chain step, and for comparison a save of the
// whole grid, on a book of 100,000 cells in 1,000 chains. Each is one transaction with a full sync
// that writes only the rows it changed. Target: <= 50 ms a command (wall time). The files live in
// a temporary folder; a benchmark that fails says so and stops.
#include "bench/book/bench_books.h"
#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int kCells = 100000;
constexpr int kChains = 1000;

std::filesystem::path BenchFolder()
{
    return bench::BenchBookFolder("changebench");
}

// The book of kCells cells in kChains chains of equal length, made once.
std::string MasterBook()
{
    return bench::GridBook(BenchFolder(), "master.trvx", kCells, kChains);
}

// A fresh copy of the master book, open in `carousel`; false when it does not open.
bool OpenCopy(CCarousel& carousel)
{
    const std::string work = (BenchFolder() / "work.trvx").string();
    std::filesystem::copy_file(MasterBook(), work, std::filesystem::copy_options::overwrite_existing);
    return carousel.Open(work);
}

// Runs `command` as one change per iteration.
template <typename Command> void RunChanges(benchmark::State& state, Command command)
{
    CCarousel carousel;
    if (!OpenCopy(carousel))
    {
        state.SkipWithError("the book did not open");
        return;
    }
    for (auto _ : state)
    {
        if (!carousel.BeginChange())
        {
            state.SkipWithError(carousel.m_failure.reason.c_str());
            break;
        }
        command(carousel);
        if (!carousel.EndChange())
        {
            state.SkipWithError(carousel.m_failure.reason.c_str());
            break;
        }
    }
    state.SetLabel("target: <= 50 ms");
    carousel.Discard();
}

// As the add command does it: the content row, the cell, the ref advanced.
void AddModel(CCarousel& carousel, bool asChain)
{
    if (!carousel.AddContent("/models/added/cube.x"))
        std::abort();
    const int ref = carousel.m_pBook->nref;
    if (asChain)
        carousel.InsertUp(ref);
    else
        carousel.InsertLeft(ref);
    carousel.SetPath("/models/added/cube.x");
    carousel.SetName("cube.x");
    carousel.AdvanceRef();
    if (!asChain)
        carousel.MoveRight();
}

void AddObject(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { AddModel(carousel, false); });
}
void AddChain(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { AddModel(carousel, true); });
}
void Delete(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { carousel.DeleteCurrent(); });
}
void ExchangeRight(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { carousel.ExchangeRight(); });
}
void ExchangeLeft(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { carousel.ExchangeLeft(); });
}
void ExchangeDown(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { carousel.ExchangeDown(); });
}
void ExchangeUp(benchmark::State& state)
{
    RunChanges(state, [](CCarousel& carousel) { carousel.ExchangeUp(); });
}
// A turn and a chain step, each written as the key handler writes it.
template <typename Move> void RunMoves(benchmark::State& state, Move move)
{
    CCarousel carousel;
    if (!OpenCopy(carousel))
    {
        state.SkipWithError("the book did not open");
        return;
    }
    for (auto _ : state)
    {
        move(carousel);
        if (!carousel.WritePosition())
        {
            state.SkipWithError("the position was not written");
            break;
        }
    }
    state.SetLabel("target: <= 50 ms");
    carousel.Discard();
}

void Turn(benchmark::State& state)
{
    RunMoves(state, [](CCarousel& carousel) { carousel.MoveRight(); });
}
void ChainStep(benchmark::State& state)
{
    RunMoves(state, [](CCarousel& carousel) { carousel.MoveDown(); });
}

// What a command would cost if it wrote the whole grid, as a save does.
void WholeGridSave(benchmark::State& state)
{
    CCarousel carousel;
    if (!OpenCopy(carousel))
    {
        state.SkipWithError("the book did not open");
        return;
    }
    for (auto _ : state)
    {
        carousel.ExchangeRight();
        if (!carousel.Save())
        {
            state.SkipWithError(carousel.m_failure.reason.c_str());
            break;
        }
    }
    carousel.Discard();
}
} // namespace

BENCHMARK(AddObject)->Unit(benchmark::kMillisecond);
BENCHMARK(AddChain)->Unit(benchmark::kMillisecond);
BENCHMARK(Delete)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeRight)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeDown)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeUp)->Unit(benchmark::kMillisecond);
BENCHMARK(Turn)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainStep)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeGridSave)->Unit(benchmark::kMillisecond);
