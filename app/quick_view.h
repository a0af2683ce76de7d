// This file contains the quick view of the command line: model files and folders named there open
// together as an unsaved book, the files given directly as one chain in their order and each
// folder's model files as a chain in name order. What cannot be opened is told in one box; when
// nothing can, no book is open and the start goes on as for a book that did not open.
#pragma once

#include <string>
#include <vector>

// True when `files` (the command line's) ask for a quick view: the first is a model file or a folder.
bool IsQuickViewLine(const std::vector<std::string>& files);
// Opens the models of `files` as an unsaved book in place of any open book. True when it opened.
bool OpenQuickView(const std::vector<std::string>& files);
// Tells that the files after the first of `files`, a book, were not opened: a book opens alone.
// Nothing for a line of one file.
void TellFilesBesideBook(const std::vector<std::string>& files);
