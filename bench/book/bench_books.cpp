// This file contains the books of the book benchmarks, made through the store as the program
// makes them, so that their files have the layout the program's files have.
#include "bench/book/bench_books.h"

#include "book/book_grid.h"
#include "book/book_store.h"

#include <cstdlib>
#include <stdlib.h>

namespace bench
{

const std::filesystem::path& BenchBookFolder(const char* prefix)
{
    static const std::filesystem::path folder = [prefix]
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        setenv("XDG_DOCUMENTS_DIR", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::string GridBook(const std::filesystem::path& folder, const std::string& name, int cells, int chains)
{
    const std::string path = (folder / name).string();
    if (std::filesystem::exists(path))
        return path;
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

} // namespace bench
