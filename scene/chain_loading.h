// This file contains the loading of the book's current chain onto the ring: the object table, one
// shaded mesh with a normalising matrix per model that loads, the arcballs and the book steps
// between ring neighbours, and ReloadChain, which rebuilds the device objects and the chain on the
// device in use. A model that fails to load is left out of the ring; nothing is shown to the user.
#pragma once

#include "platform/graphics/d3d9.h"

// Reads the current chain from the book (at most kMaxChainObjects objects from the current one to
// the right), loads its models for `device` and lines the tables up so that entry g_nCurrent is the
// book's current object. Needs the scene's device objects. Ends a running spin.
void LoadChain(IDirect3DDevice9* device);

// Tears down and rebuilds the device objects and the chain on the framework's device; nothing
// without a device. A failed rebuild is silent and leaves the ring empty until the next one.
void ReloadChain();
