// This file contains an SQLite VFS for tests of writes on a failing disk: it passes every call to
// the system's VFS but fails the N-th write (once, or from then on, like a full disk) with the
// result the test chooses, or kills the process just before it. It is the default VFS while a
// FaultVfs lives, for the connections opened meanwhile; nothing of it outlives the object.
#pragma once

#include <sqlite3.h>

namespace booktest
{
// Makes the failing VFS the default while it lives. Only one may live at a time.
class FaultVfs
{
public:
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Counts writes from 0 again and fails the `failAt`-th (1 for the first; 0 never), and with
    // `keepFailing` every one after it too, answering `failWith`.
    void Arm(int failAt, bool keepFailing, int failWith = SQLITE_FULL);
    // Counts writes from 0 again and kills the process (SIGKILL) just before the `write`-th, as a
    // crash or a power cut in the middle of a write would stop it.
    void DieAt(int write);
    void Disarm();
    // The writes since the last Arm.
    int writes() const;

private:
    sqlite3_vfs vfs_{};
};
} // namespace booktest
