// This file contains the frame callbacks: the models' arrival while a chain loads, the spin's advance, the
// ring's drawing with the per-frame values set on the scene effect (which reach every material through the
// shared pool), and the overlay text with the note of the latest picture. Results of drawing, effect and text
// calls are ignored by design: a frame that cannot be drawn is simply not drawn, and the next one tries
// again.
#include "scene/frame_callbacks.h"

#include "scene/view_panels.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/overview_drawing.h"
#include "scene/overview_layout.h"
#include "scene/picture_note.h"
#include "scene/placeholder_box.h"

#include "platform/framework/app_framework.h"
#include "platform/ui/text_helper.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kTwoPi = 6.2831855f;
constexpr int kOverlayLineHeight = 15;
constexpr float kFrontDistance = 3.0f;
constexpr int kHelpBottomMargin = 10;
constexpr int kHelpTitleIndent = 10;
constexpr int kHelpLinesIndent = 40;
constexpr WCHAR kHelpLines[] = u"Rotate Mesh Self: left mouse drag/touch tap move\n"
                               u"Rotate Mesh Category: up/down arrow\n"
                               u"Rotate Mesh Object: left/right arrow\n"
                               u"Zoom: mouse wheel/touch pitch\n"
                               u"Quit: ESC";

} // namespace

void OnFrameAdvance(double, float fElapsedTime, void*)
{
    AdvanceChainLoad();
    float step = g_fSpinStep * fElapsedTime * 2.0f;
    if (std::fabs(step) > std::fabs(g_fSpinLeft))
        step = g_fSpinLeft;
    g_fSpinLeft -= step;
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, step);
    D3DXMatrixMultiply(&g_mSpin, &g_mSpin, &rotation);
    g_ViewCamera.FrameMove(fElapsedTime);
    // The framework rests between inputs; a turn on its way needs every frame until it ends, unless
    // time is paused: then the turn stands still and the window rests like any still window.
    if (g_fSpinLeft != 0.0f && !DXUTIsTimePaused())
        DXUTRequestNextFrame();
}

D3DXMATRIX ObjectWorldMatrix(const D3DXMATRIX& normalizer, const D3DXQUATERNION* orientation)
{
    D3DXMATRIX world = normalizer;
    if (orientation)
    {
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, orientation);
        D3DXMatrixMultiply(&world, &world, &rotation);
    }
    return world;
}

D3DXMATRIX FrontWorldMatrix(const D3DXMATRIX& normalizer, const D3DXQUATERNION* orientation)
{
    D3DXMATRIX world = ObjectWorldMatrix(normalizer, orientation);
    D3DXMATRIX front;
    D3DXMatrixTranslation(&front, 0.0f, 0.0f, -kFrontDistance);
    D3DXMatrixMultiply(&world, &world, &front);
    return world;
}

D3DXMATRIX RingWorldMatrix(int index)
{
    const std::size_t i = static_cast<std::size_t>(index);
    D3DXMATRIX normalizer;
    D3DXMatrixIdentity(&normalizer);
    if (i < g_ChainNormalizers.size())
        normalizer = g_ChainNormalizers[i];
    const ArcBall* arcball = EntryArcBall(index);
    D3DXMATRIX world = ObjectWorldMatrix(normalizer, arcball ? &arcball->qOrient : nullptr);
    D3DXMATRIX step;
    D3DXMatrixTranslation(&step, 0.0f, 0.0f, -g_fRingRadius);
    D3DXMatrixMultiply(&world, &world, &step);
    const float angleStep = g_nMeshes > 0 ? kTwoPi / static_cast<float>(g_nMeshes) : 0.0f;
    D3DXMatrixRotationY(&step, static_cast<float>(index - g_nCurrent) * angleStep);
    D3DXMatrixMultiply(&world, &world, &step);
    D3DXMatrixMultiply(&world, &world, &g_mSpin);
    // A grown ring keeps its front object where the camera looks, 3 units in front of the origin.
    if (g_fRingRadius != kFrontDistance)
    {
        D3DXMatrixTranslation(&step, 0.0f, 0.0f, g_fRingRadius - kFrontDistance);
        D3DXMatrixMultiply(&world, &world, &step);
    }
    return world;
}

