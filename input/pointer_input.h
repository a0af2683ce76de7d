// This file contains the pointer handler: every window message that no dialog took and that is not
// a menu command goes to the view camera (whose wheel zoom the program relies on), and the left
// button drives the arcball of the object in front. There are no errors: without an arcball for
// the object in front only the camera sees the message.
#pragma once

#include "platform/core/win_types.h"

// Always returns 0.
LRESULT OnPointerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
