// This file contains the command that finds a missing model file again: the object in front, a
// placeholder for a file that is gone, takes a file the user chooses and keeps its place, name and
// orientation; the book's other missing models found where their folder moved are offered in one
// question. Each relocation is one change of the book; one that cannot be written is told, and the
// book, its file and the ring stay as they were.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Whether "Locate Model File..." applies now: a book is open and the object in front stands for a
// model file that is missing (not one that is there and did not load, nor one still loading).
bool CanLocateFrontModel();
// Asks for the front object's file, near where it was, and gives it to the object; then offers the
// book's other missing models found where the folder moved. Nothing when the command does not
// apply, the chooser is cancelled or the same path is chosen; a read-only book refuses it as every
// change, before the chooser. A chosen file that does not load is kept, as Add keeps one: the
// object then shows that file's reason. Undo takes back the front object's file and the others
// found with it together.
void LocateModelCommand();
// Gives the objects of content refs `refs` the model files `paths` in one change of the book, loads
// those objects again on the ring and records the change for Undo. The paths they had, in the same
// order; none when the change was refused or not written (the user is told why; book, file, ring
// and history are as they were).
std::optional<std::vector<std::string>> RelocateModelFiles(const std::vector<int>& refs,
                                                           const std::vector<std::string>& paths);
