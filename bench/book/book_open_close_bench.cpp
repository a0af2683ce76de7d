// Benchmarks of opening and closing a book file: a book of 100 cells in 10 chains, as the
// program's books are, one of 10,000 cells in 100 chains and one of 1,000,000 cells in 1,000 chains
// to show how the cost grows. Closing rewrites the title and every grid row in one transaction
// with a full sync; opening reads and checks the whole grid. The files live in a temporary folder.
// Targets for the book of 1,000,000 cells: open within 1 s, close within 2 s (wall time); each
// benchmark's label states its target.
#include "bench/book/bench_books.h"
#include "book/book_grid.h"
#include "book/book_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// A book file of `cells` cells in `chains` chains of equal length, made once per size.
std::string MakeBook(int cells, int chains)
{
    return bench::GridBook(bench::BenchBookFolder("bookbench"), "book-" + std::to_string(cells) + ".trvx",
                           cells, chains);
}

// The target for the largest book, as a label; none for the smaller ones.
void LabelTarget(benchmark::State& state, const char* target)
{
    if (state.range(0) >= 1000000)
        state.SetLabel(target);
}

void OpenAndClose(benchmark::State& state)
{
    const std::string path = MakeBook(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        Book* book = BookOpen(path.c_str());
        if (book == nullptr || BookClose(book) != 1)
        {
            state.SkipWithError("the book did not open and close");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    LabelTarget(state, "target: <= 3 s");
}

void OpenOnly(benchmark::State& state)
{
    const std::string path = MakeBook(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        Book* book = BookOpen(path.c_str());
        if (book == nullptr)
        {
            state.SkipWithError("the book did not open");
            break;
        }
        state.PauseTiming();
        BookDiscard(book);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    LabelTarget(state, "target: <= 1 s");
}

void CloseOnly(benchmark::State& state)
{
    const std::string path = MakeBook(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        state.PauseTiming();
        Book* book = BookOpen(path.c_str());
        state.ResumeTiming();
        if (book == nullptr || BookClose(book) != 1)
        {
            state.SkipWithError("the book did not open and close");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    LabelTarget(state, "target: <= 2 s");
}
} // namespace

BENCHMARK(OpenAndClose)
    ->ArgNames({"cells", "chains"})
    ->Args({100, 10})
    ->Args({10000, 100})
    ->Args({1000000, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenOnly)
    ->ArgNames({"cells", "chains"})
    ->Args({100, 10})
    ->Args({10000, 100})
    ->Args({1000000, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CloseOnly)
    ->ArgNames({"cells", "chains"})
    ->Args({100, 10})
    ->Args({10000, 100})
    ->Args({1000000, 1000})
    ->Unit(benchmark::kMillisecond);
