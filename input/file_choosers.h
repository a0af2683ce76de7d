// This file contains the file choosers of the menu commands: open a book, save a book under
// another name, save a picture, pick a model file, and find a missing model file again. Each starts in the
// program's document folder (the last near the missing file) with its own filter and title and
// fills a 260-unit path buffer. A cancelled or failed chooser returns false
// and leaves the buffer's contents undefined.
#pragma once

#include "platform/core/win_types.h"

#include <string>

constexpr int kChooserPathUnits = MAX_PATH;

// The chooser kinds and their initial file names ("<documents>/Harwend/Tavrin 3D Viveruzi/*.ext").
enum class ChooserKind
{
    OpenBook,
    SaveBook,
    OpenModel,
};

// Writes the initial file name of `kind` into `file` (kChooserPathUnits units).
void FormatInitialChooserName(ChooserKind kind, WCHAR* file);
// Shows the open chooser for books; true when a path was chosen (the file need not exist).
bool ChooseBookFileToOpen(WCHAR* file);
// Shows the save chooser for books; true when a path was chosen. The path always ends in ".trvx"
// (letter case kept): a name without it gets it. The user is asked once before an existing file is
// replaced, and a "No" shows the chooser again.
bool ChooseBookFileToSave(WCHAR* file);
// Shows the save chooser for pictures, titled "Save Picture", starting at `file` (a full path
// offers its name); true when a path was chosen. The path always ends in ".png", added and asked
// about as ChooseBookFileToSave adds ".trvx".
bool ChoosePictureFileToSave(WCHAR* file);
// Shows the open chooser for model files; true when an existing file was chosen.
bool ChooseModelFile(WCHAR* file);
// Shows the open chooser for model files to find the missing file at `missingPath` (UTF-8) again:
// titled with its name, starting in the nearest folder of that path that exists (the program's
// folder when none does). True when an existing file was chosen; its path is then in `file`.
bool ChooseMissingModelFile(const std::string& missingPath, WCHAR* file);
