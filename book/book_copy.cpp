// This file contains BookCopyToNewFile. The copy is made under a name of its own beside the target,
// created by this process with the user's mode, filled by SQLite's online backup from the book's
// connection and renamed over the target once it is whole, so neither a reader nor a failure ever
// sees half a copy at the target. A copy that fails is removed.
#include "book/book_copy.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

// The words for a file that could not be made at `errno`'s answer.
std::string CreationReason(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return "the folder does not exist";
    case EACCES:
    case EPERM:
    case EROFS:
        return "the folder cannot be written";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    default:
        return std::strerror(error);
    }
}

platform::FailureKind KindOf(int result)
{
    switch (result & 0xFF)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return platform::FailureKind::Busy;
    case SQLITE_NOMEM:
        return platform::FailureKind::OutOfMemory;
    default:
        return platform::FailureKind::WriteFailed;
    }
}

// Fills the empty file at `partial` with the pages of `source`; SQLite's result.
int BackUpInto(sqlite3* source, const std::string& partial, std::string& reason)
{
    sqlite3* target = nullptr;
    int result = sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE, nullptr);
    // The partial file is scratch until it is renamed: a journal would only leave a file behind.
    if (result == SQLITE_OK)
        result = sqlite3_exec(target, "PRAGMA journal_mode = OFF; PRAGMA synchronous = FULL;", nullptr,
                              nullptr, nullptr);
    if (result == SQLITE_OK)
    {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (backup == nullptr)
        {
            result = sqlite3_errcode(target);
        }
        else
        {
            const int stepped = sqlite3_backup_step(backup, -1);
            result = sqlite3_backup_finish(backup);
            if (stepped != SQLITE_DONE && stepped != SQLITE_OK)
                result = stepped;
        }
    }
    const int closed = sqlite3_close(target);
    if (result == SQLITE_OK)
        result = closed;
    if (result != SQLITE_OK)
        reason = sqlite3_errstr(result);
    return result;
}

} // namespace

int BookCopyToNewFile(Book* book, const char* path, platform::Failure* failure)
{
    if (book == nullptr || book->db == nullptr || path == nullptr || *path == '\0')
        return 0;
    std::error_code error;
    // An absolute name never starts with "file:", which SQLite could read as a URI.
    const std::filesystem::path target = std::filesystem::absolute(path, error);
    if (error || std::filesystem::is_directory(target, error))
    {
        platform::ReportFailure(failure, platform::FailureKind::WriteFailed, "a folder has that name");
        return 0;
    }
    std::filesystem::path partial = target;
    partial += ".partial-" + std::to_string(::getpid());
    std::filesystem::remove(partial, error);
    // The process creates the file itself so that it gets the mode every new file of the user gets.
    const int descriptor = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        platform::ReportFailure(failure, platform::FailureKind::WriteFailed, CreationReason(errno));
        return 0;
    }
    ::close(descriptor);

    std::string reason;
    const int result = BackUpInto(book->db, partial.string(), reason);
    if (result != SQLITE_OK)
    {
        std::filesystem::remove(partial, error);
        platform::ReportFailure(failure, KindOf(result), reason);
        return 0;
    }
    std::filesystem::rename(partial, target, error);
    if (error)
    {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        platform::ReportFailure(failure, platform::FailureKind::WriteFailed,
                                "the file there cannot be replaced");
        return 0;
    }
    return 1;
}
