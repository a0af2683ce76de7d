// This file contains the state of the chain on the ring, shared by loading, drawing and input: the
// objects of the current chain, their meshes (or the reason a model failed) with normalising
// matrices, the orientation of each object, the spin of the ring, the help switch and the device
// objects of the scene. It declares data only; the device objects are null while no device exists.
#pragma once

#include "input/arcball.h"
#include "scene/shaded_mesh.h"

#include "platform/core/win_types.h"
#include "platform/ui/d3dx_font.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/d3dx_math.h"
#include "platform/loading/model_file.h"

#include <map>
#include <vector>

// The most objects a chain shows on the ring; a longer chain shows a window of them centred on the
// current object, this many on its left and the rest (one more, the cell opposite it) on its right.
constexpr int kMaxChainObjects = 100;
constexpr int kWindowObjectsLeft = (kMaxChainObjects - 1) / 2;

struct ObjectInfo
{
    WCHAR strName[MAX_PATH]; // display name, cut at a character boundary to fit
    WCHAR strPath[MAX_PATH]; // path of the model's X file, cut likewise
    UINT nMaterials;         // material count of the model as last loaded
};

// Why an entry of the ring has no model, as the loader found it (kind None when the model loaded); a
// placeholder drawn by the program stands in its cell.
using ModelProblem = platform::ModelLoadFailure;

// ---- Chain tables: entry i is the object i - g_nCurrent cells right of the book's current object ----
// (in a window, that count taken round the ring into -kWindowObjectsLeft .. kWindowObjectsLeft + 1)
extern ObjectInfo g_ObjectInfo[kMaxChainObjects];
extern int g_nObjects; // objects on the ring (at most kMaxChainObjects)
extern int g_nCurrent; // the entry drawn in front: the book's current object
extern int g_nMeshes;  // entries drawn on the ring, models and placeholders (the size of g_ChainMeshes)
// One per entry; an entry whose model failed holds an empty mesh and is drawn as a placeholder.
extern std::vector<CShadedMesh> g_ChainMeshes;
extern std::vector<D3DXMATRIX> g_ChainNormalizers;
extern ModelProblem g_ChainProblems[kMaxChainObjects];
extern int g_ChainRefs[kMaxChainObjects]; // content ref of each entry's cell: the key of its orientation
extern int g_nChainLength;                // objects of the current chain, shown or not
extern int g_nFailedModels;               // entries standing as placeholders
// Entries whose model is still being read: each stands as a placeholder that says it is loading
// until its device objects are made.
extern bool g_ChainPending[kMaxChainObjects];
extern int g_nPendingModels;
// The orientation of every object seen since the book was opened, by content ref, so that a
// rotation follows its object through deletes, adds, exchanges and chain changes.
extern std::map<int, ArcBall> g_ObjectArcBalls;
// The arcball a running drag began on (it stays the drag's owner until the button is released or
// the ring changes under it); none between drags.
extern ArcBall* g_pDragArcBall;
// Radius of the ring: 3, grown for chains whose objects would otherwise cover one another.
extern float g_fRingRadius;

// ---- Spin of the ring ----
extern float g_fSpinLeft;  // angle still to play; exactly 0 when no spin runs
extern float g_fSpinStep;  // whole angle of the latest spin
extern D3DXMATRIX g_mSpin; // rotation about y applied to the whole ring; identity when idle
extern bool g_bHelpVisible;

// ---- Device objects (counted references, null while absent) ----
extern ID3DXEffectPool* g_pSharedPool;
extern IDirect3DVertexDeclaration9* g_pMeshDecl;
extern IDirect3DTexture9* g_pWhiteTex;
extern IDirect3DCubeTexture9* g_pLobbyCube;
extern ID3DXFont* g_pOverlayFont;
extern ID3DXEffect* g_pSceneEffect;
extern ID3DXSprite* g_pOverlaySprite;
extern const DWORD g_dwFxFlags;