void DrawSceneObject(IDirect3DDevice9* device, const CShadedMesh& mesh, const D3DXMATRIX& world,
                     const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    if (!g_pSceneEffect)
        return;
    const D3DXVECTOR4 light(0.0f, 0.0f, -10.0f, 1.0f);
    g_pSceneEffect->SetVector("g_vLight", &light);
    g_pSceneEffect->SetMatrix("g_mWorld", &world);
    g_pSceneEffect->SetMatrix("g_mView", &view);
    g_pSceneEffect->SetMatrix("g_mProj", &projection);
    if (mesh.pGeometry)
        mesh.Draw(device);
    else
        DrawPlaceholderBox(device); // its effect reads the values above through the pool
}

void OnFrameDraw(IDirect3DDevice9* pd3dDevice, double, float fElapsedTime, void*)
{
    if (g_bOverviewShown)
    {
        DrawOverview(pd3dDevice);
        return;
    }
    pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSceneClearColor, 1.0f, 0);
    if (SUCCEEDED(pd3dDevice->BeginScene()))
    {
        const int meshCount = std::min(g_nMeshes, static_cast<int>(g_ChainMeshes.size()));
        for (int i = 0; i < meshCount; ++i)
            DrawSceneObject(pd3dDevice, g_ChainMeshes[static_cast<std::size_t>(i)], RingWorldMatrix(i),
                            *g_ViewCamera.GetViewMatrix(), *g_ViewCamera.GetProjMatrix());
        DrawOverlayText();
        g_TopPanel.OnRender(fElapsedTime);
        g_InfoPanel.OnRender(fElapsedTime);
        pd3dDevice->EndScene();
    }
    if (g_fSpinLeft == 0.0f)
        D3DXMatrixIdentity(&g_mSpin);
}

RECT HelpTextRect()
{
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    const int height = backBuffer ? static_cast<int>(backBuffer->Height) : 0;
    // The block stands on the bottom edge by its measured size, so its last line stays in the
    // window whatever the font's line spacing.
    RECT block{0, 0, 0, 0};
    if (g_pOverlayFont)
        g_pOverlayFont->DrawTextW(nullptr, kHelpLines, -1, &block, DT_CALCRECT, 0);
    const int blockHeight = static_cast<int>(block.bottom);
    int blockTop = std::min(height - 75, height - kHelpBottomMargin - blockHeight);
    // In a narrow window the lines reach under the object's labels at the bottom's middle; there
    // they stand above the labels instead.
    const RECT labels = ObjectLabelsRect();
    const int right = kHelpLinesIndent + static_cast<int>(block.right);
    if (right > labels.left && blockTop + blockHeight > labels.top)
        blockTop = static_cast<int>(labels.top) - kHelpBottomMargin - blockHeight;
    return RECT{kHelpTitleIndent, blockTop - kOverlayLineHeight, right, blockTop + blockHeight};
}

void DrawOverlayText()
{
    CDXUTTextHelper text(g_pOverlayFont, g_pOverlaySprite, kOverlayLineHeight);
    // Dark edges keep the light text legible over white models.
    text.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.85f));
    text.Begin();
    text.SetInsertionPos(5, 5);
    text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
    text.DrawTextLine(DXUTGetFrameStats(DXUTIsPresentIntervalImmediate()));
    text.DrawTextLine(DXUTGetDeviceStats());
    text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    text.DrawFormattedTextLine(u"Number of meshes: %d\n", g_nMeshes);
    if (const std::u16string note = CurrentPictureNote(); !note.empty())
    {
        text.SetForegroundColor(D3DXCOLOR(0.5f, 1.0f, 0.5f, 1.0f));
        text.DrawTextLine(note.c_str());
        text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    }
    if (!g_bHelpVisible)
    {
        text.DrawTextLine(u"Press F1 for help");
    }
    else
    {
        text.DrawTextLine(u"Press F1 to Hide");
        const RECT help = HelpTextRect();
        text.SetForegroundColor(D3DXCOLOR(1.0f, 0.75f, 0.0f, 1.0f));
        text.SetInsertionPos(kHelpTitleIndent, help.top);
        text.DrawTextLine(u"Controls:");
        text.SetInsertionPos(kHelpLinesIndent, help.top + kOverlayLineHeight);
        text.DrawTextLine(kHelpLines);
    }
    text.End();
}
