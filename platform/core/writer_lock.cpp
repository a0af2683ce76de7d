// This file contains the one-writer lock declared in writer_lock.h, on flock(2). flock's locks
// belong to the open file description and do not meet the byte-range (fcntl) locks that a
// database library takes on the same file, so holding one never disturbs those.
#include "platform/core/writer_lock.h"

#include <cerrno>
#include <sys/file.h>
#include <utility>

namespace platform
{
WriterLockState WriterLock::Take(const std::string& path)
{
    Release();
    RegularFile file;
    std::string reason;
    if (!OpenRegularFile(path, file, reason))
        return WriterLockState::Unavailable;
    int result = 0;
    do
        result = ::flock(file.Descriptor(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return errno == EWOULDBLOCK ? WriterLockState::HeldElsewhere : WriterLockState::Unavailable;
    file_ = std::move(file);
    return WriterLockState::Taken;
}
} // namespace platform
