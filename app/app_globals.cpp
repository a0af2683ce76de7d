// This file contains the definitions of the application shell's process-wide objects. They are
// plain statics: nothing here can fail, and each starts in the state the start-up code expects
// (no instance, no carousel, dialogs and camera in their default state, the first device to come).
#include "app/app_globals.h"

HINSTANCE g_hInstance = nullptr;
CCarousel* g_pCarousel = nullptr;
CDXUTDialogResourceManager g_PanelResources;
CDXUTDialog g_TopPanel;
CDXUTDialog g_InfoPanel;
CModelViewerCamera g_ViewCamera;
bool g_bFirstDevice = true;
