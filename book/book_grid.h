// This file contains the grid operations of an open book: inserting, moving, exchanging and
// deleting cells, counting, and the display slot. Each does nothing (or returns 0) when given no
// book, and keeps the ring invariants: every cell's right.left and left.right is itself, each chain
// has one entry node, the entry nodes of two or more chains form the chain ring through up/down,
// and in a book of two or more chains the current cell is its chain's entry node.
#pragma once

#include "book/book_records.h"

#include <vector>

// A new chain of one cell with `ref`, on the down / up side of the current chain; it becomes
// current. A cell that cannot be allocated leaves the grid unchanged.
void BookInsertDown(Book* book, int ref);
void BookInsertUp(Book* book, int ref);
// A new cell with `ref` right / left of the current cell in its chain; it becomes current and
// takes over the chain-ring links.
void BookInsertRight(Book* book, int ref);
void BookInsertLeft(Book* book, int ref);

// The current cell becomes the entry node of the neighbouring chain (no change with one chain).
void BookMoveDown(Book* book);
void BookMoveUp(Book* book);
// The right / left neighbour becomes current and takes over the chain-ring links.
void BookMoveRight(Book* book);
void BookMoveLeft(Book* book);

// The current chain swaps places with its down / up neighbour, which becomes current.
void BookExchangeDown(Book* book);
void BookExchangeUp(Book* book);
// The current cell swaps places with its right / left neighbour, which becomes current.
void BookExchangeRight(Book* book);
void BookExchangeLeft(Book* book);

// Removes the current cell; its right neighbour, or the entry node of the chain on the down side
// when it was alone, becomes current. Does nothing without a current cell, without a connection,
// or with fewer than two cells. Its content row is deleted by the write that records the deletion
// (BookCommitChange, or the next save or close), in the same transaction as the grid.
void BookDelete(Book* book);

int BookCount(const Book* book);      // `total`; 0 without a book
int BookChainCount(const Book* book); // cells in the current chain; 0 without a book or cells
int BookGetSlot(const Book* book);    // `slot`; 0 without a book
void BookSetSlot(Book* book, int slot);
void BookAdvanceRef(Book* book); // `nref` += 1

// The cells in save order: the entry node of the head's chain (or the head in a book of one
// chain) first, then its chain in right order, then each further chain in down order from its
// entry node. Sets every cell's `index` to its position. Empty for an empty grid or no book.
// Throws std::bad_alloc when the list cannot be allocated; the grid is unchanged then.
std::vector<BookNode*> BookSaveOrder(Book* book);

// Releases every cell of the grid without allocating and leaves the book with an empty grid.
void BookReleaseCells(Book* book);
