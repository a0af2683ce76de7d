// This file contains the book file store: creating a book file, recognising one, opening it into
// a `Book`, writing each change of the book as it is made, closing it (which writes the title and
// grid), and reading and adding content rows. Paths are UTF-8. A call that fails returns 0 or none
// and, given a `failure`, says why there: the kind from SQLite's result code where SQLite failed,
// and the words the user reads. A call given no book, path or record does nothing and
// leaves `failure` alone. Opening leaves a file it rejects as it was; a failed close or change
// leaves the file with the title, grid and content it had before.
#pragma once

#include "book/book_records.h"

#include "platform/core/failure.h"

#include <string>

// Creates the tables of a new book with one cell (ref 0) and its content row (the sample
// airplane under the documents folder), in one transaction. Returns 1 when every statement
// succeeded; 0 when something other than a regular file is at the path, the database could not be
// opened or a statement failed (the first failure ends it and the file keeps what it held).
int BookCreateFile(const char* path, platform::Failure* failure = nullptr);

// What a file is, as far as opening it as a book goes.
enum class BookFileKind
{
    Missing,     // nothing at the path
    Unreadable,  // something is there that this user cannot read, or not a regular file
    Empty,       // a file of no bytes
    NotABook,    // not an SQLite database, or one without a book's title table
    Damaged,     // a book whose rows contradict themselves or cannot be read (see `reason`)
    Busy,        // another process holds the file locked: nothing can be said of its rows now
    Interrupted, // a write cut short left a journal that only a user who may write the file can undo
    Book,        // opens as a book
};
struct BookFileReport
{
    BookFileKind kind = BookFileKind::Missing;
    bool readOnly = false;      // a readable file that this user may not write (or without write bits)
    bool openElsewhere = false; // a Book handed over for reading only: another window is its writer
    std::string reason;         // for Damaged: the fault in a few words
};
// Examines the file at `path` without blocking on it. The one write it may make is the one SQLite
// makes for the next writer: a journal left by a writer that died mid-transaction is played back
// first (when this user may write the file), so the book is judged as it was before that write.
// Given `opened`, a file that is a Book is also opened there, from the same read that judged it:
// as BookOpen opens it (writer lock, or for reading only while another window holds it) when this
// user may write it, else as BookOpenReadOnly; none for any other kind. The caller releases it.
BookFileReport BookExamineFile(const char* path, Book** opened = nullptr);
// True when a journal lies beside the book at `path` (or its absence cannot be told): the pages of
// a write cut short, which belong to the file's name and must stay with it.
bool BookHasJournal(const char* path);

// 1 when the file can be opened for reading and writing and begins with the SQLite 3 header;
// 0 for a missing, unwritable, short or other file.
int BookCheckHeader(const char* path);

// Makes a new book of no cells that lives in memory only (an SQLite ":memory:" database): it takes
// changes, undo and Save As (BookCopyToNewFile, BookMoveToFile) as a book file does, needs no file
// or writer lock, and is gone once closed or discarded. None (the failure says why) when memory
// runs out or a table cannot be made.
Book* BookCreateInMemory(platform::Failure* failure = nullptr);

// Opens an existing book file for reading and writing, after taking the book's writer lock (an
// advisory lock that dies with the process and that the book holds until it is closed or
// discarded). While another window holds that lock the book opens for reading only instead, with
// `openElsewhere` set: BookSave and BookClose then refuse to write it (Busy). Returns none, and
// leaves the file as it was, for a missing file, a file that is not a database, a missing or empty tb_title,
// or a title, grid or content that contradicts itself (see BookRowsFormGrid; NULL values, texts over 1023
// bytes). A missing or empty tb_book with a total of 0 opens as an empty grid. The failure says
// what was wrong in a few words: NotFound, Unreadable, WrongFormat (no book in the database),
// Damaged, OutOfMemory, or Busy when another process holds the file.
Book* BookOpen(const char* path, platform::Failure* failure = nullptr);
// As BookOpen, on a read-only connection: the file is never written. Release with BookDiscard.
Book* BookOpenReadOnly(const char* path, platform::Failure* failure = nullptr);

