// This file contains what the tests of book changes share: the commands that change a book, run on
// a CCarousel as the input handlers run them (each one change of the book, or a move and the
// write of the position), and the shape of a book, its grid told by refs rather than row numbers,
// so that a book in memory and one reopened from its file can be compared.
#pragma once

#include "book/book_records.h"
#include "book/carousel.h"

#include <ostream>
#include <string>
#include <vector>

namespace booktest
{
// What a command writes: one edit, a move (its position), or two edits one after the other.
enum class BookCommandKind
{
    Edit,
    Move,
    TwoEdits,
};
// A command and its name; `run` is false when the command was refused or its write failed.
struct BookCommand
{
    const char* name;
    BookCommandKind kind;
    bool (*run)(CCarousel& carousel);
};
// Every kind of command: the four adds, delete, the four exchanges, a turn, a chain step, and a
// chain added and deleted again (a chain of one cell ends, and the freed row is taken).
const std::vector<BookCommand>& BookCommands();
// The path that the add commands give their model.
constexpr const char* kAddedModelPath = "/models/added/new.x";

// A book by refs: counters, the current cell, and each chain's refs in right order from its entry
// node, the chains in down order from the current one.
struct BookShape
{
    int total = 0;
    int nref = 0;
    int currentRef = -1;
    std::vector<std::vector<int>> chains;
    bool operator==(const BookShape&) const = default;
};
BookShape ShapeOf(const Book* book);
// The shape of the book in the file at `path`, opened read-only; empty when it does not open.
BookShape StoredShape(const std::string& path);
void PrintTo(const BookShape& shape, std::ostream* out);

// Every content row of the file (ref, name, path, token), in ref order.
std::vector<std::vector<std::string>> StoredContent(const std::string& path);
// True when the refs the file's cells name and the refs of its content rows are the same set.
bool CellsAndContentAgree(const std::string& path);
} // namespace booktest
