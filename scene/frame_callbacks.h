// This file contains the frame callbacks of the scene: the arrival of the chain's models still
// loading, the advance of a running spin of the ring and of the camera, and the drawing of the ring, the
// statistics and help text and the on-screen dialogs. Drawing results are not reported; a failed begin-scene
// skips the frame's drawing only.
#pragma once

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
