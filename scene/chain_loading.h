// This file contains the loading of the book's current chain onto the ring: the object table, one
// shaded mesh with a normalising matrix per object, the objects' orientations and the drag on
// them, and ReloadChain, which rebuilds the device objects and the chain on the
// device in use. A model that fails to load keeps its cell as a placeholder with the reason.
#pragma once

#include "input/arcball.h"

#include "platform/graphics/d3d9.h"

// Reads the current chain from the book (all of it, or a window of kMaxChainObjects objects around
// the current one), loads its models for `device` and places entry g_nCurrent = the book's slot
// (brought into range and stored back) on the book's current object, which stays current. Needs
// the scene's device objects. Ends a running spin and a running drag.
void LoadChain(IDirect3DDevice9* device);
// Starts reading and building the models of the book's current chain on the worker threads before
// the device exists, so that the LoadChain that follows finds them ready. LoadChain takes them only
// when it shows the same models in the same order, and prepares its own otherwise. Nothing with no
// workers or no chain.
void PrepareChainAhead();
// Stops and drops the models started ahead that no LoadChain took (the program is ending).
void DiscardChainAhead();
// How many worker threads read and build a chain's models: 0 loads every model on the calling
// thread; below 0 (the default) takes as many as the machine offers, up to a handful.
void SetChainWorkers(int workers);

// The orientation of the object at `entry`; none outside the ring.
ArcBall* EntryArcBall(int entry);
// Ends the running drag, if any, keeping the orientation it reached.
void EndObjectDrag();
// Drops the orientation of the object with content ref `ref` (a deleted object), so that a later
// object can never inherit it.
void ForgetObject(int ref);
// Drops every orientation (another book was opened: its refs name other objects).
void ForgetAllObjects();

// Tears down and rebuilds the device objects and the chain on the framework's device; nothing
// without a device. A failed rebuild is silent and leaves the ring empty until the next one.
void ReloadChain();
