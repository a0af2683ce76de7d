// This file contains the check that the title and grid rows read from a book file describe a grid
// the book operations can work on. It only reads the rows it is given; a file that fails the check
// is not opened, so a grid that contradicts itself never reaches memory.
#pragma once

#include "book/book_records.h"

#include <cstdint>
#include <vector>

// One tb_book row as read, in column order.
struct BookRow
{
    std::int32_t id;
    std::int32_t left;
    std::int32_t right;
    std::int32_t up;
    std::int32_t down;
    std::int32_t ref;
    bool operator==(const BookRow&) const = default;
};

// True when `rows` (in file order) and `title` form a sound grid: row k has id k, `total` is the
// row count, every link and the title's header and current name a row (both 0 for an empty grid),
// the object rings are two-way, each chain has exactly one entry node, the entry nodes of two or
// more chains form one two-way chain ring and every other cell links up and down to itself, and in
// a book of two or more chains the current cell is an entry node.
bool BookRowsFormGrid(const BookTitle& title, const std::vector<BookRow>& rows);
// As BookRowsFormGrid: none for a sound grid, else the first fault found in a few words that
// complete "the book is damaged: ..." (static text).
const char* BookGridProblem(const BookTitle& title, const std::vector<BookRow>& rows);
