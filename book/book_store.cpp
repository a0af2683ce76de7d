// This file contains the book file store on SQLite 3. Sections: connection helpers, reading a
// file (title, grid rows, content check), creating, opening, closing, changes, content rows. A
// failure goes to the caller's record where it is found, its kind taken from SQLite's result code
// there. Opening reads and checks everything before it builds the grid and writes nothing of its own
// (the one write is SQLite's playback of a dead writer's journal), so a rejected file is left as it
// was before that write. Closing, and each change, writes in one transaction and rolls it back on
// the first failure, so the file then keeps its previous title, grid and content.
#include "book/book_store.h"
#include "book/book_grid.h"
#include "book/book_validation.h"
#include "book/default_paths.h"
#include "platform/core/file_probe.h"
#include "platform/core/regular_file.h"
#include "platform/core/text_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

// What the book's file holds of the title and the grid, as last read or written: a change writes
// only the rows that differ from it, and a change that fails puts the grid back as it says.
struct BookFileImage
{
    BookTitle title;
    std::vector<BookRow> rows; // row k holds the id k
};

namespace
{
// ---- connection helpers -------------------------------------------------------------------

constexpr const char* kCreateTitle = "CREATE TABLE tb_title(header\t\tINTEGER PRIMARY KEY,current\tINTEGER,"
                                     "total\t\tINTEGER,loop\t\tINTEGER,prompt\t\tINTEGER,nref\t\tINTEGER,"
                                     "tagrow\t\tINTEGER,tagcol\t\tINTEGER)";
constexpr const char* kCreateBook = "CREATE TABLE tb_book(id\t\t\tINTEGER PRIMARY KEY,left\t\tINTEGER,"
                                    "right\t\tINTEGER,up\t\t\tINTEGER,down\t\tINTEGER,ref\t\tINTEGER)";
constexpr const char* kCreateContent = "CREATE TABLE tb_content(ref\t\tINTEGER PRIMARY KEY,name\t\tTEXT,"
                                       "path\t\tTEXT,position\tDOUBLE,token      TEXT)";
constexpr const char* kOpenElsewhereReason = "it is open in another window";
constexpr const char* kTitleInsert = "INSERT INTO tb_title VALUES(%d, %d, %d, %d, %d, %d, %d, %d)";
constexpr const char* kBookInsert = "INSERT INTO tb_book VALUES(%d, %d, %d, %d, %d, %d)";

// SQLite opens whatever is at the path and would wait for ever on a named pipe: only a regular
// file, or (when `mayBeMissing`) nothing at all, is handed to it.
bool IsRegularFileOrMissing(const char* path, bool mayBeMissing, platform::Failure* failure)
{
    std::string reason;
    bool missing = false;
    if (platform::CheckRegularFile(path, reason, nullptr, &missing) || (mayBeMissing && missing))
        return true;
    if (missing)
        platform::ReportFailure(failure, platform::FailureKind::NotFound, "the file does not exist");
    else
        platform::ReportFailure(failure, platform::FailureKind::Unreadable, std::move(reason));
    return false;
}

// SQLite reads a name that starts with "file:" as a URI whose parameters can change how the
// database is opened; a book path is always a plain file name.
std::string PlainFileName(const char* path)
{
    std::string name(path);
    if (name.rfind("file:", 0) == 0)
        name.insert(0, "./");
    return name;
}

// Whether a failed call was reading the file or writing it: a file that cannot be opened is
// unreadable to a read and a failed write to a write.
enum class Access
{
    Reading,
    Writing,
};

// The kind of failure that SQLite's result code `result` stands for.
platform::FailureKind FailureKindOf(int result, Access access)
{
    switch (result & 0xff)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return platform::FailureKind::Busy;
    case SQLITE_NOMEM:
        return platform::FailureKind::OutOfMemory;
    case SQLITE_NOTADB:
        return platform::FailureKind::WrongFormat;
    case SQLITE_CORRUPT:
        return platform::FailureKind::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
        return access == Access::Reading ? platform::FailureKind::Unreadable
                                         : platform::FailureKind::WriteFailed;
    default:
        // A full disk, a read-only file, a refused statement (a table that is there already, a
        // trigger's veto): the write did not happen. A read that fails otherwise met a damaged book.
        return access == Access::Reading ? platform::FailureKind::Damaged
                                         : platform::FailureKind::WriteFailed;
    }
}

// Sets `*failure` (when given) to SQLite's words for the call on `db` that just returned `result`.
void NoteFailure(sqlite3* db, int result, Access access, platform::Failure* failure)
{
    if (failure == nullptr)
        return;
    const char* message = db != nullptr ? sqlite3_errmsg(db) : nullptr;
    platform::ReportFailure(failure, FailureKindOf(result, access),
                            message != nullptr ? message : "the file cannot be written");
}

// Runs a statement that writes; a failure is noted in `*failure` (when given).
bool Execute(sqlite3* db, const char* sql, platform::Failure* failure)
{
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        return true;
    NoteFailure(db, result, Access::Writing, failure);
    return false;
}

// Formats a statement whose only values are integers, and runs it as Execute does.
template <typename... Values>
bool ExecuteFormatted(sqlite3* db, platform::Failure* failure, const char* format, Values... values)
{
    char sql[256];
    const int length = std::snprintf(sql, sizeof sql, format, values...);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof sql)
    {
        platform::ReportFailure(failure, platform::FailureKind::WriteFailed, "the file cannot be written");
        return false;
    }
    return Execute(db, sql, failure);
}

