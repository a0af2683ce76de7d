// This file contains the texts of the framework's error boxes and the results of its failing calls,
// one per exit code that has them.
#include "platform/framework/framework_errors.h"

namespace platform
{

// The texts are string literals, so the caller must not free them and may keep the pointer. The
// result is null for a code without a text, which the caller has to test before showing it.
LPCWSTR FrameworkErrorText(FrameworkExit code, bool remoteSession)
{
    switch (code)
    {
    case FrameworkExit::NoDirect3D:
        return u"Could not initialize Direct3D 9. Check that the latest version of DirectX is correctly "
               u"installed "
               u"on your system.  Also make sure that this program was compiled with header files that match "
               u"the "
               u"installed DirectX DLLs.";
    case FrameworkExit::NoCompatibleDevices:
        // The only text that depends on remoteSession; the flag makes no difference to any other
        // code.
        return remoteSession ? u"Direct3D does not work over a remote session."
                             : u"Could not find any compatible Direct3D devices.";
    case FrameworkExit::MediaNotFound:
        return u"Could not find required media.";
    case FrameworkExit::NonZeroRefCount:
        return u"The Direct3D device has a non-zero reference count, meaning some objects were not released.";
    case FrameworkExit::CreatingDeviceFailed:
        return u"Failed creating the Direct3D device.";
    case FrameworkExit::ResettingDeviceFailed:
        return u"Failed resetting the Direct3D device.";
    case FrameworkExit::CreateCallbackFailed:
        return u"An error occurred in the device create callback function.";
    case FrameworkExit::ResetCallbackFailed:
        return u"An error occurred in the device reset callback function.";
    case FrameworkExit::DeviceRemoved:
        return u"The Direct3D device was removed.";
    default:
        return nullptr;
    }
}

// Handles the same nine codes as FrameworkErrorText. A new exit code with its own message needs a
// case in both switches, or it gets a null text here or the general failure there.
HRESULT FrameworkErrorResult(FrameworkExit code)
{
    switch (code)
    {
    case FrameworkExit::NoDirect3D:
        return DXUTERR_NODIRECT3D;
    case FrameworkExit::NoCompatibleDevices:
        return DXUTERR_NOCOMPATIBLEDEVICES;
    case FrameworkExit::MediaNotFound:
        return DXUTERR_MEDIANOTFOUND;
    case FrameworkExit::NonZeroRefCount:
        return DXUTERR_NONZEROREFCOUNT;
    case FrameworkExit::CreatingDeviceFailed:
        return DXUTERR_CREATINGDEVICE;
    case FrameworkExit::ResettingDeviceFailed:
        return DXUTERR_RESETTINGDEVICE;
    // A failing callback gets a result of its own, distinct from a failure to create or reset the
    // device itself, so the caller can tell which step went wrong.
    case FrameworkExit::CreateCallbackFailed:
        return DXUTERR_CREATINGDEVICEOBJECTS;
    case FrameworkExit::ResetCallbackFailed:
        return DXUTERR_RESETTINGDEVICEOBJECTS;
    case FrameworkExit::DeviceRemoved:
        return DXUTERR_DEVICEREMOVED;
    // Codes without a result of their own still give a failure, so a test with FAILED holds for
    // them too, although their text is null.
    default:
        return E_FAIL;
    }
}

} // namespace platform
