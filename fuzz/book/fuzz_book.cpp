// This file contains a fuzz target for book files: the input describes a title and grid rows,
// which are written into a fresh book file; the book is opened, edited by a sequence of grid
// operations the input also chooses, closed, and must then open again. Any grid the store accepts
// or writes must be one it accepts on the next open; a crash, a leak or a refused reopen is a bug.
#include "book/book.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Reads small signed values, so that link values land inside and just outside the grid.
class InputReader
{
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return offset_ >= size_; }
    int Next() { return Empty() ? 0 : static_cast<int>(data_[offset_++] % 18) - 1; }
    int NextByte() { return Empty() ? 0 : data_[offset_++]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

bool Execute(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes the book file that the input describes; false when SQLite itself refuses.
bool WriteBookFile(const std::string& path, InputReader& input)
{
    std::remove(path.c_str());
    if (!BookCreateFile(path.c_str()))
    {
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        return false;
    }
    const int rows = input.NextByte() % 12;
    const int header = input.Next();
    const int current = input.Next();
    bool ok = Execute(db, "DELETE FROM tb_title") && Execute(db, "DELETE FROM tb_book");
    char sql[160];
    std::snprintf(sql, sizeof sql, "INSERT INTO tb_title VALUES(%d, %d, %d, 1, 0, %d, 16, 16)", header,
                  current, rows, rows + 1);
    ok = ok && Execute(db, sql);
    for (int id = 0; ok && id < rows; ++id)
    {
        const int left = input.Next();
        const int right = input.Next();
        const int up = input.Next();
        const int down = input.Next();
        std::snprintf(sql, sizeof sql, "INSERT INTO tb_book VALUES(%d, %d, %d, %d, %d, %d)", id, left, right,
                      up, down, id);
        ok = Execute(db, sql);
    }
    sqlite3_close(db);
    return ok;
}

void EditBook(Book* book, InputReader& input)
{
    for (int step = 0; step < 64 && !input.Empty(); ++step)
    {
        switch (input.NextByte() % 15)
        {
        case 0:
            BookInsertDown(book, book->nref++);
            break;
        case 1:
            BookInsertUp(book, book->nref++);
            break;
        case 2:
            BookInsertRight(book, book->nref++);
            break;
        case 3:
            BookInsertLeft(book, book->nref++);
            break;
        case 4:
            BookMoveDown(book);
            break;
        case 5:
            BookMoveUp(book);
            break;
        case 6:
            BookMoveRight(book);
            break;
        case 7:
            BookMoveLeft(book);
            break;
        case 8:
            BookExchangeDown(book);
            break;
        case 9:
            BookExchangeUp(book);
            break;
        case 10:
            BookExchangeRight(book);
            break;
        case 11:
            BookExchangeLeft(book);
            break;
        case 12:
            BookDelete(book);
            break;
        case 13:
            BookChainCount(book);
            break;
        default:
            BookSetSlot(book, input.Next());
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // tmpfs keeps the syncs of every close cheap.
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz_book_" : "/tmp/fuzz_book_") +
        std::to_string(getpid()) + ".trvx";
    InputReader input(data, size);
    if (!WriteBookFile(path, input))
    {
        return 0;
    }
    Book* book = BookOpen(path.c_str());
    if (book == nullptr)
    {
        return 0;
    }
    EditBook(book, input);
    if (BookClose(book) != 1)
    {
        std::abort();
    }
    Book* reopened = BookOpen(path.c_str());
    if (reopened == nullptr)
    {
        std::abort();
    }
    BookDiscard(reopened);
    return 0;
}
