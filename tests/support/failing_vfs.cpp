// This file contains the failing VFS of failing_vfs.h: a file of it wraps the system VFS's file,
// allocated right after it, and counts every write (and can kill the process at one). The state is one static
// record, as the VFS is one per process while it lives.
#include "tests/support/failing_vfs.h"

#include <gtest/gtest.h>

#include <csignal>

namespace booktest
{
namespace
{
// Puts a layer between SQLite and the system VFS that passes file calls on and can make a chosen
// write fail or kill the process. Constructing a FaultVfs makes it the default, so connections
// opened later without naming a VFS reach FaultOpen, which opens the system's file and puts the
// forwarding methods in front. FaultWrite consults this record at each write, so a fault can be
// set while connections are open. The count runs over all files opened through the layer, database
// and journal alike.
struct FaultState
{
    sqlite3_vfs* system = nullptr;
    int writes = 0;
    int failAt = 0; // 0: never fail
    bool keepFailing = false;
    int failWith = SQLITE_FULL; // what a failing write returns
    int dieAt = 0;              // 0: never die
};
FaultState g_fault;

struct FaultFile
{
    // Must stay the first member: SQLite hands back only a sqlite3_file pointer, which Real casts
    // to the whole struct.
    sqlite3_file base;
    sqlite3_file* real; // the system VFS's file, allocated right after this struct
};

sqlite3_file* Real(sqlite3_file* file)
{
    return reinterpret_cast<FaultFile*>(file)->real;
}

int FaultClose(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int FaultRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
{
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int FaultWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    // Counted before the checks, so the first write after arming is number 1 and a refused write
    // counts too.
    g_fault.writes += 1;
    if (g_fault.dieAt != 0 && g_fault.writes == g_fault.dieAt)
        std::raise(SIGKILL);
    // With failAt 3, write 3 fails and write 4 goes through; with keepFailing, write 4 and later
    // ones fail as well. A failing write puts nothing in the file.
    const bool fail = g_fault.failAt != 0 && (g_fault.keepFailing ? g_fault.writes >= g_fault.failAt
                                                                  : g_fault.writes == g_fault.failAt);
    if (fail)
        return g_fault.failWith;
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int FaultTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int FaultSync(sqlite3_file* f, int flags)
{
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FaultFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int FaultLock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xLock(Real(f), level);
}
int FaultUnlock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int FaultCheckReservedLock(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FaultFileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int FaultSectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int FaultDeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1 methods: without shared memory the connection keeps to rollback journals.
const sqlite3_io_methods kFaultMethods = {1,
                                          FaultClose,
                                          FaultRead,
                                          FaultWrite,
                                          FaultTruncate,
                                          FaultSync,
                                          FaultFileSize,
                                          FaultLock,
                                          FaultUnlock,
                                          FaultCheckReservedLock,
                                          FaultFileControl,
                                          FaultSectorSize,
                                          FaultDeviceCharacteristics,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};

int FaultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* fault = reinterpret_cast<FaultFile*>(file);
    fault->real = reinterpret_cast<sqlite3_file*>(fault + 1);
    fault->base.pMethods = nullptr;
    const int rc = g_fault.system->xOpen(g_fault.system, name, fault->real, flags, outFlags);
    // SQLite calls xClose whenever the methods are set, even after a failed open, so they are set
    // just when the system's file has its own to close.
    if (fault->real->pMethods != nullptr)
        fault->base.pMethods = &kFaultMethods;
    return rc;
}

} // namespace

FaultVfs::FaultVfs()
{
    g_fault = FaultState{};
    // Looked up before the registration below; afterwards the default would be this VFS and
    // FaultOpen would call itself.
    g_fault.system = sqlite3_vfs_find(nullptr);
    vfs_ = *g_fault.system;
    // SQLite allocates this many bytes for each file, so it must hold the wrapper and the system's
    // file behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_fault.system->szOsFile;
    vfs_.zName = "failing-writes";
    vfs_.xOpen = FaultOpen;
    vfs_.pNext = nullptr;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
}

// Connections opened through this VFS must be closed first, as they keep a pointer to vfs_.
FaultVfs::~FaultVfs()
{
    sqlite3_vfs_unregister(&vfs_);
}

void FaultVfs::Arm(int failAt, bool keepFailing, int failWith)
{
    g_fault.writes = 0;
    g_fault.failAt = failAt;
    g_fault.keepFailing = keepFailing;
    g_fault.failWith = failWith;
}

void FaultVfs::Disarm()
{
    // The count stays, so writes() can still be read after disarming.
    g_fault.failAt = 0;
    g_fault.dieAt = 0;
}

void FaultVfs::DieAt(int write)
{
    // With failAt cleared, DieAt(3) passes two writes on and dies in the third before its bytes
    // are handed on.
    g_fault.writes = 0;
    g_fault.failAt = 0;
    g_fault.dieAt = write;
}

int FaultVfs::writes() const
{
    return g_fault.writes;
}
} // namespace booktest
