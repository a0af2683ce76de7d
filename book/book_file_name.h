// This file contains how a book file is told by its name: the ".trvx" ending, letters of either
// case, which the command line, drops and the picture commands use to choose between a book and a
// model before anything is read. Nothing here touches a file.
#pragma once

#include <string>

// Whether `path` names a book file: its extension is ".trvx", in any case.
bool IsBookFileName(const std::string& path);
