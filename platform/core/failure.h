// This file contains the one way a failure travels from where it happens to the user: its kind,
// which the code above decides on, and its reason, the few words a person reads. A kind is set
// where the failure is found and never recovered from the words. Declarations only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform
{

enum class FailureKind : std::uint8_t
{
    None,        // nothing failed
    NotFound,    // nothing at the path
    Unreadable,  // a folder, a named pipe, a device, a socket, no permission, or a read error
    WrongFormat, // readable, but not a file of the kind asked for
    Damaged,     // a file of the right kind whose contents contradict themselves or are cut short
    TooLarge,    // over one of the bounds of what a file may cost (load_limits.h)
    OutOfMemory, // the memory at hand did not suffice
    Busy,        // another process holds the file
    WriteFailed, // a write, or the commit that ends it, did not happen (full disk, read-only, I/O)
    Cancelled,   // the work was stopped by the code that started it, which no longer wants it
};

struct Failure
{
    FailureKind kind = FailureKind::None;
    std::string reason; // empty for FailureKind::None

    explicit operator bool() const { return kind != FailureKind::None; }
};

// Sets `*failure` (when given) to `kind` with `reason`; for the many functions whose report is optional.
inline void ReportFailure(Failure* failure, FailureKind kind, std::string reason)
{
    if (failure != nullptr)
        *failure = Failure{kind, std::move(reason)};
}

} // namespace platform
