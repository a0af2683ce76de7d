// This file contains IDirect3D9, the object the program asks about adapters and devices before a
// device exists: adapter 0 (the GL display), the device types HAL (the GL driver) and REF (Mesa's
// software renderer), their capabilities, and which formats support which usages. It describes
// only: making the device is the framework's (DXUTCreateDevice). Queries answer
// D3DERR_INVALIDCALL for an adapter or device type that does not exist.
#pragma once

#include "platform/graphics/d3d9.h"
#include "platform/graphics/unknown.h"

struct IDirect3D9 : IUnknown
{
    // 1: the display the window is on.
    virtual UINT GetAdapterCount() = 0;
    // Capabilities of the device type on the adapter: shader model 3.0, hardware transform and
    // lighting, four vertex blend matrices; AdapterOrdinal and DeviceType as asked.
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
    // D3D_OK when a swap chain of BackBufferFormat can be shown on a display in AdapterFormat
    // (D3DFMT_X8R8G8B8) in the given mode; D3DERR_NOTAVAILABLE otherwise.
    virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
    // D3D_OK when CheckFormat supports every usage and query bit of Usage as a resource of
    // ResourceType (texture, cube texture or surface); D3DERR_NOTAVAILABLE otherwise.
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                      DWORD Usage, D3DRESOURCETYPE ResourceType, D3DFORMAT CheckFormat) = 0;
};

using LPDIRECT3D9 = IDirect3D9*;

namespace platform
{

// A new object with one reference; none when memory runs out.
IDirect3D9* CreateDirect3D9();

} // namespace platform
