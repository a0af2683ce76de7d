// This file contains the books on the desktop's list of recently used files, as the file commands
// put them there: opening or saving a book puts it first, and a book that fails to open is taken
// off. The list belongs to the desktop; the program keeps none of its own. A book the desktop does
// not take onto its list is left off it.
#pragma once

#include "book/book_store.h"

#include "platform/win32/recent_files.h"

#include <string>

// The kind under which books go on the desktop's list (their MIME type and the program that opens them).
const platform::RecentFileKind& RecentBookKind();
// Tells the shell that the list changed, so that the menu showing it is remade; none until set.
void SetRecentBooksChangedHandler(void (*handler)());
// Puts the book at `path` (UTF-8) on the desktop's recent list, first, and calls the handler.
void RememberRecentBook(const std::string& path);
// Takes the book at `path` (UTF-8) off the desktop's recent list, where a chooser or another
// program may have put it, because it did not open as `kind` says; calls the handler when it was
// there. A busy or interrupted book stays: it is whole, and opens once its holder lets it go.
void ForgetRecentBook(const std::string& path, BookFileKind kind);
