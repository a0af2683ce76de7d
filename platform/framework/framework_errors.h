// This file contains the framework's exit codes and the texts of the error boxes that report them.
// Texts are fixed; codes without a text (0, 1, 10) are reported by no box. Nothing here fails.
#pragma once

#include "platform/core/win_types.h"

namespace platform
{

enum class FrameworkExit : int
{
    Normal = 0,
    Failure = 1,
    NoDirect3D = 2,
    NoCompatibleDevices = 3,
    MediaNotFound = 4,
    NonZeroRefCount = 5,
    CreatingDeviceFailed = 6,
    ResettingDeviceFailed = 7,
    CreateCallbackFailed = 8,
    ResetCallbackFailed = 9,
    UsingReferenceDevice = 10,
    DeviceRemoved = 11,
};

// The error-box text for `code`; null for the codes that show no box. `remoteSession` selects the
// text for a missing compatible device over a remote connection.
LPCWSTR FrameworkErrorText(FrameworkExit code, bool remoteSession = false);

} // namespace platform