// The rows of a query as text, released on destruction. A failed query reads as no rows, and
// `result()` keeps SQLite's result code for the caller that reports it.
class TextTable
{
public:
    TextTable(sqlite3* db, const char* sql)
    {
        result_ = sqlite3_get_table(db, sql, &cells_, &rows_, &columns_, nullptr);
        if (result_ != SQLITE_OK)
            rows_ = columns_ = 0;
    }
    ~TextTable() { sqlite3_free_table(cells_); }
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    bool ok() const { return result_ == SQLITE_OK; }
    int result() const { return result_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Row 0 is the first result row; null for a NULL value.
    const char* at(int row, int column) const { return cells_[(row + 1) * columns_ + column]; }

private:
    char** cells_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    int result_ = SQLITE_OK;
};

// A decimal int32 and nothing else; false for NULL, other text, or a value out of range.
bool ParseInt32(const char* text, std::int32_t& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

// A prepared statement, finalized on destruction; `ok()` is false when it could not be prepared,
// and `result()` then keeps SQLite's result code for the caller that reports it.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        result_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
        if (result_ != SQLITE_OK)
        {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    int result() const { return result_; }
    sqlite3_stmt* get() const { return statement_; }

    // Binds the integers to the parameters in order, runs the statement once (a write) and resets
    // it; a failure is noted in `*failure` (when given).
    bool Run(platform::Failure* failure, std::initializer_list<int> values)
    {
        int index = 0;
        int result = SQLITE_OK;
        for (const int value : values)
        {
            if (result == SQLITE_OK)
                result = sqlite3_bind_int(statement_, ++index, value);
        }
        if (result == SQLITE_OK)
            result = sqlite3_step(statement_);
        const bool done = result == SQLITE_DONE;
        if (!done)
            NoteFailure(sqlite3_db_handle(statement_), result, Access::Writing, failure);
        const int reset = sqlite3_reset(statement_);
        if (done && reset != SQLITE_OK)
            NoteFailure(sqlite3_db_handle(statement_), reset, Access::Writing, failure);
        return done && reset == SQLITE_OK;
    }

    // Column `column` of the current row as an int32, by the rules of ParseInt32: an integer in
    // range, or text that ParseInt32 accepts; false for NULL, other values or out of range.
    bool ColumnInt32(int column, std::int32_t& value) const
    {
        if (sqlite3_column_type(statement_, column) == SQLITE_INTEGER)
        {
            const sqlite3_int64 v = sqlite3_column_int64(statement_, column);
            if (v < INT32_MIN || v > INT32_MAX)
                return false;
            value = static_cast<std::int32_t>(v);
            return true;
        }
        return ParseInt32(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)), value);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int result_ = SQLITE_OK;
};

void CopyField(char* field, const char* text)
{
    platform::CopyUtf8Truncated(field, kBookTextSize, text ? text : "");
}

int InsertContent(sqlite3* db, int ref, const char* name, const char* path, double position,
                  const char* token, platform::Failure* failure)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "INSERT INTO tb_content(ref, name, path, position, token) VALUES(?, ?, ?, ?, ?)", -1, &statement,
        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(statement, 1, ref);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 2, name, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 3, path, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_double(statement, 4, position);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 5, token, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        NoteFailure(db, rc, Access::Writing, failure);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? 1 : 0;
}

// ---- reading a file -------------------------------------------------------------------------
// Each check of an opening file returns false when the file does not pass; `queryResult` then
// holds SQLite's result code when a query failed, and stays SQLITE_OK when the rows are at fault.

bool ReadTitle(sqlite3* db, BookTitle& title, int& queryResult)
{
    TextTable table(db, "Select * FROM tb_title");
    queryResult = table.result();
    if (table.rows() < 1 || table.columns() < 8)
        return false;
    std::int32_t* fields[] = {&title.header, &title.current, &title.total,  &title.loop,
                              &title.prompt, &title.nref,    &title.tagrow, &title.tagcol};
    for (int column = 0; column < 8; ++column)
    {
        if (!ParseInt32(table.at(0, column), *fields[column]))
            return false;
    }
    return true;
}

// A missing tb_book reads as no rows, as an unreadable one would; a failure while the rows are
// read leaves no rows (and its result in `queryResult`), which the title's count then contradicts.
// Values are read as integers, without the round trip through text.
bool ReadRows(sqlite3* db, std::vector<BookRow>& rows, int& queryResult)
{
    Statement query(db, "Select * FROM tb_book");
    if (!query.ok())
        return true;
    const bool wide = sqlite3_column_count(query.get()) >= 6;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW)
    {
        if (!wide)
            return false;
        BookRow& row = rows.emplace_back();
        std::int32_t* fields[] = {&row.id, &row.left, &row.right, &row.up, &row.down, &row.ref};
        for (int column = 0; column < 6; ++column)
        {
            if (!query.ColumnInt32(column, *fields[column]))
                return false;
        }
    }
    if (rc != SQLITE_DONE)
    {
        queryResult = rc;
        rows.clear();
    }
    return true;
}

