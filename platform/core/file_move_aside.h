// This file contains the move of a file out of the way to a free name beside it (for example
// "book.trvx.damaged", then "book.trvx.damaged.2" and so on). The move never replaces anything that
// exists, even a file that appears while it runs; a failed move leaves the file where it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform
{
// Renames `path` to the first free name of `path` + `suffix`, then `path` + `suffix` + ".2",
// ".3", ... (up to ".999"). The new path; none when no name was free or the rename failed.
std::optional<std::filesystem::path> MoveAsideToFreeName(const std::filesystem::path& path,
                                                         std::string_view suffix);
} // namespace platform
