// This file contains the objects through which the scene is seen and steered on screen: the two
// on-screen dialogs with their resource manager, their control ids, and the view camera. They are
// framework objects in their default state before start-up sets them up, and are destroyed after
// the program returns; nothing here fails.
#pragma once

#include "platform/framework/camera.h"
#include "platform/ui/dialogs.h"

extern CDXUTDialogResourceManager g_PanelResources; // shared by the two on-screen dialogs
extern CDXUTDialog g_TopPanel; // holds the "Toggle Fullscreen" (id 1) and "Locate Model File..." (12) buttons
extern CDXUTDialog g_InfoPanel;         // holds the name (id 8), material (id 9), notice (10), position (11)
extern CModelViewerCamera g_ViewCamera; // looks at the ring; the wheel zooms it

// Control ids of the on-screen dialogs.
constexpr int IDC_TOGGLEFULLSCREEN = 1;
constexpr int IDC_MESHNAME = 8;
constexpr int IDC_MATERIALCOUNT = 9;
constexpr int IDC_CHAINNOTICE = 10;   // how many of the chain are shown, failed or still loading
constexpr int IDC_CHAINPOSITION = 11; // "Chain 2 of 3 · Object 4 of 8": where the front object stands
constexpr int IDC_LOCATEMODEL = 12;   // "Locate Model File...", shown while the front model's file is missing

// The rectangle of the back buffer the object's labels (the info panel's statics) take.
RECT ObjectLabelsRect();
