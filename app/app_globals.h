// This file contains the process-wide objects of the application shell alone: the module instance
// and the first-device flag. Both are plain statics set by start-up and device selection; the
// document lives in book/carousel.h, the panels and the camera in scene/view_panels.h.
#pragma once

#include "platform/core/win_types.h"

extern HINSTANCE g_hInstance; // the module handed to wWinMain
extern bool g_bFirstDevice;   // true until the first device settings were adjusted
