// Benchmark of a user's Open of a book of 1,000,000 cells in 1,000 chains while a small book is
// open: everything the book does for File > Open, the command line and Recent Books, from the
// examination of the chosen file to the book open in the carousel. Each pass opens the two books in
// turn, so each pass is one Open of the large book and one of the small one. Target for the large
// book: the cost of one open of its file (the open only, OpenOnly of book_open_close_bench), since
// the file is read once. The files live in a temporary folder.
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
// A book file of `cells` cells in `chains` chains of equal length.
std::string MakeBook(const std::string& name, int cells, int chains)
{
    return bench::GridBook(bench::BenchBookFolder("openbench"), name, cells, chains);
}

void OpenLargeBook(benchmark::State& state)
{
    const std::string large = MakeBook("large.trvx", 1000000, 1000);
    const std::string small = MakeBook("small.trvx", 100, 10);
    CCarousel carousel;
    if (!carousel.Open(small))
    {
        state.SkipWithError("the small book did not open");
        return;
    }
    for (auto _ : state)
    {
        if (!carousel.Open(large))
        {
            state.SkipWithError("the large book did not open");
            break;
        }
        state.PauseTiming();
        const bool back = carousel.Open(small);
        state.ResumeTiming();
        if (!back)
        {
            state.SkipWithError("the small book did not open again");
            break;
        }
    }
    state.SetLabel("target: one open of the file (OpenOnly, about 0.3 s)");
}
} // namespace

BENCHMARK(OpenLargeBook)->Unit(benchmark::kMillisecond)->Iterations(5);
