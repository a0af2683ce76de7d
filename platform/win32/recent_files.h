// This file contains the desktop's shared list of recently used files, kept by GTK's recent-files
// manager (the file recently-used.xbel in the user's data folder, which file choosers and file
// managers read too); the program keeps no list of its own. A list that cannot be read or written,
// or GTK without a display, answers empty or false and changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform
{

// What the list records about the program that used a file.
struct RecentFileKind
{
    std::string mimeType;    // "application/x-..."
    std::string extension;   // ".trvx": files of the kind whose type the list lost still count
    std::string application; // the program's name in the list
    std::string command;     // how the desktop starts it for a file ("viveruzi %f")
};

// Records that the file at `path` (UTF-8, made absolute) was used now, and writes the list at once.
// False when the list cannot be reached or the path is not a local file name.
bool AddRecentFile(const std::string& path, const RecentFileKind& kind);
// Takes the file at `path` (UTF-8, made absolute) off the list, for every program, and writes the
// list at once. False when the list cannot be reached or the file was not on it.
bool RemoveRecentFile(const std::string& path);
// The files of `kind` on the list that still exist, the most recently used first, at most `count`.
std::vector<std::string> RecentFiles(const RecentFileKind& kind, std::size_t count);

} // namespace platform
