// This file contains the definitions of the on-screen dialogs and the view camera. They are plain
// statics in their default state: start-up adds the controls and places the camera.
#include "scene/view_panels.h"

CDXUTDialogResourceManager g_PanelResources;
CDXUTDialog g_TopPanel;
CDXUTDialog g_InfoPanel;
CModelViewerCamera g_ViewCamera;
