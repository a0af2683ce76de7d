// This file contains the state of the chain on the ring, shared by loading, drawing and input: the
// objects of the current chain, the loaded meshes with their normalising matrices and arcballs, the
// steps in the book between ring neighbours, the spin of the ring, the help switch and the device
// objects of the scene. It declares data only; the device objects are null while no device exists.
#pragma once

#include "input/arcball.h"
#include "scene/shaded_mesh.h"

#include "platform/core/win_types.h"
#include "platform/framework/d3dx_font.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/d3dx_math.h"

#include <vector>

// The most objects a chain shows on the ring; a longer chain shows its first ones from the current object.
constexpr int kMaxChainObjects = 100;

struct ObjectInfo
{
    WCHAR strName[MAX_PATH]; // display name, cut at a character boundary to fit
    WCHAR strPath[MAX_PATH]; // path of the model's X file, cut likewise
    UINT nMaterials;         // material count of the model as last loaded
};

// ---- Chain tables: entries 0 .. g_nMeshes - 1 line up index by index with the loaded models ----
extern ObjectInfo g_ObjectInfo[kMaxChainObjects];
extern int g_nObjects; // objects of the current chain (after a load: the models loaded)
extern int g_nCurrent; // the entry drawn in front: the book's current object
extern int g_nMeshes;  // models loaded (the size of g_ChainMeshes)
extern std::vector<CShadedMesh> g_ChainMeshes;
extern std::vector<D3DXMATRIX> g_ChainNormalizers;
// Never shrinks: the arcball at index i keeps its orientation across reloads and device changes.
extern std::vector<ArcBall> g_ChainArcBalls;
// Book moves to the right from entry i's object to entry (i + 1) mod g_nMeshes's object.
extern int g_ChainRingSteps[kMaxChainObjects];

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
