// This file contains the placeholder that stands on the ring for an object whose model did not
// load: a grey wire box inside the unit sphere, drawn by the program itself with an unlit effect of
// its own in the shared pool, so it can never be taken for a model. A failed creation returns its
// code and leaves what was made for ReleasePlaceholderBox.
#pragma once

#include "platform/graphics/d3d9.h"

// Makes the placeholder's edges and effect for `device`; needs g_pSharedPool.
HRESULT CreatePlaceholderBox(IDirect3DDevice9* device);
// Draws the box with the world, view and projection already set on the scene effect (the pool
// shares them); nothing before CreatePlaceholderBox succeeded.
void DrawPlaceholderBox(IDirect3DDevice9* device);
// Releases what CreatePlaceholderBox made; safe at any time.
void ReleasePlaceholderBox();
