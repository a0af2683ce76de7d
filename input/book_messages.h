// This file contains what the user is told when a book does not open, cannot be saved, is
// read-only or open in another window (and so refuses a change), or was moved aside at start-up. Each message
// names the file and says why in a few words; the texts go through the framework's message box with the
// program's title.
#pragma once

#include "book/book_store.h"

#include <string>

// The message for a book at `path` that does not open as `report` says (empty for a book that
// opens).
std::u16string BookOpenFailureText(const std::string& path, const BookFileReport& report);
// Tells why the book at `path` does not open, as `report` says.
void TellBookNotOpened(const std::string& path, const BookFileReport& report);
// Tells that the book at `path` could not be saved for `reason` and stays open.
void TellBookNotSaved(const std::string& path, const std::string& reason);
// Why the book at `path` takes no change, named by its file name: another window is its writer
// (`openElsewhere`), or its file is read-only. The notice of such an open and every refused change
// say it in these words.
std::u16string BookReadOnlyReasonText(const std::string& path, bool openElsewhere);
// Tells that the book at `path` is open for viewing only, because another window is its writer
// (`openElsewhere`) or because its file is read-only.
void TellBookReadOnly(const std::string& path, bool openElsewhere);
// The message of a change that was refused because the book at `path` is open for viewing only.
std::u16string BookChangeRefusedText(const std::string& path, bool openElsewhere);
// Tells that the change a command asked for was not made, and why; once per command.
void TellBookChangeRefused(const std::string& path, bool openElsewhere);
// Tells that the default book was refused for `reason`, moved to `movedTo`, and built afresh.
void TellDefaultBookMovedAside(const std::string& reason, const std::string& movedTo);
