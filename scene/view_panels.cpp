// This file contains the definitions of the on-screen dialogs and the view camera, and where the
// object's labels stand. They are plain statics in their default state: start-up adds the controls
// and places the camera.
#include "scene/view_panels.h"

CDXUTDialogResourceManager g_PanelResources;
CDXUTDialog g_TopPanel;
CDXUTDialog g_InfoPanel;
CModelViewerCamera g_ViewCamera;

RECT ObjectLabelsRect()
{
    int x = 0;
    int y = 0;
    g_InfoPanel.GetLocation(x, y);
    return RECT{x, y, x + g_InfoPanel.GetWidth(), y + g_InfoPanel.GetHeight()};
}
