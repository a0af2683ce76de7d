// This file contains the device callbacks of the scene: creation of the device objects (effect
// pool, vertex declaration, white texture, environment cube, overlay font, scene effect) followed
// by the chain load, their reset and loss around device resets, and their release. In a creation
// sequence the first failing step returns its code; OnDeviceDestroyed releases what was made.
#pragma once

#include "platform/graphics/d3d9.h"

// The scene effect's file name, looked for in the executable's folder.
constexpr const char16_t* kSceneEffectFile = u"Lumishade.fx";

HRESULT OnDeviceCreated(IDirect3DDevice9* pd3dDevice, const D3DSURFACE_DESC* pBackBufferSurfaceDesc,
                        void* pUserContext);
HRESULT OnDeviceReset(IDirect3DDevice9* pd3dDevice, const D3DSURFACE_DESC* pBackBufferSurfaceDesc,
                      void* pUserContext);
void OnDeviceLost(void* pUserContext);
void OnDeviceDestroyed(void* pUserContext);
