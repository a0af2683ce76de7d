// Benchmark of a user's Open of a book of 1,000,000 cells in 1,000 chains while a small book is
// open: everything the book does for File > Open, the command line and Recent Books, from the
// examination of the chosen file to the book open in the carousel. Each pass opens the two books in
// turn, so each pass is one Open of the large book and one of the small one. Target for the large
// book: the cost of one open of its file (the open only, OpenOnly of book_open_close_bench), since
// the file is read once. The files live in a temporary folder.
#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::filesystem::path BenchFolder()
{
    static const std::filesystem::path folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "openbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        setenv("XDG_DOCUMENTS_DIR", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A book file of `cells` cells in `chains` chains of equal length.
std::string MakeBook(const std::string& name, int cells, int chains)
{
    const std::string path = (BenchFolder() / name).string();
    if (BookCreateFile(path.c_str()) != 1)
        std::abort();
    Book* book = BookOpen(path.c_str());
    if (book == nullptr)
        std::abort();
    const int perChain = cells / chains;
    for (int chain = 0; chain < chains; ++chain)
    {
        for (int k = chain == 0 ? 1 : 0; k < perChain; ++k)
        {
            if (k == 0)
                BookInsertDown(book, book->nref);
            else
                BookInsertRight(book, book->nref);
            BookAdvanceRef(book);
        }
    }
    if (BookClose(book) != 1)
        std::abort();
    return path;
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
