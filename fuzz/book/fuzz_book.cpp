// This file contains a fuzz target for book files from raw bytes: each input is written as a book
// file and goes through what the viewer does with one: the header check, the open with its
// validation, reading the current content, the edit commands as the viewer runs them (a new
// object with its content row, a step right written as the position, a delete, each committed)
// and the close that writes the title and grid. The seeds are real books, so the
// mutations are corrupt SQLite pages, foreign tables, NULL values and contradicting grids. A crash,
// a leak, a call that fails without a kind and words for the user, or a close that reports success
// on a book that then does not open again is a failure.
#include "book/book_grid.h"
#include "book/book_store.h"
#include "fuzz/fuzz_defaults.h"
#include "platform/core/failure.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

// tmpfs keeps the syncs of every close cheap.
const std::string& BookPath()
{
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz_book_" : "/tmp/fuzz_book_") +
        std::to_string(getpid()) + ".trvx";
    return path;
}

bool WriteBook(const std::uint8_t* data, std::size_t size)
{
    std::remove((BookPath() + "-journal").c_str());
    std::FILE* file = std::fopen(BookPath().c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A call of the store that failed must have said why.
void RequireFailureTold(const platform::Failure& failure)
{
    if (failure.kind == platform::FailureKind::None || failure.reason.empty())
        std::abort();
}

// One command as the viewer runs it: begun, changed in memory, committed whole or put back.
template <typename Change> void Command(Book* book, Change change)
{
    platform::Failure failure;
    if (!BookBeginChange(book, &failure))
    {
        RequireFailureTold(failure);
        return;
    }
    if (!change())
    {
        BookCancelChange(book);
        return;
    }
    if (!BookCommitChange(book, &failure))
        RequireFailureTold(failure);
}

void Edit(Book* book)
{
    BookReadContent(book);
    Command(book,
            [book]
            {
                BookContent content{};
                content.ref = book->nref;
                std::strcpy(content.name, "fuzz.x");
                std::strcpy(content.path, "/models/fuzz.x");
                std::strcpy(content.token, "fuzz");
                platform::Failure adding;
                if (!BookAddContent(book, &content, &adding))
                {
                    RequireFailureTold(adding);
                    return false;
                }
                BookInsertRight(book, book->nref++);
                return true;
            });
    BookMoveRight(book);
    BookReadContent(book);
    BookWritePosition(book);
    BookMoveLeft(book);
    Command(book,
            [book]
            {
                BookDelete(book);
                return true;
            });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{1} << 18, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!WriteBook(data, size))
        return 0;
    BookCheckHeader(BookPath().c_str());
    platform::Failure opening;
    Book* book = BookOpen(BookPath().c_str(), &opening);
    if (book == nullptr)
    {
        RequireFailureTold(opening);
        return 0;
    }
    Edit(book);
    platform::Failure closing;
    if (BookClose(book, &closing) != 1)
    {
        RequireFailureTold(closing);
        return 0;
    }
    // What a close says it wrote must open again.
    Book* reopened = BookOpen(BookPath().c_str());
    if (reopened == nullptr)
        std::abort();
    BookDiscard(reopened);
    return 0;
}
