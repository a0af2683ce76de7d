// This file contains the loading of the book's current chain onto the ring: the object table, one
// shaded mesh with a normalising matrix per object, the objects' orientations and the drag on
// them, and ReloadChain, which rebuilds the device objects and the chain on the device in use. The
// models arrive while the window goes on drawing; a load no longer wanted is stopped. A model that
// fails to load keeps its cell as a placeholder with the reason.
#pragma once

#include "input/arcball.h"

#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_math.h"

#include <chrono>
#include <optional>
#include <vector>

struct ID3DXMesh;

// Reads the current chain from the book (all of it, or a window of kMaxChainObjects objects centred
// on the current one) and places entry g_nCurrent = the book's slot (brought into range and stored
// back) on the book's current object, which stays current. Every entry stands on the ring at once;
// the models are read on worker threads and their device objects made for `device` as they arrive,
// here for as long as the load wait lasts (SetChainLoadWait), then in AdvanceChainLoad. Stops the
// ring's earlier load. Needs the scene's device objects. Ends a running spin and a running drag.
void LoadChain(IDirect3DDevice9* device);
// Moves the window of a chain longer than the ring by one object, `step` 1 after the book turned
// right and -1 after it turned left (the book and g_nCurrent moved already): the entry of the
// object that left the window takes the one that entered it, loaded as the others are, its load
// stopped if it was still running; every other entry keeps its model. Nothing when the whole chain
// is on the ring.
void MoveChainWindow(int step);
// Loads again the models of the ring's entries whose content refs are among `refs` (their files
// changed in the book), from the paths their content rows hold now, as an object entering the
// window is loaded; their names and orientations stay, and every other entry keeps its model. A
// ring that does not show the chain whole as the book holds it is reloaded instead. Nothing
// without a device.
void ReloadChainObjects(const std::vector<int>& refs);
// Makes the device objects of the models that arrived, waiting about a frame at most, and asks for
// the next frame while models are still to come. Called once a frame; nothing while none loads.
void AdvanceChainLoad();
// Stops the load of the ring's models still to come (they are no longer wanted: a reload, the
// device's end); their entries stay placeholders. Waits for no reader.
void StopChainLoad();
// How long LoadChain waits for its models before the ring is shown with the rest loading; none (the
// default) waits for the whole chain, as a load on one thread would.
void SetChainLoadWait(std::optional<std::chrono::milliseconds> wait);
// Stops every load, started ahead, running or stopped before, without waiting (the program closes).
void CancelChainLoads();
// Stops every load and waits until their readers have noticed and their workers have ended.
void WaitForChainLoads();
// Starts reading and building the models of the book's current chain on the worker threads before
// the device exists, so that the LoadChain that follows finds them ready. LoadChain takes them only
// when it shows the same models in the same order, and prepares its own otherwise. Nothing with no
// workers or no chain.
void PrepareChainAhead();
// Stops and drops the models started ahead that no LoadChain took, without waiting for a reader.
void DiscardChainAhead();
// How many worker threads read and build a chain's models: 0 loads every model on the calling
// thread; below 0 (the default) takes as many as the machine offers, up to a handful.
void SetChainWorkers(int workers);

// Centres the model's bounding sphere at the origin and scales it to radius 1, as every object
// stands on the ring; identity when the sphere cannot be computed, no scaling for a sphere without
// size.
D3DXMATRIX NormalizingMatrix(ID3DXMesh* mesh);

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
