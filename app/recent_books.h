// This file contains the Recent Books of the File menu: the books on the desktop's list of recently
// used files, the last eight first (input/recent_book_list.h puts them there), each with its folder;
// choosing one opens it as Open does. The list belongs to the desktop; the program keeps none of
// its own.
#pragma once

#include "platform/win32/menu_bar.h"

#include <string>

// The most books the submenu shows.
constexpr int kRecentBooksShown = 8;
// The most characters of a book's folder an item shows; a longer one keeps its first and last
// folders.
constexpr std::size_t kRecentFolderShown = 60;

// The item text of the book at `path` (UTF-8), without its number: "tavrin.trvx — ~/Documents/..."
// with the user's home folder as "~" and a long folder shortened to its ends ("/a/…/y/z").
std::u16string RecentBookText(const std::string& path);

// The "Recent Books" item of the File menu with one command per book (IDM_RECENT_BOOK_FIRST on, in
// the order shown); without books it is disabled.
platform::MenuItem RecentBooksMenuItem();
// Opens the book shown under `id`, as Open does; false when it did not open or `id` names none.
bool OpenRecentBookCommand(int id);
