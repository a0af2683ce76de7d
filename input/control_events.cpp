// This file contains the on-screen dialogs' event callback. The switch of display mode belongs to
// the framework, which reports a failed switch as any device failure; the carousel's state is not
// touched by it. The Locate button runs the menu's command, which tells its own failures.
#include "input/control_events.h"

#include "input/relocate_commands.h"
#include "scene/view_panels.h"

#include "platform/framework/app_framework.h"

void OnControlEvent(UINT /*event*/, int controlId, CDXUTControl* /*control*/, void* /*userContext*/)
{
    if (controlId == IDC_TOGGLEFULLSCREEN)
        DXUTToggleFullScreen();
    else if (controlId == IDC_LOCATEMODEL)
        LocateModelCommand();
}
