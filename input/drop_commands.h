// This file contains what files dropped on the window do: model files are added after the object
// in front, in name order, as Add to Next Object adds one; a folder becomes a new chain after the
// current chain, holding its model files in name order; a book is opened as File > Open opens one.
// The book keeps at most 100 objects; what was not added is told in one message box.
#pragma once

#include "platform/win32/dropped_files.h"

#include <string>
#include <vector>

// Handles the files of a WM_DROPFILES message and frees the drop.
void DropFilesCommand(HDROP drop);
// Handles dropped paths (UTF-8): the work of DropFilesCommand.
void DropPaths(const std::vector<std::string>& paths);
