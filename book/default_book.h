// This file contains the contents of the default book: the sample models of its three chains and
// how each one's cell is linked while the book is built. Declarations only; the building itself is
// `CCarousel::BuildDefault` (default_book.cpp). Nothing here fails.
#pragma once

#include <cstddef>

enum class BookDefaultLink
{
    Right, // BookInsertRight
    Up,    // BookInsertUp
    Down,  // BookInsertDown
};

// What follows the link of a row.
enum class BookDefaultFollowUp
{
    None,
    MoveRightAndRead,          // BookMoveRight, BookReadContent
    MoveDownReadAndAdvanceRef, // BookMoveDown, BookReadContent, BookAdvanceRef
};

struct BookDefaultRow
{
    int ref;
    const char* folder;
    const char* file;
    BookDefaultLink link;
    BookDefaultFollowUp followUp;
};

// Rows 1 to 23 of the default book, in build order; row 0 (the airplane) is written with the file.
extern const BookDefaultRow kBookDefaultRows[23];
