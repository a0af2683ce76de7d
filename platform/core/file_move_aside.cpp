// This file contains the move aside declared in file_move_aside.h. renameat2 with RENAME_NOREPLACE
// refuses an existing target in the same step as the rename, so no check can go stale; on a file
// system without it, a hard link (which also refuses an existing name) and an unlink do the same.
#include "platform/core/file_move_aside.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform
{
namespace
{
// 0 on success; otherwise the errno of the failure (EEXIST when the target is taken).
int RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}
} // namespace

std::optional<std::filesystem::path> MoveAsideToFreeName(const std::filesystem::path& path,
                                                         std::string_view suffix)
{
    const std::string base = path.string() + std::string(suffix);
    for (int number = 1; number <= 999; ++number)
    {
        const std::filesystem::path target(number == 1 ? base : base + "." + std::to_string(number));
        const int error = RenameWithoutReplacing(path, target);
        if (error == 0)
            return target;
        if (error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}
} // namespace platform
