// This file contains the one-writer lock of a file: an advisory lock (flock) on a descriptor of
// the file that this process keeps open, which the kernel drops when the process ends however it
// ends, so a crashed holder never blocks the next. Taking it never waits and never writes; a lock
// that could not be taken leaves nothing open.
#pragma once

#include "platform/core/regular_file.h"

#include <string>

namespace platform
{
enum class WriterLockState
{
    Taken,         // this lock holds the file
    HeldElsewhere, // another open of the file (another process, as a rule) holds it
    Unavailable,   // the file cannot be opened, or its file system keeps no such locks
};

// Held from TakeWriterLock until Release or destruction. Locks of two opens of one file exclude
// each other even inside one process, so a file is held at most once.
class WriterLock
{
public:
    // Takes the lock of the regular file at `path` (UTF-8) without waiting; anything but Taken
    // leaves this lock released.
    WriterLockState Take(const std::string& path);
    // Releases the lock and closes its descriptor. The caller must have closed every other
    // connection to the file that holds POSIX locks on it first: closing any descriptor of a file
    // drops all of this process's POSIX locks on it.
    void Release() { file_.Close(); }
    bool Held() const { return file_.IsOpen(); }

private:
    RegularFile file_;
};
} // namespace platform
