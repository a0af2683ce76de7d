// This file contains the framework's exit codes, the result codes its failing calls return, and the
// texts of the error boxes that report them. Texts are fixed; codes without a text (0, 1, 10) are
// reported by no box. Nothing here fails.
#pragma once

#include "platform/core/win_types.h"

// Results of the framework's failing calls. A device callback may return DXUTERR_MEDIANOTFOUND to
// have its failure reported as missing media (exit code 4).
constexpr HRESULT DXUTERR_NODIRECT3D = MAKE_HRESULT(1, 0x901, 0x0901);
constexpr HRESULT DXUTERR_NOCOMPATIBLEDEVICES = MAKE_HRESULT(1, 0x901, 0x0902);
constexpr HRESULT DXUTERR_MEDIANOTFOUND = MAKE_HRESULT(1, 0x901, 0x0903);
constexpr HRESULT DXUTERR_NONZEROREFCOUNT = MAKE_HRESULT(1, 0x901, 0x0904);
constexpr HRESULT DXUTERR_CREATINGDEVICE = MAKE_HRESULT(1, 0x901, 0x0905);
constexpr HRESULT DXUTERR_RESETTINGDEVICE = MAKE_HRESULT(1, 0x901, 0x0906);
constexpr HRESULT DXUTERR_CREATINGDEVICEOBJECTS = MAKE_HRESULT(1, 0x901, 0x0907);
constexpr HRESULT DXUTERR_RESETTINGDEVICEOBJECTS = MAKE_HRESULT(1, 0x901, 0x0908);
constexpr HRESULT DXUTERR_DEVICEREMOVED = MAKE_HRESULT(1, 0x901, 0x090A);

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
// The result a failing call returns for `code`; E_FAIL for the codes without one of their own.
HRESULT FrameworkErrorResult(FrameworkExit code);

} // namespace platform