bool ContentTableExists(sqlite3* db)
{
    TextTable exists(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'tb_content'");
    return exists.rows() > 0;
}

// Every content row must fit the current content fields: no NULL value and no text over 1023
// bytes. A file without tb_content has no rows to check.
bool ContentRowsFit(sqlite3* db, int& queryResult)
{
    TextTable exists(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'tb_content'");
    queryResult = exists.result();
    if (!exists.ok())
        return false;
    if (exists.rows() == 0)
        return true;
    TextTable bad(db,
                  "SELECT ref FROM tb_content WHERE name IS NULL OR path IS NULL OR position IS NULL OR "
                  "token IS NULL OR length(CAST(name AS BLOB)) > 1023 OR length(CAST(path AS BLOB)) > 1023 "
                  "OR length(CAST(token AS BLOB)) > 1023 LIMIT 1");
    queryResult = bad.result();
    return bad.ok() && bad.rows() == 0;
}

// ---- opening --------------------------------------------------------------------------------

// SQLite reads past some damage to a page (a cell outside the page's content area, say) and finds
// it only when it writes next to it, where the write then overwrites a row: a book whose pages do
// not check out is not opened, so it is never written.
bool PagesCheckOut(sqlite3* db, int& queryResult)
{
    TextTable check(db, "PRAGMA quick_check(1)");
    queryResult = check.result();
    return check.ok() && check.rows() == 1 && check.columns() == 1 && check.at(0, 0) != nullptr &&
           std::strcmp(check.at(0, 0), "ok") == 0;
}

// Makes the cells of checked rows, linked as the rows say, with the cells of the title's header and
// current; false when memory runs out (nothing is left allocated then).
bool BuildCells(const BookTitle& title, const std::vector<BookRow>& rows, BookNode*& head, BookNode*& current)
{
    head = current = nullptr;
    std::vector<BookNode*> nodes;
    try
    {
        nodes.assign(rows.size(), nullptr);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    bool complete = true;
    for (std::size_t k = 0; k < rows.size() && complete; ++k)
    {
        nodes[k] =
            new (std::nothrow) BookNode{rows[k].id, rows[k].ref, 0, nullptr, nullptr, nullptr, nullptr};
        complete = nodes[k] != nullptr;
    }
    if (!complete)
    {
        for (BookNode* node : nodes)
            delete node;
        return false;
    }
    for (std::size_t k = 0; k < rows.size(); ++k)
    {
        nodes[k]->left = nodes[rows[k].left];
        nodes[k]->right = nodes[rows[k].right];
        nodes[k]->up = nodes[rows[k].up];
        nodes[k]->down = nodes[rows[k].down];
    }
    if (!rows.empty())
    {
        head = nodes[title.header];
        current = nodes[title.current];
    }
    return true;
}

void CarryTitle(Book* book, const BookTitle& title)
{
    book->total = title.total;
    book->loop = title.loop;
    book->prompt = title.prompt;
    book->nref = title.nref;
    book->tagrow = title.tagrow;
    book->tagcol = title.tagcol;
}

// Makes the book from checked rows, which it keeps as the image of its file; none when memory runs
// out (nothing is left allocated).
Book* BuildBook(sqlite3* db, const BookTitle& title, std::vector<BookRow>&& rows)
{
    Book* book = new (std::nothrow) Book{};
    if (book == nullptr)
        return nullptr;
    book->written = new (std::nothrow) BookFileImage{title, {}};
    if (book->written == nullptr || !BuildCells(title, rows, book->head, book->current))
    {
        delete book->written;
        delete book;
        return nullptr;
    }
    book->db = db;
    CarryTitle(book, title);
    book->written->rows = std::move(rows);
    return book;
}

// Opens the book at `path` with SQLite `flags`. None when it does not open; `failure` (when given)
// then says why in a few words, and `notABook` (when given) whether the file holds no book at all.
// An open for writing first takes the book's writer lock; while another window holds it the book
// opens for reading only, marked as open elsewhere. A file system without such locks opens the book
// for writing unlocked, as before there was a lock.
Book* OpenWith(const char* path, int flags, platform::Failure* failure, bool* notABook = nullptr)
{
    if (notABook != nullptr)
        *notABook = false;
    if (path == nullptr || !IsRegularFileOrMissing(path, false, failure))
        return nullptr;
    // The lock lives on a descriptor of the book file itself rather than a file beside it: nothing
    // is left behind in the user's folder, a read-only folder needs no lock file, and the kernel
    // drops it with a crashed process. Declared before the connection, it is released after
    // sqlite3_close on every way out, as closing its descriptor while SQLite holds the file would
    // drop SQLite's own locks.
    platform::WriterLock lock;
    bool openElsewhere = false;
    if ((flags & SQLITE_OPEN_READWRITE) != 0 &&
        lock.Take(PlainFileName(path)) == platform::WriterLockState::HeldElsewhere)
    {
        openElsewhere = true;
        flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    }
    sqlite3* db = nullptr;
    // Opening never creates: a missing file is not a book and must not be left behind as one.
    const int opened = sqlite3_open_v2(PlainFileName(path).c_str(), &db, flags, nullptr);
    if (opened != SQLITE_OK)
    {
        platform::ReportFailure(failure, FailureKindOf(opened, Access::Reading),
                                "the database cannot be opened");
        sqlite3_close(db);
        return nullptr;
    }
    // A failure here leaves SQLite's default syncs, which reading the book does not depend on.
    Execute(db, "PRAGMA synchronous = FULL;", nullptr);
    Book* book = nullptr;
    const char* why = nullptr;
    platform::FailureKind kind = platform::FailureKind::Damaged;
    int queryResult = SQLITE_OK;
    try
    {
        BookTitle title{};
        std::vector<BookRow> rows;
        TextTable titleTable(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'tb_title'");
        if (!titleTable.ok())
        {
            why = "the database is damaged";
            queryResult = titleTable.result();
        }
        else if (titleTable.rows() == 0)
        {
            why = "it holds no book";
            kind = platform::FailureKind::WrongFormat;
            if (notABook != nullptr)
                *notABook = true;
        }
        else if (!PagesCheckOut(db, queryResult))
            why = "a page of its database is broken";
        else if (!ReadTitle(db, title, queryResult))
            why = "its title row is missing or holds a value out of range";
        else if (!ReadRows(db, rows, queryResult))
            why = "a cell row holds a value out of range";
        else if ((why = BookGridProblem(title, rows)) != nullptr)
        {
        }
        else if (!ContentRowsFit(db, queryResult))
            why = "a content row has a missing or over-long text";
        else if ((book = BuildBook(db, title, std::move(rows))) == nullptr)
        {
            why = "there is not enough memory to open it";
            kind = platform::FailureKind::OutOfMemory;
        }
    }
    catch (const std::bad_alloc&)
    {
        book = nullptr;
        why = "there is not enough memory to open it";
        kind = platform::FailureKind::OutOfMemory;
        queryResult = SQLITE_OK;
    }
    if (book != nullptr)
    {
        book->writerLock = std::move(lock);
        book->openElsewhere = openElsewhere;
        return book;
    }
    // A check whose query failed names the file by the query's result: busy, out of memory, not a database.
    if (queryResult != SQLITE_OK)
        kind = FailureKindOf(queryResult, Access::Reading);
    platform::ReportFailure(failure, kind, why);
    sqlite3_close(db);
    return nullptr;
}

// ---- closing --------------------------------------------------------------------------------

// A file that opened without its tb_book table (an empty grid) gets the table back before the grid
// is written, so the cells of the session are kept.
bool GridTableExists(sqlite3* db, platform::Failure* failure)
{
    TextTable exists(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'tb_book'");
    if (!exists.ok())
    {
        NoteFailure(db, exists.result(), Access::Writing, failure);
        return false;
    }
    return exists.rows() > 0 || Execute(db, kCreateBook, failure);
}

BookTitle TitleWith(const Book* book, int header, int current)
{
    return {header, current, book->total, book->loop, book->prompt, book->nref, book->tagrow, book->tagcol};
}

// The refs of the file's cells that are gone from the grid and that no remaining cell names: their
// content rows go with the write that records the cells' end. A cell keeps its file row until a
// write moves it, so a row that no cell holds with the same ref has lost its cell.
std::vector<std::int32_t> RefsOfVanishedCells(const BookFileImage& image, const std::vector<BookNode*>& order)
{
    const std::size_t rows = image.rows.size();
    std::vector<bool> kept(rows, false);
    for (const BookNode* x : order)
    {
        const auto id = static_cast<std::size_t>(x->id);
        if (x->id >= 0 && id < rows && image.rows[id].ref == x->ref)
            kept[id] = true;
    }
    std::unordered_set<std::int32_t> gone;
    for (std::size_t k = 0; k < rows; ++k)
    {
        if (!kept[k])
            gone.insert(image.rows[k].ref);
    }
    for (auto x = order.begin(); x != order.end() && !gone.empty(); ++x)
        gone.erase((*x)->ref);
    std::vector<std::int32_t> refs(gone.begin(), gone.end());
    std::sort(refs.begin(), refs.end());
    return refs;
}

// A file without tb_content has no rows to delete.
bool DeleteContentRows(sqlite3* db, const std::vector<std::int32_t>& refs, platform::Failure* failure)
{
    if (refs.empty() || !ContentTableExists(db))
        return true;
    Statement remove(db, "DELETE FROM tb_content WHERE ref = ?");
    if (!remove.ok())
    {
        NoteFailure(db, remove.result(), Access::Writing, failure);
        return false;
    }
    for (const std::int32_t ref : refs)
    {
        if (!remove.Run(failure, {ref}))
            return false;
    }
    return true;
}

bool WriteTitle(sqlite3* db, const BookTitle& title, platform::Failure* failure)
{
    return Execute(db, "DELETE FROM tb_title", failure) &&
           ExecuteFormatted(db, failure, kTitleInsert, title.header, title.current, title.total, title.loop,
                            title.prompt, title.nref, title.tagrow, title.tagcol);
}

// Ends the transaction of a write that failed. A rollback that fails as well has the last word: the
// file may then need its journal played back.
void RollBack(sqlite3* db, platform::Failure* failure)
{
    if (sqlite3_get_autocommit(db) == 0)
        Execute(db, "ROLLBACK TRANSACTION", failure);
}

// Writes the title and every row in save order. Everything it allocates is had before the
// transaction begins, so that running out of memory never stops it half-way.
bool WriteTitleAndGrid(Book* book, platform::Failure* failure)
{
    sqlite3* db = book->db;
    const std::vector<BookNode*> order = BookSaveOrder(book);
    if (!order.empty())
        book->head = order.front();
    if (book->written == nullptr)
        book->written = new BookFileImage{};
    const std::vector<std::int32_t> gone = RefsOfVanishedCells(*book->written, order);
    std::vector<BookRow> rows;
    rows.reserve(order.size());
    for (const BookNode* x : order)
        rows.push_back({x->index, x->left->index, x->right->index, x->up->index, x->down->index, x->ref});
    const BookTitle title = TitleWith(book, book->head != nullptr ? book->head->index : 0,
                                      book->current != nullptr ? book->current->index : 0);
    bool ok = Execute(db, "BEGIN TRANSACTION", failure) && GridTableExists(db, failure) &&
              DeleteContentRows(db, gone, failure) && Execute(db, "DELETE FROM tb_book", failure) &&
              WriteTitle(db, title, failure);
    // One statement prepared once, its values bound for every cell.
    Statement insert(db, "INSERT INTO tb_book VALUES(?, ?, ?, ?, ?, ?)");
    if (ok && !insert.ok())
    {
        NoteFailure(db, insert.result(), Access::Writing, failure);
        ok = false;
    }
    for (std::size_t j = 0; j < rows.size() && ok; ++j)
    {
        const BookRow& row = rows[j];
        ok = insert.Run(failure, {row.id, row.left, row.right, row.up, row.down, row.ref});
    }
    ok = ok && Execute(db, "COMMIT TRANSACTION", failure);
    if (!ok)
    {
        RollBack(db, failure);
        return false;
    }
    for (BookNode* x : order)
        x->id = x->index;
    book->written->title = title;
    book->written->rows = std::move(rows);
    return true;
}

// ---- changes ----------------------------------------------------------------------------------

// Gives every cell a row id of 0 to total - 1. A cell keeps its row; a new cell, and the one that a
// deletion left past the end, take the rows that deleted cells freed, so that a deletion moves one
// row instead of renumbering every row after it.
void PlaceCells(const std::vector<BookNode*>& order)
{
    const std::size_t cells = order.size();
    std::vector<bool> taken(cells, false);
    std::vector<BookNode*> unplaced;
    for (BookNode* x : order)
    {
        const auto id = static_cast<std::size_t>(x->id);
        if (x->id >= 0 && id < cells && !taken[id])
            taken[id] = true;
        else
            unplaced.push_back(x);
    }
    std::size_t free = 0;
    for (BookNode* x : unplaced)
    {
        while (taken[free])
            ++free;
        taken[free] = true;
        x->id = static_cast<std::int32_t>(free);
    }
}

BookRow RowOf(const BookNode* x)
{
    return {x->id, x->left->id, x->right->id, x->up->id, x->down->id, x->ref};
}

// Writes, inside the change's transaction, the content-row deletions of vanished cells, the grid
// rows that differ from the file's image and the title when it differs. `changed` gets the rows
// written and `title` the title the file holds afterwards.
bool WriteChangedRows(Book* book, const std::vector<BookNode*>& order, std::vector<BookRow>& changed,
                      BookTitle& title, platform::Failure* failure)
{
    sqlite3* db = book->db;
    const BookFileImage& image = *book->written;
    const std::size_t before = image.rows.size();
    const std::size_t after = order.size();
    for (const BookNode* x : order)
    {
        const BookRow row = RowOf(x);
        if (static_cast<std::size_t>(row.id) >= before ||
            !(image.rows[static_cast<std::size_t>(row.id)] == row))
            changed.push_back(row);
    }
    title = TitleWith(book, book->head != nullptr ? book->head->id : 0,
                      book->current != nullptr ? book->current->id : 0);
    bool ok =
        GridTableExists(db, failure) && DeleteContentRows(db, RefsOfVanishedCells(image, order), failure) &&
        (after >= before ||
         ExecuteFormatted(db, failure, "DELETE FROM tb_book WHERE id >= %d", static_cast<int>(after))) &&
        (title == image.title || WriteTitle(db, title, failure));
    if (!ok || changed.empty())
        return ok;
    Statement update(db, "UPDATE tb_book SET left = ?, right = ?, up = ?, down = ?, ref = ? WHERE id = ?");
    Statement insert(db, "INSERT INTO tb_book VALUES(?, ?, ?, ?, ?, ?)");
    for (const Statement* statement : {&update, &insert})
    {
        if (!statement->ok())
        {
            NoteFailure(db, statement->result(), Access::Writing, failure);
            return false;
        }
    }
    for (auto row = changed.begin(); row != changed.end() && ok; ++row)
    {
        ok = static_cast<std::size_t>(row->id) < before
                 ? update.Run(failure, {row->left, row->right, row->up, row->down, row->ref, row->id})
                 : insert.Run(failure, {row->id, row->left, row->right, row->up, row->down, row->ref});
    }
    return ok;
}

// Puts the grid, its counters and the current content back as the file holds them. False, and the
// grid as it is, when the cells cannot be allocated.
bool RestoreWrittenGrid(Book* book)
{
    const BookFileImage& image = *book->written;
    BookNode* head = nullptr;
    BookNode* current = nullptr;
    if (!BuildCells(image.title, image.rows, head, current))
        return false;
    BookReleaseCells(book);
    book->head = head;
    book->current = current;
    CarryTitle(book, image.title);
    BookReadContent(book);
    return true;
}

// Writes the change whose transaction is open and commits it, keeping the image up to date; on
// failure rolls the transaction back, so the file keeps what it held, and leaves memory as it is.
bool WriteChanges(Book* book, platform::Failure* failure)
{
    sqlite3* db = book->db;
    bool ok = false;
    try
    {
        // A statement of the change that failed badly enough can have ended its transaction: what
        // is left of the change must then not be written row by row outside one.
        if (sqlite3_get_autocommit(db) != 0)
            platform::ReportFailure(failure, platform::FailureKind::WriteFailed,
                                    "the change was cut short before it could be written");
        else
        {
            const std::vector<BookNode*> order = BookSaveOrder(book);
            PlaceCells(order);
            std::vector<BookRow> changed;
            BookTitle title{};
            book->written->rows.reserve(order.size());
            ok = WriteChangedRows(book, order, changed, title, failure) &&
                 Execute(db, "COMMIT TRANSACTION", failure);
            if (ok)
            {
                book->written->rows.resize(order.size());
                for (const BookRow& row : changed)
                    book->written->rows[static_cast<std::size_t>(row.id)] = row;
                book->written->title = title;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        platform::ReportFailure(failure, platform::FailureKind::OutOfMemory,
                                "there is not enough memory to write it");
        ok = false;
    }
    if (!ok)
        RollBack(db, failure);
    return ok;
}

void Release(Book* book)
{
    BookReleaseCells(book);
    delete book->written;
    delete book;
}
} // namespace

// ---- public operations ------------------------------------------------------------------------

int BookCreateFile(const char* path, platform::Failure* failure)
{
    if (path == nullptr || !IsRegularFileOrMissing(path, true, failure))
        return 0;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(PlainFileName(path).c_str(), &db);
    if (opened != SQLITE_OK)
    {
        NoteFailure(db, opened, Access::Writing, failure);
        sqlite3_close(db);
        return 0;
    }
    std::string base;
    std::string modelPath;
    BookModelBaseFolder(base);
    BookComposeModelPath(modelPath, base, "Airplane", "airplane.x");
    // The first statement that fails (on a file that already holds tables, or one that cannot be
    // written) ends the creation, and the transaction leaves the file as it was. The settings come
    // first: inside a transaction SQLite refuses to change the safety level.
    bool ok = Execute(db, "PRAGMA cache_size  = 8192;PRAGMA page_size   = 4096;PRAGMA synchronous = FULL;",
                      failure) &&
              Execute(db, "BEGIN TRANSACTION", failure) && Execute(db, kCreateTitle, failure) &&
              ExecuteFormatted(db, failure, kTitleInsert, 0, 0, 1, 1, 0, 1, 16, 16) &&
              Execute(db, kCreateBook, failure) &&
              ExecuteFormatted(db, failure, kBookInsert, 0, 0, 0, 0, 0, 0) &&
              Execute(db, kCreateContent, failure) &&
              InsertContent(db, 0, "airplane.x", modelPath.c_str(), 0.0, "airplane.x", failure) != 0 &&
              Execute(db, "COMMIT TRANSACTION", failure);
    if (!ok && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok ? 1 : 0;
}

Book* BookCreateInMemory(platform::Failure* failure)
{
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK)
    {
        NoteFailure(db, opened, Access::Writing, failure);
        sqlite3_close(db);
        return nullptr;
    }
    // The tables a file's book has, with a title of no cells: the cells come as the first change,
    // so the book's image of its rows is the store's own from the start.
    BookTitle title{};
    title.tagrow = 16;
    title.tagcol = 16;
    const bool made = Execute(db, kCreateTitle, failure) &&
                      ExecuteFormatted(db, failure, kTitleInsert, title.header, title.current, title.total,
                                       title.loop, title.prompt, title.nref, title.tagrow, title.tagcol) &&
                      Execute(db, kCreateBook, failure) && Execute(db, kCreateContent, failure);
    Book* book = nullptr;
    try
    {
        book = made ? BuildBook(db, title, {}) : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        book = nullptr;
    }
    if (made && book == nullptr)
        platform::ReportFailure(failure, platform::FailureKind::OutOfMemory,
                                "there is not enough memory to open it");
    if (book == nullptr)
        sqlite3_close(db);
    return book;
}

int BookCheckHeader(const char* path)
{
    if (path == nullptr || !IsRegularFileOrMissing(path, false, nullptr))
        return 0;
    std::FILE* file = std::fopen(path, "r+");
    if (file == nullptr)
        return 0;
    char header[16];
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    return got == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0 ? 1 : 0;
}

Book* BookOpen(const char* path, platform::Failure* failure)
{
    return OpenWith(path, SQLITE_OPEN_READWRITE, failure);
}

Book* BookOpenReadOnly(const char* path, platform::Failure* failure)
{
    return OpenWith(path, SQLITE_OPEN_READONLY, failure);
}

int BookSave(Book* book, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr)
        return 0;
    // Its grid would overwrite the other window's work.
    if (book->openElsewhere)
    {
        platform::ReportFailure(failure, platform::FailureKind::Busy, kOpenElsewhereReason);
        return 0;
    }
    try
    {
        return WriteTitleAndGrid(book, failure) ? 1 : 0;
    }
    catch (const std::bad_alloc&)
    {
        platform::ReportFailure(failure, platform::FailureKind::OutOfMemory,
                                "there is not enough memory to write it");
        return 0;
    }
}

int BookClose(Book* book, platform::Failure* failure)
{
    if (book == nullptr)
        return 0;
    bool ok = book->db != nullptr;
    if (ok)
    {
        ok = BookSave(book, failure) != 0;
        const int closed = sqlite3_close(book->db);
        if (closed != SQLITE_OK)
        {
            NoteFailure(book->db, closed, Access::Writing, failure);
            ok = false;
        }
    }
    Release(book);
    return ok ? 1 : 0;
}

int BookMoveToFile(Book* book, const char* path, platform::Failure* failure)
{
    if (book == nullptr || path == nullptr)
        return 0;
    // The new file's lock is taken before it is opened and released after the connection closes,
    // as the open's lock is; the old file's lock goes once its connection has closed.
    platform::WriterLock lock;
    if (lock.Take(PlainFileName(path)) == platform::WriterLockState::HeldElsewhere)
    {
        platform::ReportFailure(failure, platform::FailureKind::Busy, kOpenElsewhereReason);
        return 0;
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(PlainFileName(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK)
    {
        NoteFailure(db, opened, Access::Writing, failure);
        sqlite3_close(db);
        return 0;
    }
    // Without full syncs the write below still happens, and reports its own failure.
    Execute(db, "PRAGMA synchronous = FULL;", nullptr);
    sqlite3_close(book->db);
    book->db = db;
    book->writerLock = std::move(lock);
    book->openElsewhere = false;
    return BookSave(book, failure) != 0 ? 1 : -1;
}

bool BookIsOpenElsewhere(const char* path)
{
    platform::WriterLock lock;
    return path != nullptr && lock.Take(PlainFileName(path)) == platform::WriterLockState::HeldElsewhere;
}

void BookRaiseRefAboveExisting(Book* book)
{
    if (book == nullptr || book->db == nullptr)
        return;
    std::int64_t highest = -1;
    TextTable rows(book->db, "SELECT MAX(ref) FROM tb_content");
    std::int32_t stored = 0;
    if (rows.ok() && rows.rows() > 0 && ParseInt32(rows.at(0, 0), stored))
        highest = stored;
    // A cell can name a ref without a row (a file that lost it): that ref is taken too. Without the
    // memory to list the cells the rows alone decide.
    try
    {
        for (BookNode* node : BookSaveOrder(book))
            highest = std::max<std::int64_t>(highest, node->ref);
    }
    catch (const std::bad_alloc&)
    {
    }
    if (highest < INT32_MAX && book->nref <= highest)
        book->nref = static_cast<std::int32_t>(highest + 1);
}

namespace
{
// A writer that died mid-transaction leaves its journal and the pages it had already spilled into
// the file. SQLite puts them back for the next connection that reads with the right to write; a
// read-only one refuses to read instead. SQLite's result of that read (BUSY when another process
// holds the file).
int PlayBackInterruptedWrite(const char* path)
{
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(PlainFileName(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Reading the schema takes the shared lock, which is where a hot journal is played back.
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

constexpr const char* kBusyReason = "it is in use by another program";
constexpr const char* kInterruptedReason =
    "a write to it was cut short, and only a user who may change the file can undo it";
} // namespace

bool BookHasJournal(const char* path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(PlainFileName(path) + "-journal"), error) || error;
}

BookFileReport BookExamineFile(const char* path, Book** opened)
{
    BookFileReport report{};
    if (opened != nullptr)
        *opened = nullptr;
    if (path == nullptr)
        return report;
    char head[16] = {};
    const platform::FileProbeResult probe = platform::ProbeFile(PlainFileName(path), head);
    report.readOnly = !probe.writable;
    switch (probe.state)
    {
    case platform::FileProbe::Missing:
        report.kind = BookFileKind::Missing;
        return report;
    case platform::FileProbe::Unreadable:
        report.kind = BookFileKind::Unreadable;
        return report;
    case platform::FileProbe::Readable:
        break;
    }
    if (probe.headBytes == 0)
    {
        report.kind = BookFileKind::Empty;
        return report;
    }
    if (probe.headBytes < sizeof head || std::memcmp(head, "SQLite format 3", sizeof head) != 0)
    {
        report.kind = BookFileKind::NotABook;
        return report;
    }
    // A journal whose playback failed (a folder where it cannot be deleted, say) is still there:
    // the book is then judged by nothing but that.
    bool unplayedJournal = false;
    if (BookHasJournal(path) && probe.writable)
    {
        const int played = PlayBackInterruptedWrite(path);
        if (FailureKindOf(played, Access::Reading) == platform::FailureKind::Busy)
        {
            report.kind = BookFileKind::Busy;
            report.reason = kBusyReason;
            return report;
        }
        unplayedJournal = played != SQLITE_OK && BookHasJournal(path);
    }
    platform::Failure failure;
    bool notABook = false;
    // The book handed over is the one judged, read once; one that is only judged is read without
    // the right to write, so the examination itself writes nothing.
    const int flags = opened != nullptr && probe.writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    Book* book = unplayedJournal ? nullptr : OpenWith(path, flags, &failure, &notABook);
    if (book != nullptr)
    {
        report.kind = BookFileKind::Book;
        report.openElsewhere = book->openElsewhere;
        if (opened != nullptr)
            *opened = book;
        else
            BookDiscard(book);
        return report;
    }
    if (failure.kind == platform::FailureKind::Busy)
    {
        report.kind = BookFileKind::Busy;
        report.reason = kBusyReason;
    }
    else if (unplayedJournal || (!probe.writable && BookHasJournal(path)))
    {
        report.kind = BookFileKind::Interrupted;
        report.reason = kInterruptedReason;
    }
    else
    {
        report.kind = notABook ? BookFileKind::NotABook : BookFileKind::Damaged;
        report.reason = std::move(failure.reason);
    }
    return report;
}

void BookDiscard(Book* book)
{
    if (book == nullptr)
        return;
    sqlite3_close(book->db);
    Release(book);
}

int BookFindContent(Book* book, int ref, BookContent* content, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || content == nullptr)
        return 0;
    char sql[96];
    std::snprintf(sql, sizeof sql, "SELECT path, position, name, token FROM tb_content WHERE (ref = %d);",
                  ref);
    TextTable table(book->db, sql);
    if (!table.ok())
        NoteFailure(book->db, table.result(), Access::Reading, failure);
    if (table.rows() < 1 || table.columns() < 4)
        return 0;
    content->ref = ref;
    CopyField(content->path, table.at(0, 0));
    content->position = table.at(0, 1) != nullptr ? std::strtod(table.at(0, 1), nullptr) : 0.0;
    CopyField(content->name, table.at(0, 2));
    CopyField(content->token, table.at(0, 3));
    return 1;
}

BookReadScope::BookReadScope(Book* book)
{
    // A failure here is no failure of the book: it is not noted as one.
    if (book != nullptr && book->db != nullptr && sqlite3_get_autocommit(book->db) != 0 &&
        sqlite3_exec(book->db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK)
        db_ = book->db;
}

BookReadScope::~BookReadScope()
{
    if (db_ != nullptr && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void BookReadContent(Book* book)
{
    if (book == nullptr || book->current == nullptr || book->db == nullptr)
        return;
    BookContent* content = new (std::nothrow) BookContent{};
    if (content == nullptr)
        return;
    if (BookFindContent(book, book->current->ref, content) != 0)
    {
        std::memcpy(book->path, content->path, sizeof book->path);
        book->position = content->position;
        std::memcpy(book->name, content->name, sizeof book->name);
        std::memcpy(book->token, content->token, sizeof book->token);
    }
    delete content;
}

int BookForEachContent(Book* book, void (*visit)(const BookContent& content, void* context), void* context,
                       platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || visit == nullptr)
        return 0;
    if (!ContentTableExists(book->db))
        return 1;
    Statement query(book->db, "SELECT ref, path, position, name, token FROM tb_content ORDER BY ref");
    if (!query.ok())
    {
        NoteFailure(book->db, query.result(), Access::Reading, failure);
        return 0;
    }
    // A visit that throws leaves through here: the record is owned, the statement finalizes itself.
    const std::unique_ptr<BookContent> content(new (std::nothrow) BookContent{});
    if (content == nullptr)
    {
        platform::ReportFailure(failure, platform::FailureKind::OutOfMemory, "out of memory");
        return 0;
    }
    sqlite3_stmt* row = query.get();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(row)) == SQLITE_ROW)
    {
        content->ref = sqlite3_column_int(row, 0);
        CopyField(content->path, reinterpret_cast<const char*>(sqlite3_column_text(row, 1)));
        content->position = sqlite3_column_double(row, 2);
        CopyField(content->name, reinterpret_cast<const char*>(sqlite3_column_text(row, 3)));
        CopyField(content->token, reinterpret_cast<const char*>(sqlite3_column_text(row, 4)));
        visit(*content, context);
    }
    if (rc != SQLITE_DONE)
        NoteFailure(book->db, rc, Access::Reading, failure);
    return rc == SQLITE_DONE ? 1 : 0;
}

int BookAddContent(Book* book, const BookContent* content, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || content == nullptr)
        return 0;
    return InsertContent(book->db, content->ref, content->name, content->path, content->position,
                         content->token, failure);
}

int BookSetContentPath(Book* book, int ref, const char* path, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || path == nullptr)
        return 0;
    // Outside a change the row would be written on its own, and a failed command could not take it
    // back with the rest of the change.
    if (sqlite3_get_autocommit(book->db) != 0)
    {
        platform::ReportFailure(failure, platform::FailureKind::WriteFailed,
                                "no change of the book is under way");
        return 0;
    }
    // A longer path could not be read back, and the book would no longer open.
    if (std::strlen(path) > static_cast<std::size_t>(kBookTextMax))
    {
        platform::ReportFailure(failure, platform::FailureKind::TooLarge, "the path is too long for a book");
        return 0;
    }
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(book->db, "UPDATE tb_content SET path = ? WHERE ref = ?", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 1, path, -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(statement, 2, ref);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
    {
        NoteFailure(book->db, rc, Access::Writing, failure);
        return 0;
    }
    if (sqlite3_changes(book->db) != 1)
    {
        platform::ReportFailure(failure, platform::FailureKind::NotFound, "the object has no content row");
        return 0;
    }
    return 1;
}

int BookBeginChange(Book* book, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || book->written == nullptr)
        return 0;
    // A read-only connection would begin and refuse only the first write; the write lock is taken
    // now, so that a file another process holds refuses the change before anything of it is made.
    if (sqlite3_db_readonly(book->db, "main") == 1)
    {
        platform::ReportFailure(failure, platform::FailureKind::WriteFailed,
                                "attempt to write a readonly database");
        return 0;
    }
    return Execute(book->db, "BEGIN IMMEDIATE TRANSACTION", failure) ? 1 : 0;
}

int BookCommitChange(Book* book, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || book->written == nullptr)
        return 0;
    if (WriteChanges(book, failure))
        return 1;
    RestoreWrittenGrid(book);
    return 0;
}

int BookWritePosition(Book* book, platform::Failure* failure)
{
    if (BookBeginChange(book, failure) == 0)
        return 0;
    return WriteChanges(book, failure) ? 1 : 0;
}

void BookCancelChange(Book* book)
{
    if (book == nullptr || book->db == nullptr || book->written == nullptr)
        return;
    RollBack(book->db, nullptr);
    RestoreWrittenGrid(book);
}
