// This file contains the copy of an open book into a file of its own, which Save As makes before
// the book moves there. The copy is read through the book's own connection, so it needs neither the
// old file's name (which may be gone) nor the right to write it, and the old file is never opened
// beside SQLite, whose locks on it any other descriptor's close would drop. A failed copy leaves
// the target as it was and nothing new beside it.
#pragma once

#include "book/book_records.h"

#include "platform/core/failure.h"

// Writes what the open book's file holds on disk to `path` as a new file of the user (mode 0666
// less the umask, whatever the old file's mode), replacing what was there only once the copy is
// whole. 1 when copied; 0 without a book or connection, or when the copy could not be made: the
// failure says why (WriteFailed, Busy when another process holds the old file, OutOfMemory).
int BookCopyToNewFile(Book* book, const char* path, platform::Failure* failure = nullptr);
