// This file contains what the user is told when a book does not open, cannot be saved, is
// read-only, or was moved aside at start-up. Each message names the file and says why in a few
// words; the texts go through the framework's message box with the program's title.
#pragma once

#include "book/book_store.h"

#include <string>

// The message for a book at `path` that does not open as `report` says (empty for a book that
// opens).
std::u16string BookOpenFailureText(const std::string& path, const BookFileReport& report);
// Tells why the book at `path` does not open, as `report` says.
void TellBookNotOpened(const std::string& path, const BookFileReport& report);
// Examines `path` as a book to open. True when it opens; otherwise the user is shown why
// (it does not exist, it cannot be read, it is not a book, it is a damaged book, another program
// holds it, a write to it was cut short) and false is
// returned. Nothing is changed either way.
bool CheckBookToOpen(const std::string& path);
// Tells that the book at `path` could not be saved for `reason` and stays open.
void TellBookNotSaved(const std::string& path, const std::string& reason);
// Tells that the book at `path` could not be saved as `target` for `reason` and stays open as it was.
void TellBookNotSavedAs(const std::string& path, const std::string& target, const std::string& reason);
// Tells that the book at `path` holds `limit` objects, the most a book may hold, so none is added.
void TellBookFull(const std::string& path, int limit);
// Tells that the book at `path` is open for viewing only.
void TellBookReadOnly(const std::string& path);
// Tells that the default book was refused for `reason`, moved to `movedTo`, and built afresh.
void TellDefaultBookMovedAside(const std::string& reason, const std::string& movedTo);
