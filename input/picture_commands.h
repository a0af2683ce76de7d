// This file contains the picture commands: Save Picture, which saves what the window shows as a PNG
// through the save chooser, and the quick picture of F12, saved straight into the program folder's
// Pictures folder under the next free numbered name. Both picture the window as it is when asked,
// without the menu bar, the chooser or a box; a saved picture is told by a note on the window for a
// few seconds, a failure by a box that says why, and nothing is written but the one file.
#pragma once

#include <string>

// The folder quick pictures go to, "<documents>/Harwend/Tavrin 3D Viveruzi/Pictures"; false when
// its path would not fit a text field.
bool PictureFolder(std::string& folder);
// The first of "<book> 0001.png" to "<book> 9999.png" that names nothing in `folder` (<book> the open
// book's file name without its extension, "Picture" without a book); empty when all of them are taken.
std::string NextPictureName(const std::string& folder);
// Asks for a file name (a numbered name in the Pictures folder offered) and saves the picture there;
// a cancelled chooser saves nothing.
void SavePictureCommand();
// Saves the picture into the Pictures folder, made when missing, under NextPictureName: an existing
// file is never replaced.
void QuickPictureCommand();
