// This file contains the device callbacks of the scene: creation of the device objects (effect
// pool, vertex declaration, white texture, environment cube, overlay font, scene effect) followed
// by the chain load, their reset and loss around device resets, and their release. In a creation
// sequence the first failing step returns its code; OnDeviceDestroyed releases what was made.
#pragma once

#include "platform/graphics/d3d9.h"

#include <string>

// The scene effect's file name, looked for in the executable's folder.
constexpr const char16_t* kSceneEffectFile = u"Lumishade.fx";

// Makes what every drawing of a model needs, for `device`: the effect pool, the vertex declaration,
// the white texture, the environment cube read from `cubePath`, the scene effect (through the
// framework's resource cache, which the caller has given the device) and the placeholder box. The
// first failing step returns its code (DXUTERR_MEDIANOTFOUND for a missing cube); what was made
// stays for ReleaseSceneDrawingObjects.
HRESULT CreateSceneDrawingObjects(IDirect3DDevice9* device, const std::u16string& cubePath);
// Releases what CreateSceneDrawingObjects made, whatever it reached; the models drawn with them
// are to be released first.
void ReleaseSceneDrawingObjects();
// Starts preparing, on a thread of its own, what OnDeviceCreated makes without the device: the
// faces of the overlay's and the panels' fonts, rasterised while the window and the device are
// made. Whatever it cannot prepare is made by OnDeviceCreated as before.
void PrepareDeviceResourcesAhead();

HRESULT OnDeviceCreated(IDirect3DDevice9* pd3dDevice, const D3DSURFACE_DESC* pBackBufferSurfaceDesc,
                        void* pUserContext);
HRESULT OnDeviceReset(IDirect3DDevice9* pd3dDevice, const D3DSURFACE_DESC* pBackBufferSurfaceDesc,
                      void* pUserContext);
void OnDeviceLost(void* pUserContext);
void OnDeviceDestroyed(void* pUserContext);
