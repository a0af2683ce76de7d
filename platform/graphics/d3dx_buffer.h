// This file contains ID3DXBuffer, a reference-counted block of bytes that loaders hand out
// (adjacency, materials, effect instances, error texts), and D3DXCreateBuffer, which makes one.
// A buffer belongs to no device. A failed creation leaves the out-pointer null.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/unknown.h"

struct ID3DXBuffer : IUnknown
{
    virtual LPVOID GetBufferPointer() = 0; // the bytes, aligned for any scalar type; null when empty
    virtual DWORD GetBufferSize() = 0;     // their count
};

using LPD3DXBUFFER = ID3DXBuffer*;

// Makes a buffer of NumBytes zeroed bytes. E_POINTER without ppBuffer, E_OUTOFMEMORY when it
// cannot be allocated.
HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);
