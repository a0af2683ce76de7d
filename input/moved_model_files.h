// This file contains how a book's other missing models are found again once one of them has been
// located elsewhere: the folder that moved, told by the located model's old and new paths, and
// where each other missing file would be now. Paths are UTF-8 and compared by their components;
// only a file that exists is offered. Nothing here writes or fails: what cannot be told is none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A folder that moved, as the two paths of one model found again tell it.
struct FolderMove
{
    std::filesystem::path from;      // the moved folder as the book's old paths name it
    std::filesystem::path to;        // where that folder is now
    std::filesystem::path newFolder; // the folder the located model is in now
};

// The move that took the model at `oldPath` to `newPath` (relative paths taken from the current
// folder): the two model folders without the last components they share, so that a/b/Models/Cars
// found as c/Models/Cars moved a/b to c, each keeping a folder below the root. None when the
// model's folder stayed the same.
std::optional<FolderMove> FolderMoveOf(const std::string& oldPath, const std::string& newPath);

// Where the missing model at `path` is after `move`: at its place below `move.to` when it was below
// `move.from`, else (or when nothing is there) under its own name in the new folder. None when no
// file is at either place.
std::optional<std::string> MovedModelPath(const FolderMove& move, const std::string& path);
