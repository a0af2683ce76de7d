// This file contains the records of a carousel book: the open `Book`, its grid cells
// (`BookNode`), and the title and content rows of the book file (`BookTitle`, `BookContent`).
// Declarations only. Every text field holds at most kBookTextMax bytes of UTF-8 and a NUL; the
// code that fills one cuts longer texts at a character boundary.
#pragma once

#include "platform/core/writer_lock.h"

#include <sqlite3.h>

#include <cstdint>

constexpr int kBookTextSize = 1024;
constexpr int kBookTextMax = kBookTextSize - 1;

// One grid cell. `left`/`right` link the cell's object ring; `up`/`down` link the chain ring and
// point to the cell itself unless it is its chain's entry node.
struct BookNode
{
    std::int32_t id;    // row id in the file it was read from; -1 for a cell made since
    std::int32_t ref;   // key of the cell's content row
    std::int32_t index; // row number, assigned while the book is saved
    BookNode* left;
    BookNode* right;
    BookNode* up;
    BookNode* down;
};

// The open book: its connection, grid, counters and the current content.
struct Book
{
    sqlite3* db;
    BookNode* head;    // where the save numbering starts; none in an empty grid
    BookNode* current; // none only in an empty grid
    std::int32_t slot; // display index of the current object, kept for the user interface
    std::int32_t total;
    std::int32_t loop;
    std::int32_t prompt;
    std::int32_t nref; // next content ref to hand out
    char path[kBookTextSize];
    char name[kBookTextSize];
    double position;
    char token[kBookTextSize];
    std::int32_t tagrow;
    std::int32_t tagcol;
    // Held while the book is open for writing, so that a second window opens it for reading only.
    platform::WriterLock writerLock;
    // Opened for reading only because another window is the book's writer.
    bool openElsewhere = false;
};

// The one row of tb_title, in column order.
struct BookTitle
{
    std::int32_t header;
    std::int32_t current;
    std::int32_t total;
    std::int32_t loop;
    std::int32_t prompt;
    std::int32_t nref;
    std::int32_t tagrow;
    std::int32_t tagcol;
};

// One row of tb_content.
struct BookContent
{
    std::int32_t ref;
    char name[kBookTextSize];
    char path[kBookTextSize];
    double position;
    char token[kBookTextSize];
};
