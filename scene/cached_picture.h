// This file contains the drawing of a picture read from the desktop's thumbnail cache into a
// viewport: a square of the picture's texture over the whole viewport, unlit. Its quad and effect
// are made at the first draw; one that cannot be made leaves the viewport as it was.
#pragma once

#include "platform/graphics/d3d9.h"

// Clears `cell` with the scene's colour and draws `picture` over it. E_FAIL (the cell left cleared)
// when the quad or its effect cannot be made.
HRESULT DrawCachedPicture(IDirect3DDevice9* device, IDirect3DTexture9* picture, const D3DVIEWPORT9& cell);
// Releases the quad and its effect (the device goes).
void ReleaseCachedPictureQuad();
