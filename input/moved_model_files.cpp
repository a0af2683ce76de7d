// This file contains the folder move of moved_model_files.h. Folders are compared lexically, after
// "." and ".." are taken out, so that one folder spelt two ways is one; a file counts as there only
// when it is a regular file (or a link to one) this user can see.
#include "input/moved_model_files.h"

#include <iterator>
#include <system_error>
#include <vector>

namespace
{

std::filesystem::path AbsoluteFolderOf(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        absolute = std::filesystem::path(path);
    return absolute.lexically_normal().parent_path();
}

bool IsModelFileThere(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The part of `path` below `folder`; none when it is not below it.
std::optional<std::filesystem::path> PathBelow(const std::filesystem::path& path,
                                               const std::filesystem::path& folder)
{
    auto part = path.begin();
    for (auto component = folder.begin(); component != folder.end(); ++component, ++part)
    {
        // A folder named with a closing separator ends in an empty component.
        if (component->empty() && std::next(component) == folder.end())
            break;
        if (part == path.end() || *part != *component)
            return std::nullopt;
    }
    std::filesystem::path below;
    for (; part != path.end(); ++part)
        below /= *part;
    if (below.empty())
        return std::nullopt;
    return below;
}

} // namespace

std::optional<FolderMove> FolderMoveOf(const std::string& oldPath, const std::string& newPath)
{
    const std::filesystem::path oldFolder = AbsoluteFolderOf(oldPath);
    const std::filesystem::path newFolder = AbsoluteFolderOf(newPath);
    if (oldFolder == newFolder)
        return std::nullopt;
    std::vector<std::filesystem::path> from(oldFolder.begin(), oldFolder.end());
    std::vector<std::filesystem::path> to(newFolder.begin(), newFolder.end());
    // A folder below the root stays on both sides: the whole file system never moved, and every
    // missing file of the book would otherwise be looked for below the new folder.
    while (from.size() > 2 && to.size() > 2 && from.back() == to.back())
    {
        from.pop_back();
        to.pop_back();
    }
    FolderMove move;
    for (const std::filesystem::path& component : from)
        move.from /= component;
    for (const std::filesystem::path& component : to)
        move.to /= component;
    move.newFolder = newFolder;
    return move;
}

std::optional<std::string> MovedModelPath(const FolderMove& move, const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return std::nullopt;
    absolute = absolute.lexically_normal();
    if (const std::optional<std::filesystem::path> below = PathBelow(absolute, move.from))
    {
        const std::filesystem::path moved = move.to / *below;
        if (IsModelFileThere(moved))
            return moved.string();
    }
    const std::filesystem::path sameName = move.newFolder / absolute.filename();
    if (!absolute.filename().empty() && IsModelFileThere(sameName))
        return sameName.string();
    return std::nullopt;
}
