// This file contains the Undo and Redo commands: each plays the latest command of the history back
// (or again) as one change of the book, so that it reaches the file whole, and shows the ring as the
// book is then. One that cannot be made or written is told like a failed command, and leaves the
// book as its file holds it and the history as it was.
#pragma once

#include <string>

// Takes back the latest done command. Nothing when there is none; a read-only book refuses it as
// it refuses every change.
void UndoCommand();
// Makes the latest undone command again, as UndoCommand takes one back.
void RedoCommand();
// The menu texts of the two commands, naming the command they would play ("&Undo Delete
// Object\tCtrl+Z"), and whether there is one.
std::u16string UndoMenuText();
std::u16string RedoMenuText();