// Writes the title and grid (in save order) in one transaction, with the deletion of the content
// rows of cells deleted since the last write, closes the connection and releases the book. Returns
// 1 when all of that succeeded; 0 without a book or connection, or when a statement failed, in
// which case the file keeps its previous title and grid. The book is released in every case, its
// writer lock last. The failure's words are SQLite's; its kind is Busy, OutOfMemory or mostly
// WriteFailed (a full disk, a read-only file, an I/O error). A book open elsewhere is released
// unwritten, with Busy ("it is open in another window").
int BookClose(Book* book, platform::Failure* failure = nullptr);
// Writes the title and grid in one transaction as BookClose does, and keeps the book open. 1 when
// written; 0 without a book or connection or when a statement failed (the file keeps its previous
// title and grid, the book stays as it is in memory, and the failure says why as BookClose's does).
int BookSave(Book* book, platform::Failure* failure = nullptr);
// Opens the book file at `path` (a copy of the open book's file) for reading and writing, makes it
// the book's file instead of the one it had (with its writer lock; the old file's is released),
// and writes the title and grid there. 1 when written; 0 when the file does not open or another
// window holds it (Busy; the book keeps its file); -1 when the book moved to the file but
// the write failed. Either failure says why as BookClose's does.
int BookMoveToFile(Book* book, const char* path, platform::Failure* failure = nullptr);
// True when another window holds the book at `path` for writing: a copy written over it would
// mix its rows with that window's. Asking opens and closes a descriptor of the file, which drops
// this process's SQLite locks on it: never for a file this process's connections have open.
bool BookIsOpenElsewhere(const char* path);
// Raises the book's `nref` above every ref its content rows and cells use, so that a new object
// gets a ref of its own in a book whose counter fell behind; nothing when it is above already. The
// rows it cannot read are passed over, and nothing is reported.
void BookRaiseRefAboveExisting(Book* book);
// Closes the connection and releases the book without writing anything.
void BookDiscard(Book* book);

// A change of the book (one edit command) reaches the file whole or not at all. BookBeginChange
// opens its transaction and takes the file's write lock: 1 when begun; 0 without a connection, for
// a book the store did not open, inside a transaction already, or when the file cannot be written
// now (read-only, another process holds it: the failure says why), and the command must then
// change nothing. Between the two, the content rows the change adds join the transaction
// (BookAddContent) and the grid changes in memory. BookCommitChange then writes, in the same
// transaction, the grid rows and the title that differ from the file, deletes the content rows of
// the cells deleted, and commits: 1 when the file holds the change. 0 when a write failed (the
// failure says why as BookClose's does): the file keeps what it held before the change, and the
// grid, its counters and the current content are put back as the file holds them, so that memory
// and file agree. A cell keeps its row in the file from write to write (a deleted cell's row is
// taken by the last row), so a change writes a few rows whatever the size of the book.
int BookBeginChange(Book* book, platform::Failure* failure = nullptr);
int BookCommitChange(Book* book, platform::Failure* failure = nullptr);
// Ends a change without writing it: the file keeps what it held and the grid is put back as above.
void BookCancelChange(Book* book);
// Writes a move of the current cell (a turn, a chain step) as a change of its own: the title and
// the few grid rows the move changed. 1 when written. 0 without a connection or when the file
// cannot be written: the file keeps the position it held, a sound grid, and the book stays as it is
// in memory, so that the next change or the close writes the position along with it.
int BookWritePosition(Book* book, platform::Failure* failure = nullptr);

// Copies the current cell's content row into the current content fields (texts cut at a
// character boundary); without a row, or without a current cell or connection, they stay as they
// were. A failed read leaves them so too, and is not reported: the current content is a display.
void BookReadContent(Book* book);
// Holds one read transaction on the book's file while it lives, so that the content reads of a
// whole chain take the file's lock once rather than once each. It holds nothing for a book without
// a connection or one inside a transaction already, and when the transaction cannot begin the
// reads go on as before, each on its own.
class BookReadScope
{
public:
    explicit BookReadScope(Book* book);
    ~BookReadScope();
    BookReadScope(const BookReadScope&) = delete;
    BookReadScope& operator=(const BookReadScope&) = delete;

private:
    sqlite3* db_ = nullptr; // while the transaction is this scope's
};

// Reads the content row of `ref` into `content`. Returns 1 when the row exists, else 0 (and
// `content` is unchanged); the failure is set only when the query failed, not for a missing row.
int BookFindContent(Book* book, int ref, BookContent* content, platform::Failure* failure = nullptr);
// Reads every content row once, in ascending ref order, and hands each to `visit` with `context`
// (the record is only valid during the call). Returns 1 when the whole table was read, 0 without
// a connection or when the query failed; a file without tb_content has no rows and gives 1.
int BookForEachContent(Book* book, void (*visit)(const BookContent& content, void* context), void* context,
                       platform::Failure* failure = nullptr);
// Inserts `content` as a new tb_content row, its values bound as parameters. Returns 1 when the
// row was written; 0 without a connection or when the insert failed (a ref already in use).
int BookAddContent(Book* book, const BookContent* content, platform::Failure* failure = nullptr);
// Gives the content row of `ref` the model path `path`, inside a change (BookBeginChange ...
// BookCommitChange), so that it reaches the file with the change or not at all; the row's name,
// token and position stay. Returns 1 when the row was updated; 0 without a connection, outside a
// change (WriteFailed), for a path over kBookTextMax bytes (TooLarge), for a ref without a content
// row (NotFound), or when the update failed (the failure says why in SQLite's words).
int BookSetContentPath(Book* book, int ref, const char* path, platform::Failure* failure = nullptr);
