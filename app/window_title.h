// This file contains the main window's title, which names the open book: "<file name> - Tavrin 3D
// Viveruzi", "<file name> [read-only] - Tavrin 3D Viveruzi" for a book open for viewing only (a
// read-only file, or one open in another window), "<first model's file name> (not saved) - Tavrin
// 3D Viveruzi" for models opened together, or "Tavrin 3D Viveruzi" while no book is open.
// Nothing here fails; without a window the title is only computed.
#pragma once

#include <string>

// The title for the carousel's present state.
std::u16string BookWindowTitle();
// Gives the main window the title for the carousel's present state; called after anything that
// may open, close or rename the book.
void UpdateWindowTitle();
