// This file contains the event callback of the two on-screen dialogs: the "Toggle Fullscreen"
// button switches between full-screen and windowed mode, and "Locate Model File..." finds the
// front object's missing file again. Other controls raise nothing here; a failed switch is
// reported by the framework like any device failure.
#pragma once

#include "platform/core/win_types.h"

class CDXUTControl;

// Acts on control ids 1 and 12 only; the event kind, the control and the context are not used.
void OnControlEvent(UINT event, int controlId, CDXUTControl* control, void* userContext);
