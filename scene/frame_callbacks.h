// This file contains the frame callbacks of the scene: the arrival of the chain's models still
// loading, the advance of a running spin of the ring and of the camera, and the drawing of the ring, the
// statistics and help text and the on-screen dialogs. Drawing results are not reported; a failed begin-scene
// skips the frame's drawing only.
#pragma once

#include "scene/shaded_mesh.h"

#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_math.h"
#include "platform/win32/win_rect.h"

// The clear colour behind the ring (red 66, green 75, blue 121).
constexpr D3DCOLOR kSceneClearColor = 0x00424B79u;

// Makes the models that arrived drawable (AdvanceChainLoad), plays the next part of a running spin
// (every spin lasts half a second) and moves the camera.
void OnFrameAdvance(double fTime, float fElapsedTime, void* pUserContext);
// Clears, draws every loaded model at its place on the ring (entry g_nCurrent in front), the text
// and the dialogs; brings the spin back to identity when no spin runs.
void OnFrameDraw(IDirect3DDevice9* pd3dDevice, double fTime, float fElapsedTime, void* pUserContext);
// The statistics lines, the mesh count and the help text; called by OnFrameDraw.
void DrawOverlayText();
// Where the help ("Controls:" and its lines) is drawn in the back buffer: on the bottom edge at the
// left, or above the object's labels where the window is too narrow for both side by side.
RECT HelpTextRect();

// The world matrix of mesh `index` on the ring this frame (normaliser, arcball, ring place, spin).
D3DXMATRIX RingWorldMatrix(int index);
// A model's own part of its world matrix: its normaliser, then its orientation (none: as loaded).
D3DXMATRIX ObjectWorldMatrix(const D3DXMATRIX& normalizer, const D3DXQUATERNION* orientation);
// The world matrix of a model standing in the ring's front place with no spin running.
D3DXMATRIX FrontWorldMatrix(const D3DXMATRIX& normalizer, const D3DXQUATERNION* orientation);
// Draws one object of the scene, lit as the ring is: `mesh`, or the placeholder box when it holds
// no model; inside a scene. Nothing without the scene effect.
void DrawSceneObject(IDirect3DDevice9* device, const CShadedMesh& mesh, const D3DXMATRIX& world,
                     const D3DXMATRIX& view, const D3DXMATRIX& projection);
