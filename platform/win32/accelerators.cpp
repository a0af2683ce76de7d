// This file contains the accelerator tables. The registry owns every table, so a handle that was
// destroyed or never made is recognised and matches nothing.
#include "platform/win32/accelerators.h"

#include <algorithm>
#include <memory>
#include <vector>

struct PlatformAccelerators
{
    std::vector<ACCEL> entries;
};

namespace platform
{
namespace
{

std::vector<std::unique_ptr<PlatformAccelerators>>& Tables()
{
    static std::vector<std::unique_ptr<PlatformAccelerators>> tables;
    return tables;
}

bool IsTable(HACCEL table)
{
    const auto& tables = Tables();
    return table &&
           std::any_of(tables.begin(), tables.end(), [table](const auto& t) { return t.get() == table; });
}

} // namespace

WORD AcceleratorCommand(HACCEL table, UINT virtualKey, bool shift, bool ctrl, bool alt)
{
    if (!IsTable(table))
        return 0;
    const BYTE held = static_cast<BYTE>((shift ? FSHIFT : 0) | (ctrl ? FCONTROL : 0) | (alt ? FALT : 0));
    for (const ACCEL& entry : table->entries)
    {
        if ((entry.fVirt & FVIRTKEY) && entry.key == virtualKey &&
            (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == held)
            return entry.cmd;
    }
    return 0;
}

} // namespace platform

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    if (!entries || count < 1)
        return nullptr;
    auto table = std::make_unique<PlatformAccelerators>();
    table->entries.assign(entries, entries + count);
    HACCEL handle = table.get();
    platform::Tables().push_back(std::move(table));
    return handle;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    auto& tables = platform::Tables();
    const auto found =
        std::find_if(tables.begin(), tables.end(), [table](const auto& t) { return t.get() == table; });
    if (found == tables.end())
        return FALSE;
    tables.erase(found);
    return TRUE;
}
