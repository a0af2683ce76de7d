// This file contains accelerator tables: key combinations (a virtual key with Shift, Ctrl and Alt
// exactly as given) that the main loop turns into WM_COMMAND messages, high word 1, in place of the
// key's own messages. Tables live until destroyed; a null or destroyed table matches nothing.
#pragma once

#include "platform/core/win_types.h"

// ACCEL flags: the key is a virtual key; Shift, Ctrl, Alt must be held.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt = 0; // FVIRTKEY with the FSHIFT, FCONTROL and FALT the combination holds
    WORD key = 0;   // a virtual key (letters as their upper-case code)
    WORD cmd = 0;   // the command id sent
};

// A table holding a copy of the `count` entries; null for a count below 1 or a null array.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
// Frees a table made by CreateAcceleratorTableW; FALSE for an unknown handle.
BOOL DestroyAcceleratorTable(HACCEL table);

namespace platform
{

// The command of the first entry of `table` for `virtualKey` with exactly these modifiers; 0 when
// none matches. Entries without FVIRTKEY match nothing (character accelerators are not offered).
WORD AcceleratorCommand(HACCEL table, UINT virtualKey, bool shift, bool ctrl, bool alt);

} // namespace platform
