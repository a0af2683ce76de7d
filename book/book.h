// This file is the book folder's main header: it includes the whole public interface of the
// carousel book. The book owns the in-memory grid and its navigation (book_grid.h), the book file
// store on SQLite 3 (book_store.h), the default book (default_book.h, default_paths.h) and
// `CCarousel` (carousel.h). It uses platform/core services and SQLite, never scene/ or input/.
// Declarations only; nothing here fails.
#pragma once

#include "book/book_grid.h"
#include "book/book_records.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "book/default_book.h"
#include "book/default_paths.h"
