// This file contains the look-up of the program's own data (the scene effect and the sample
// collection) and the first-run copy of the sample collection into the user's program folder.
// Data is looked for beside the executable (a build tree), then in the build tree's media folder,
// then in the installed share folder. The first-run copy never touches an existing program folder;
// the repairs copy back only what is missing from one. Nothing ever replaces an existing file, and
// a copy that fails part-way keeps what it had copied.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform
{
// The folder of the running executable; empty when it cannot be read.
std::filesystem::path ExecutableFolder();

// The first existing place of `relative` among: the executable's folder, its build tree's
// "media" folder, and the installed "share/viveruzi" folder (and its "media" subfolder). None
// when it is in none of them.
std::optional<std::filesystem::path> FindProgramData(std::string_view relative);

// The folder holding the sample collection (the folders of the default book's models), or none.
std::optional<std::filesystem::path> FindSampleCollection();

// Creates `programFolder` and copies every file and folder of the sample collection into it,
// when `programFolder` does not exist yet. Returns true when it copied the collection; false when
// the folder already existed (nothing is touched), when no collection was found, or when a copy
// failed (what was copied stays; nothing existing is overwritten).
bool InstallSampleCollection(const std::filesystem::path& programFolder);

// The places FindProgramData looks in, in its order (to tell the user where a file was sought).
std::vector<std::filesystem::path> ProgramDataPlaces();

// Copies the sample collection's file `relative` into the existing `programFolder` when it is
// missing there (making its folder as needed). True when the file is there afterwards; false when
// no collection holds it or the copy failed. Nothing that exists is replaced.
bool RestoreSampleFile(const std::filesystem::path& programFolder, std::string_view relative);
} // namespace platform
