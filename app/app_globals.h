// This file contains the process-wide objects of the application shell: the module instance, the
// one carousel (the open document), the on-screen dialogs with their resource manager, the view
// camera and the first-device flag. The framework objects exist in their default state before
// wWinMain runs and are destroyed after it returns; g_pCarousel lives from start-up to shut-down.
#pragma once

#include "platform/core/win_types.h"
#include "platform/framework/camera.h"
#include "platform/ui/dialogs.h"

class CCarousel;

extern HINSTANCE g_hInstance;  // the module handed to wWinMain; read by the file choosers
extern CCarousel* g_pCarousel; // the document; none before start-up and after shut-down
extern CDXUTDialogResourceManager g_PanelResources; // shared by the two on-screen dialogs
extern CDXUTDialog g_TopPanel;                      // holds the "Toggle Fullscreen" button (id 1)
extern CDXUTDialog g_InfoPanel;                     // holds the name (id 8) and material (id 9) statics
extern CModelViewerCamera g_ViewCamera;             // looks at the ring; the wheel zooms it
extern bool g_bFirstDevice;                         // true until the first device settings were adjusted

// Control ids of the on-screen dialogs.
constexpr int IDC_TOGGLEFULLSCREEN = 1;
constexpr int IDC_MESHNAME = 8;
constexpr int IDC_MATERIALCOUNT = 9;
constexpr int IDC_CHAINNOTICE = 10; // how many of the chain are shown, how many failed
