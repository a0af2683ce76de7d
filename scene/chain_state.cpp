// This file contains the definitions of the chain, spin and device-object globals declared in
// chain_state.h, in their start-up state: no objects, no meshes, no spin, help hidden, no device
// objects. Nothing here runs code that can fail.
#include "scene/chain_state.h"

ObjectInfo g_ObjectInfo[kMaxChainObjects] = {};
int g_nObjects = 0;
int g_nCurrent = 0;
int g_nMeshes = 0;
std::vector<CShadedMesh> g_ChainMeshes;
std::vector<D3DXMATRIX> g_ChainNormalizers;
ModelProblem g_ChainProblems[kMaxChainObjects] = {};
int g_ChainRefs[kMaxChainObjects] = {};
int g_nChainLength = 0;
int g_nFailedModels = 0;
bool g_ChainPending[kMaxChainObjects] = {};
int g_nPendingModels = 0;
std::map<int, ArcBall> g_ObjectArcBalls;
ArcBall* g_pDragArcBall = nullptr;
float g_fRingRadius = 3.0f;

float g_fSpinLeft = 0.0f;
float g_fSpinStep = 0.0f;
D3DXMATRIX g_mSpin(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
bool g_bHelpVisible = false;

ID3DXEffectPool* g_pSharedPool = nullptr;
IDirect3DVertexDeclaration9* g_pMeshDecl = nullptr;
IDirect3DTexture9* g_pWhiteTex = nullptr;
IDirect3DCubeTexture9* g_pLobbyCube = nullptr;
ID3DXFont* g_pOverlayFont = nullptr;
ID3DXEffect* g_pSceneEffect = nullptr;
ID3DXSprite* g_pOverlaySprite = nullptr;
const DWORD g_dwFxFlags = D3DXFX_NOT_CLONEABLE;
